#pragma once

#include "CFittedRender.h"
#include "CMapTable.h"
#include "model/CAttractorBox.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CExportProgress;
class CHitMask;

// The box-counting dimension of an attractor measured from a picture of it: a chaos game draws
// the attractor into a one-bit mask of kMaskSide pixels a side, its bounding box fitted in with a
// pixel to spare on each side (CFittedRender);
// N(eps) counts the boxes of 1, 2, 4, ... pixels a side that hold a point, and the dimension is
// the slope of ln N over ln(1 / eps) on the straight part of that curve.
//
// The game chooses map i in proportion to r_i^D, r_i its ratio (largest singular value) and D
// the root of sum r_i^D = 1, with a floor: then the parts of the attractor of the same size are
// reached about equally often, as boxes of one size are best counted. With equal chances a
// small map's part is reached as often as a large one's, and the parts inside large maps,
// nested again and again, are hardly reached at all. Costs kPoints points and two masks of
// kMaskSide^2 bits (4 MB), whatever the maps.
class CBoxDimension
{
public:
    static constexpr int kMaskSide = 4096;
    // Enough points to hit nearly every pixel of a 3-map attractor many times over.
    static constexpr long long kPoints = 1LL << 26;
    // How the maps are chosen, as the output names it, and the least share of a map.
    static constexpr const char* kWeights = "ratio-power";
    static constexpr double kWeightFloor = 0.01;
    // The fixed start of the random sequence: the same maps give the same figure.
    static constexpr unsigned long long kSeed = 20240601u;
    // The points are drawn in chunks of this many, each from an orbit of its own after
    // kWarmUpSteps undrawn steps: the threads take chunks in turn.
    static constexpr long long kChunkPoints = CFittedRender::kChunkPoints;
    static constexpr int kWarmUpSteps = CFittedRender::kWarmUpSteps;
    // Sizes with fewer boxes say little about the slope (a handful of boxes cover anything).
    static constexpr long long kMinBoxes = 16;
    // The straight part: at least this many consecutive sizes (three doublings)...
    static constexpr int kMinSizes = 4;
    // ... none of them further than this from the fitted line, in ln N (about 4 %).
    static constexpr double kMaxDeviation = 0.04;

    struct Count
    {
        int boxPixels;
        long long boxes;
    };

    // The least-squares line ln N = D ln(1 / eps) + c over counts[first..last].
    struct Fit
    {
        int first = -1;
        int last = -1;
        double dimension = 0;
        double residual = 0; // root mean square distance from the line, in ln N
        // False when no run of sizes met the straightness rule: the least bad run is given.
        bool straight = false;

        bool IsValid() const { return first >= 0; }
    };

    struct Result
    {
        std::vector<Count> counts; // box sizes 1, 2, 4, ... pixels
        Fit fit;
    };

    // Draws `points` points of the attractor of `maps` (finite coefficients) inside `bounds` on
    // up to `threads` threads and fits its box counts; false when `progress` was cancelled.
    static bool Measure(const std::vector<CCopyPage::Coefficients>& maps,
                        const CAttractorBox::Bounds& bounds, int threads, CExportProgress& progress,
                        Result& result, long long points = kPoints);
    // The map each value of a draw chooses, by the rule above.
    static CMapTable ChoiceOfMaps(const std::vector<CCopyPage::Coefficients>& maps);
    // The occupied boxes of every power-of-two size, from one pixel to the whole mask.
    static std::vector<Count> CountBoxes(const CHitMask& mask);
    // The longest run of at least kMinSizes consecutive sizes with kMinBoxes boxes or more over
    // which no count lies further than kMaxDeviation from its least-squares line; among runs of
    // the same length the one with the smallest residual. Undersampled small boxes (too few
    // points to fill them) and the few largest boxes bend the curve and fall outside the run.
    static Fit FitStraight(const std::vector<Count>& counts);
};
