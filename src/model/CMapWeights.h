#pragma once

#include "CCopyPage.h"

#include <vector>

// How maps share the draws when they are not chosen equally often: one rule for the renderers'
// tables of maps and for the probabilities the document gives its pages.
class CMapWeights
{
public:
    using Coefficients = CCopyPage::Coefficients;

    // A map that keeps no area (a projection onto a line) would never be drawn in proportion to
    // its area: it gets this share of the whole area instead.
    static constexpr double kAreaFloor = 0.01;

    // The area |ad − bc| that each of the `count` maps keeps.
    static std::vector<double> Areas(const Coefficients* maps, int count);
    // Each weight (at least 0) raised to at least `floor` times the sum of them all; empty when
    // they add up to nothing or to no finite number, where every map has the same chance.
    static std::vector<double> Floored(const std::vector<double>& weights, double floor);
    // The floored weights over their sum, so that they add up to 1; the same share for each
    // when Floored() is empty.
    static std::vector<double> Shares(const std::vector<double>& weights, double floor);
};
