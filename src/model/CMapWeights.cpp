#include "CMapWeights.h"

#include <algorithm>
#include <cmath>

std::vector<double> CMapWeights::Areas(const Coefficients* maps, int count)
{
    std::vector<double> areas;
    areas.reserve(std::size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        areas.push_back(std::abs(maps[k][0] * maps[k][3] - maps[k][1] * maps[k][2]));
    return areas;
}

std::vector<double> CMapWeights::Floored(const std::vector<double>& weights, double floor)
{
    double total = 0;
    for (double weight : weights)
        total += weight;
    if (!(total > 0) || !std::isfinite(total))
        return {};
    std::vector<double> floored;
    floored.reserve(weights.size());
    for (double weight : weights)
        floored.push_back(std::max(weight, floor * total));
    return floored;
}

std::vector<double> CMapWeights::Shares(const std::vector<double>& weights, double floor)
{
    std::vector<double> shares = Floored(weights, floor);
    double total = 0;
    for (double share : shares)
        total += share;
    // Floored weights of a finite sum may still add up beyond the range of a double.
    if (weights.empty())
        return {};
    if (shares.empty() || !std::isfinite(total))
        return std::vector<double>(weights.size(), 1.0 / double(weights.size()));
    for (double& share : shares)
        share /= total;
    return shares;
}
