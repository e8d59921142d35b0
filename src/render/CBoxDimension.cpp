#include "CBoxDimension.h"

#include "CExportProgress.h"
#include "CHitMask.h"
#include "CMapTable.h"
#include "model/CIfsInfo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// A square of bits, row by row in whole 64-bit words, as the hit mask keeps them.
struct BitGrid
{
    int side = 0;
    std::size_t wordsPerRow = 0;
    std::vector<std::uint64_t> words;

    long long Count() const
    {
        long long count = 0;
        for (std::uint64_t word : words)
            count += std::popcount(word);
        return count;
    }
};

// The even bits of a word packed into its low half.
std::uint64_t PackEvenBits(std::uint64_t x)
{
    x &= 0x5555555555555555u;
    x = (x | x >> 1) & 0x3333333333333333u;
    x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0Fu;
    x = (x | x >> 4) & 0x00FF00FF00FF00FFu;
    x = (x | x >> 8) & 0x0000FFFF0000FFFFu;
    x = (x | x >> 16) & 0x00000000FFFFFFFFu;
    return x;
}

// Boxes of twice the side: a bit is set where any of its four bits was.
BitGrid Halved(const BitGrid& grid)
{
    BitGrid half;
    half.side = (grid.side + 1) / 2;
    half.wordsPerRow = (std::size_t(half.side) + 63) / 64;
    half.words.assign(half.wordsPerRow * std::size_t(half.side), 0);
    for (int y = 0; y < half.side; ++y) {
        const std::uint64_t* upper = grid.words.data() + std::size_t(2 * y) * grid.wordsPerRow;
        const std::uint64_t* lower = 2 * y + 1 < grid.side ? upper + grid.wordsPerRow : nullptr;
        std::uint64_t* out = half.words.data() + std::size_t(y) * half.wordsPerRow;
        for (std::size_t i = 0; i < grid.wordsPerRow; ++i) {
            const std::uint64_t both = upper[i] | (lower ? lower[i] : 0);
            out[i / 2] |= PackEvenBits(both | both >> 1) << (32 * (i % 2));
        }
    }
    return half;
}

} // namespace

CMapTable CBoxDimension::ChoiceOfMaps(const std::vector<CCopyPage::Coefficients>& maps)
{
    std::vector<double> ratios;
    for (const CCopyPage::Coefficients& k : maps)
        ratios.push_back(double(CIfsInfo::AnalyseMap(CCopyPage(0, k)).ratio));
    const double power = CIfsInfo::SolveSimilarityDimension(ratios).value_or(2.0);
    std::vector<double> weights;
    for (double ratio : ratios)
        weights.push_back(std::pow(ratio, power));
    return CMapTable::ByWeights(weights, kWeightFloor);
}

bool CBoxDimension::Measure(const std::vector<CCopyPage::Coefficients>& maps,
                            const CAttractorBox::Bounds& bounds, int threads,
                            CExportProgress& progress, Result& result, long long points)
{
    result = {};
    CHitMask mask;
    if (maps.empty() || maps.size() > CMapTable::kMaxMaps || !mask.Create(kMaskSide, kMaskSide))
        return !progress.IsCancelled();
    // The box from pixel 1 to pixel kMaskSide - 3: one to spare before it, and room after it
    // for a rounding up.
    const CFittedRender::Fit fit{kMaskSide - 4.0, 1.0};
    if (!CFittedRender::Draw(mask, bounds, fit, maps, ChoiceOfMaps(maps), kSeed, points, threads,
                             progress))
        return false;
    result.counts = CountBoxes(mask);
    result.fit = FitStraight(result.counts);
    return true;
}

std::vector<CBoxDimension::Count> CBoxDimension::CountBoxes(const CHitMask& mask)
{
    BitGrid grid;
    grid.side = std::max(mask.Width(), mask.Height());
    grid.wordsPerRow = (std::size_t(grid.side) + 63) / 64;
    grid.words.assign(grid.wordsPerRow * std::size_t(grid.side), 0);
    for (int y = 0; y < mask.Height(); ++y)
        std::copy(mask.Row(y), mask.Row(y) + mask.WordsPerRow(),
                  grid.words.data() + std::size_t(y) * grid.wordsPerRow);
    std::vector<Count> counts;
    for (int box = 1;; box *= 2) {
        counts.push_back({box, grid.Count()});
        if (grid.side <= 1)
            break;
        grid = Halved(grid);
    }
    return counts;
}

CBoxDimension::Fit CBoxDimension::FitStraight(const std::vector<Count>& counts)
{
    Fit best;
    double bestRms = 0;
    const int n = int(counts.size());
    const auto x = [&](int i) { return -std::log(double(counts[std::size_t(i)].boxPixels)); };
    const auto y = [&](int i) { return std::log(double(counts[std::size_t(i)].boxes)); };
    // Every run is tried: a dozen sizes make a few dozen runs.
    for (int first = 0; first < n; ++first) {
        for (int last = first + kMinSizes - 1; last < n; ++last) {
            if (counts[std::size_t(last)].boxes < kMinBoxes)
                break;
            if (counts[std::size_t(first)].boxes < kMinBoxes)
                break;
            const int m = last - first + 1;
            double sx = 0, sy = 0;
            for (int i = first; i <= last; ++i) {
                sx += x(i);
                sy += y(i);
            }
            const double mx = sx / m, my = sy / m;
            double sxx = 0, sxy = 0;
            for (int i = first; i <= last; ++i) {
                sxx += (x(i) - mx) * (x(i) - mx);
                sxy += (x(i) - mx) * (y(i) - my);
            }
            const double slope = sxy / sxx;
            double squares = 0, worst = 0;
            for (int i = first; i <= last; ++i) {
                const double off = y(i) - (my + slope * (x(i) - mx));
                squares += off * off;
                worst = std::max(worst, std::abs(off));
            }
            const double rms = std::sqrt(squares / m);
            const bool straight = worst <= kMaxDeviation;
            const int bestLength = best.last - best.first + 1;
            const bool better = !best.IsValid() || (straight && !best.straight) ||
                                (straight == best.straight &&
                                 (straight ? m > bestLength || (m == bestLength && rms < bestRms)
                                           : m == kMinSizes && rms < bestRms));
            if (better) {
                best = {first, last, slope, rms, straight};
                bestRms = rms;
            }
        }
    }
    return best;
}
