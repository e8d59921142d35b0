#pragma once

#include "base/Random.h"
#include "model/CCopyPage.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

// The map that each value of a draw (0..Random::kMax) chooses: one table lookup a point,
// whatever the rule.
class CMapTable
{
public:
    // A map's number is kept in a byte: a table chooses among at most this many maps, and
    // never one beyond them.
    static constexpr int kMaxMaps = 256;

    // r % count: every map the same chance, as the plain pictures choose.
    static CMapTable Equal(int count);
    // Each of the `count` maps in proportion to its area |det|, at least
    // CMapWeights::kAreaFloor of the whole; equal chances when the areas add up to nothing or
    // to no finite number.
    static CMapTable ByArea(const CCopyPage::Coefficients* maps, int count);
    // Each map in proportion to its weight (at least 0), each at least `floor` of the whole
    // (CMapWeights::Floored); equal chances when the weights add up to nothing or to no finite
    // number.
    static CMapTable ByWeights(const std::vector<double>& weights, double floor);
    // Each map in proportion to its probability, as a share of their sum however large they
    // are: one that is not drawn (IsDrawn) is never chosen, and one whose share is below a
    // value's (1/32768) may not be; equal chances when none is drawn. Allocates nothing.
    static CMapTable ByProbabilities(std::span<const double> probabilities);
    // Whether a page of this probability is drawn when maps are chosen by probability: 0 never.
    static bool IsDrawn(double probability)
    {
        return std::isfinite(probability) && probability > 0;
    }

    std::uint8_t operator[](std::uint32_t value) const { return m_maps[value]; }
    const std::uint8_t* Data() const { return m_maps.data(); }

private:
    // Each map in proportion to its weight, the weights at least 0 with a sum above 0 and finite.
    static CMapTable Proportional(std::span<const double> weights);

    std::array<std::uint8_t, Random::kMax + 1> m_maps{};
};
