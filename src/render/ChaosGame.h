#pragma once

#include "CMapChooser.h"
#include "CMapTable.h"
#include "PixelLanes.h"
#include "base/Random.h"
#include "model/CCopyPage.h"

#include <algorithm>
#include <cstdint>

// The steps of the chaos game that the renderer's pictures share: orbits, the steps of the
// rule of equal chances, the maps laid out as columns, and two orbits stepped at once.
namespace ChaosGame {

using PixelLanes::JitteredPixel;
using PixelLanes::Pair;

// The maps the renderer keeps, as many as a map table chooses among: its kMaxMaps is this same
// constant.
using Maps = CCopyPage::Coefficients[CMapTable::kMaxMaps];

inline constexpr Random::Jump kStep1 = Random::JumpOf(1);

// One chaos-game orbit: its position and the generator state after its last draw.
struct Orbit
{
    Random::State state = 0;
    double x = 0;
    double y = 0;
};

// The steps of the rule of equal chances: the maps as rows of their coefficients, each draw
// choosing r % count by the chooser's arithmetic.
struct ChooserSteps
{
    const Maps& maps;
    CMapChooser choose;

    // Moves (x, y) by the map of the draw of `drawnState`.
    void operator()(Random::State drawnState, double& x, double& y) const
    {
        const double* m = maps[choose(std::uint32_t(Random::ValueOf(drawnState)))].data();
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
    }
};

// The chaos game from `orbit` on, step(drawnState, x, y) moving the position by the map of each
// draw (ChooserSteps or ColumnMaps), leaving it after its last draw, so the generator runs on
// exactly as if every draw were a Random::Next(): `leadSteps` undrawn steps, then `points`
// positions each handed to plot(x, y, pixel). A jittered point draws four numbers (map, red,
// green, blue); their states are all jumped to from the state before the point, so the four
// draws do not wait for each other, nor the next point for them.
template <bool kJittered, typename Step, typename Plot>
void Iterate(const Step& step, Orbit& orbit, int leadSteps, long long points, Plot plot,
             std::uint32_t pen)
{
    constexpr Random::Jump kStep4 = Random::JumpOf(4);
    // In locals, so that the position stays in registers whatever `plot` does.
    Random::State state = orbit.state;
    double x = orbit.x, y = orbit.y;
    for (int i = 0; i < leadSteps; ++i) {
        state = kStep1(state);
        step(state, x, y);
    }
    for (long long i = 0; i < points; ++i) {
        const Random::State mapState = kStep1(state);
        std::uint32_t pixel = pen;
        if constexpr (kJittered) {
            pixel = JitteredPixel(state);
            state = kStep4(state);
        } else {
            state = mapState;
        }
        step(mapState, x, y);
        plot(x, y, pixel);
    }
    orbit = {state, x, y};
}

// The linear part of a map laid out as its columns: m[0] x + m[1] y for p = (x, y).
inline Pair Linear(const Pair* m, Pair p)
{
    return m[0] * Pair{p[0], p[0]} + m[1] * Pair{p[1], p[1]};
}

// An affine map laid out as its columns: m[0] x + m[1] y + m[2] for the position p = (x, y).
inline Pair Mapped(const Pair* m, Pair p)
{
    return Linear(m, p) + m[2];
}

// The maps laid out for the export's steps and for every step by probability: each map as its
// columns (a, c), (b, d), (e, f), so that both coordinates move in one pair of lanes, each lane
// rounding exactly as its scalar expression in ChooserSteps; and the map of every value of a
// draw, one load in place of the chooser's arithmetic. (The load alone, with the scalar steps,
// measured an eighth slower than the chooser; with the lanes it is as fast.)
struct ColumnMaps
{
    // A map's three columns and a pair to spare: each map fills a cache line, and its first
    // column is its number shifted, which costs no more than the three columns would.
    static constexpr unsigned kColumnsPerMap = 4;

    ColumnMaps(const Maps& maps, int mapCount, const CMapTable& mapOfValue) : mapOf(mapOfValue)
    {
        for (int k = 0; k < mapCount; ++k) {
            const double* m = maps[k].data();
            Pair* column = columns + kColumnsPerMap * unsigned(k);
            column[0] = Pair{m[0], m[2]};
            column[1] = Pair{m[1], m[3]};
            column[2] = Pair{m[4], m[5]};
        }
    }

    unsigned MapOf(Random::State drawnState) const
    {
        return mapOf[std::uint32_t(Random::ValueOf(drawnState))];
    }
    Pair Move(Random::State drawnState, Pair p) const
    {
        return Mapped(columns + kColumnsPerMap * MapOf(drawnState), p);
    }
    // A step for Iterate().
    void operator()(Random::State drawnState, double& x, double& y) const
    {
        const Pair p = Move(drawnState, Pair{x, y});
        x = p[0];
        y = p[1];
    }

    alignas(64) Pair columns[kColumnsPerMap * CMapTable::kMaxMaps];
    CMapTable mapOf;
};

// Two orbits at once, a step of each in turn, `aPoints` and `bPoints` positions handed to
// plot(x, y, n), n counting the positions handed from 0. Each step waits for the last one of its
// own orbit (the multiply-adds of an affine map), so a single orbit leaves much of the processor
// waiting; two independent ones overlap. The count is the loop's own, in a register: a plot
// that keeps hits pending in a ring takes its slot from it instead of a counter in memory, which
// its stores would make every step wait for.
template <typename Plot>
void IterateTwo(const ColumnMaps& columns, Orbit& a, long long aPoints, Orbit& b, long long bPoints,
                Plot plot)
{
    Random::State aState = a.state, bState = b.state;
    Pair aAt{a.x, a.y}, bAt{b.x, b.y};
    const long long both = std::min(aPoints, bPoints);
    for (long long i = 0; i < both; ++i) {
        aState = kStep1(aState);
        bState = kStep1(bState);
        aAt = columns.Move(aState, aAt);
        bAt = columns.Move(bState, bAt);
        plot(aAt[0], aAt[1], 2 * i);
        plot(bAt[0], bAt[1], 2 * i + 1);
    }
    a = {aState, aAt[0], aAt[1]};
    b = {bState, bAt[0], bAt[1]};
    long long n = 2 * both;
    const auto plotOne = [&plot, &n](double x, double y, std::uint32_t) { plot(x, y, n++); };
    Iterate<false>(columns, a, 0, aPoints - both, plotOne, 0);
    Iterate<false>(columns, b, 0, bPoints - both, plotOne, 0);
}
} // namespace ChaosGame
