#pragma once

#include "model/CCopyPage.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

// Attractors whose figures are known from theory: similarity dimensions log N / log(1 / r),
// boxes from the shapes' corners.
namespace KnownAttractors {

using Coefficients = CCopyPage::Coefficients;
using Maps = std::vector<Coefficients>;

using Coefficients = CCopyPage::Coefficients;
using Maps = std::vector<Coefficients>;

// A similarity of ratio r turning by `degrees`, then moved by (e, f).
inline Coefficients Similarity(double r, double degrees, double e, double f)
{
    const double t = degrees * std::numbers::pi / 180;
    return {r * std::cos(t), -r * std::sin(t), r * std::sin(t), r * std::cos(t), e, f};
}

inline Maps Triangle()
{
    return {Similarity(0.5, 0, 0, 0), Similarity(0.5, 0, 0.5, 0), Similarity(0.5, 0, 0.25, 0.5)};
}

// The maps of ratio r onto the cells (i, j) of a grid of 1/r cells a side.
inline Maps GridCells(double r, const std::vector<std::pair<int, int>>& cells)
{
    Maps maps;
    for (const auto& [i, j] : cells)
        maps.push_back(Similarity(r, 0, i * r, j * r));
    return maps;
}

inline Maps Carpet()
{
    return GridCells(1.0 / 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
}

inline Maps Vicsek()
{
    return GridCells(1.0 / 3, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}});
}

inline Maps CantorDust()
{
    return GridCells(1.0 / 3, {{0, 0}, {2, 0}, {0, 2}, {2, 2}});
}

// The Koch curve from (0, 0) to (1, 0): four thirds, the middle two turned by 60 degrees.
inline Maps Koch()
{
    const double third = 1.0 / 3;
    return {Similarity(third, 0, 0, 0), Similarity(third, 60, third, 0),
            Similarity(third, -60, 0.5, std::sqrt(3.0) / 6), Similarity(third, 0, 2 * third, 0)};
}

// The Sierpinski pentagon: five copies of ratio (3 - sqrt 5) / 2 towards the corners of a
// regular pentagon.
inline Maps Pentagon()
{
    const double r = (3 - std::sqrt(5.0)) / 2;
    Maps maps;
    for (int k = 0; k < 5; ++k) {
        const double angle = std::numbers::pi / 2 + 2 * std::numbers::pi * k / 5;
        maps.push_back(Similarity(r, 0, (1 - r) * std::cos(angle), (1 - r) * std::sin(angle)));
    }
    return maps;
}

// The Heighway dragon: two quarter-size turns by 45 and 135 degrees. A set of positive area
// (dimension 2) whose boundary has dimension 1.52.
inline Maps Dragon()
{
    const double r = 1 / std::sqrt(2.0);
    return {Similarity(r, 45, 0, 0), Similarity(r, 135, 1, 0)};
}

// The unit square as one map of three quarters (bottom left) and seven of a quarter filling the
// rest: dimension 2, drawn badly when every map gets the same chance.
inline Maps LargeAndTiny()
{
    Maps maps{Similarity(0.75, 0, 0, 0)};
    for (const auto& [i, j] :
         std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {0, 3}, {1, 3}, {2, 3}})
        maps.push_back(Similarity(0.25, 0, 0.25 * i, 0.25 * j));
    return maps;
}

// A half-size copy and a map onto the x axis (no area): the attractor is the segment from
// (0, 0) to (1, 0), dimension 1.
inline Maps SegmentWithSingularMap()
{
    return {Similarity(0.5, 0, 0, 0), {0.5, 0, 0, 0, 0.5, 0}};
}

// The attractor of `maps` moved by p -> scale p + (dx, dy): each map conjugated by that move.
inline Maps Moved(const Maps& maps, double scale, double dx, double dy)
{
    Maps moved;
    for (const Coefficients& k : maps)
        moved.push_back({k[0], k[1], k[2], k[3], scale * k[4] + dx - (k[0] * dx + k[1] * dy),
                         scale * k[5] + dy - (k[2] * dx + k[3] * dy)});
    return moved;
}

// Barnsley's fern, as the classic IFS libraries give it. Its box: -2.1820 <= x <= 2.6558,
// 0 <= y <= 9.9983.
inline Maps Fern()
{
    return {{0, 0, 0, 0.16, 0, 0},
            {0.85, 0.04, -0.04, 0.85, 0, 1.6},
            {0.2, -0.26, 0.23, 0.22, 0, 1.6},
            {-0.15, 0.28, 0.26, 0.24, 0, 0.44}};
}

// A maple leaf whose convex hull has ever more corners as it is grown.
inline Maps MapleLeaf()
{
    return {{0.07, 0.01, 0, 0.01, 0, 0.51},
            {0, 0.52, -0.45, 0.5, -0.75, 0.51},
            {0.45, -0.49, 0.47, 0.47, -1, -0.74},
            {0.49, 0, 0, 0, 1.51, 0.02}};
}

} // namespace KnownAttractors
