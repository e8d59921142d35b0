#include "CMapTable.h"

#include "CMapChooser.h"
#include "model/CMapWeights.h"

#include <algorithm>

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
    return ByWeights(CMapWeights::Areas(maps, count), CMapWeights::kAreaFloor);
}

CMapTable CMapTable::ByWeights(const std::vector<double>& weights, double floor)
{
    const std::vector<double> floored = CMapWeights::Floored(weights, floor);
    return floored.empty() ? Equal(int(weights.size())) : Proportional(floored);
}

CMapTable CMapTable::ByProbabilities(std::span<const double> probabilities)
{
    // As shares of the largest, the sum stays finite whatever the probabilities are.
    const std::size_t count = std::min<std::size_t>(probabilities.size(), kMaxMaps);
    double largest = 0;
    for (std::size_t k = 0; k < count; ++k)
        if (IsDrawn(probabilities[k]))
            largest = std::max(largest, probabilities[k]);
    if (!(largest > 0))
        return Equal(int(count));
    std::array<double, kMaxMaps> shares{};
    for (std::size_t k = 0; k < count; ++k)
        shares[k] = IsDrawn(probabilities[k]) ? probabilities[k] / largest : 0;
    return Proportional(std::span(shares).first(count));
}

CMapTable CMapTable::Proportional(std::span<const double> weights)
{
    const int count = int(std::min<std::size_t>(weights.size(), kMaxMaps));
    std::array<double, kMaxMaps + 1> upTo{};
    for (int k = 0; k < count; ++k)
        upTo[std::size_t(k) + 1] = upTo[std::size_t(k)] + weights[std::size_t(k)];
    // Value r stands for the middle of its 1/32768 of the whole and chooses the last map whose
    // share begins at or before that middle. The middles rise with r, so each map's values are
    // a run, its end found by halving: a few thousand steps rather than one a value.
    const double whole = upTo[std::size_t(count)];
    const auto middle = [whole](std::uint32_t value) {
        return (value + 0.5) / (Random::kMax + 1) * whole;
    };
    CMapTable table;
    std::uint32_t first = 0;
    for (int k = 0; k < count; ++k) {
        std::uint32_t end = Random::kMax + 1;
        if (k + 1 < count) {
            const double next = upTo[std::size_t(k) + 1];
            for (std::uint32_t low = first; low < end;) {
                const std::uint32_t mid = low + (end - low) / 2;
                if (middle(mid) >= next)
                    end = mid;
                else
                    low = mid + 1;
            }
        }
        std::fill(table.m_maps.begin() + first, table.m_maps.begin() + end, std::uint8_t(k));
        first = end;
    }
    return table;
}
