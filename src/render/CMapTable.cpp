#include "CMapTable.h"

#include "CMapChooser.h"

#include <algorithm>
#include <cmath>

CMapTable CMapTable::Equal(int count)
{
    CMapTable table;
    if (count <= 0)
        return table;
    const CMapChooser choose(count);
    for (std::uint32_t value = 0; value <= Random::kMax; ++value)
        table.m_maps[value] = std::uint8_t(choose(value));
    return table;
}

CMapTable CMapTable::ByArea(const CCopyPage::Coefficients* maps, int count)
{
    std::vector<double> areas;
    for (int k = 0; k < count; ++k)
        areas.push_back(std::abs(maps[k][0] * maps[k][3] - maps[k][1] * maps[k][2]));
    return ByWeights(areas, kAreaFloor);
}

CMapTable CMapTable::ByWeights(const std::vector<double>& weights, double floor)
{
    const int count = int(weights.size());
    double total = 0;
    for (double weight : weights)
        total += weight;
    if (!(total > 0) || !std::isfinite(total))
        return Equal(count);
    std::vector<double> upTo(weights.size() + 1, 0.0);
    for (std::size_t k = 0; k < weights.size(); ++k)
        upTo[k + 1] = upTo[k] + std::max(weights[k], floor * total);
    // Value r stands for the middle of its 1/32768 of the whole.
    CMapTable table;
    int k = 0;
    for (std::uint32_t value = 0; value <= Random::kMax; ++value) {
        const double at = (value + 0.5) / (Random::kMax + 1) * upTo.back();
        while (k + 1 < count && at >= upTo[std::size_t(k) + 1])
            ++k;
        table.m_maps[value] = std::uint8_t(k);
    }
    return table;
}
