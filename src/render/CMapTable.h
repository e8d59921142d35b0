#pragma once

#include "base/Random.h"
#include "model/CCopyPage.h"

#include <array>
#include <cstdint>
#include <vector>

// The map that each value of a draw (0..Random::kMax) chooses: one table lookup a point,
// whatever the rule.
class CMapTable
{
public:
    // A map that keeps no area (a projection onto a line) would never be drawn in proportion to
    // its area: it gets this share of the whole area instead.
    static constexpr double kAreaFloor = 0.01;
    // A map's number is kept in a byte.
    static constexpr int kMaxMaps = 256;

    // r % count: every map the same chance, as the plain pictures choose.
    static CMapTable Equal(int count);
    // Each of the `count` maps in proportion to its area |det|, at least kAreaFloor of the
    // whole; equal chances when the areas add up to nothing or to no finite number.
    static CMapTable ByArea(const CCopyPage::Coefficients* maps, int count);
    // Each map in proportion to its weight (at least 0), each at least `floor` of the whole;
    // equal chances when the weights add up to nothing or to no finite number.
    static CMapTable ByWeights(const std::vector<double>& weights, double floor);

    std::uint8_t operator[](std::uint32_t value) const { return m_maps[value]; }
    const std::uint8_t* Data() const { return m_maps.data(); }

private:
    std::array<std::uint8_t, Random::kMax + 1> m_maps{};
};
