#include "CBoxDimension.h"

#include "CExportProgress.h"
#include "CHitMask.h"
#include "CMapTable.h"
#include "base/CWorkerThreads.h"
#include "base/Random.h"
#include "model/CIfsInfo.h"

#include <algorithm>
#include <atomic>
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
    const CMapTable mapOf = ChoiceOfMaps(maps);
    const MaskPixels pixels(bounds, mask);
    const long long chunks = (std::max(points, 0LL) + kChunkPoints - 1) / kChunkPoints;
    progress.SetTotal(points);
    std::atomic<long long> nextChunk{0};
    const auto work = [&] {
        for (long long chunk; !progress.IsCancelled() && (chunk = nextChunk++) < chunks;) {
            const long long count = std::min(kChunkPoints, points - chunk * kChunkPoints);
            DrawChunk(maps, mapOf, pixels, chunk, count);
            progress.Add(count);
        }
    };
    {
        // The chunks go to the threads that can be started, the same figure on any number.
        CWorkerThreads helpers;
        helpers.StartUpTo(int(std::min<long long>(threads, chunks)), [&work](int) { work(); });
        work();
    }
    if (progress.IsCancelled())
        return false;
    result.counts = CountBoxes(mask);
    result.fit = FitStraight(result.counts);
    return true;
}

void CBoxDimension::DrawChunk(const std::vector<CCopyPage::Coefficients>& maps,
                              const CMapTable& mapOf, const MaskPixels& pixels, long long chunk,
                              long long count)
{
    // Each chunk its own stretch of the generator's sequence, its orbit from the middle of the
    // box brought onto the attractor by the warm-up.
    Random::State state = Random::JumpOf(chunk * (kChunkPoints + kWarmUpSteps))(kSeed);
    double x = pixels.startX, y = pixels.startY;
    for (long long i = -kWarmUpSteps; i < count; ++i) {
        state = state * Random::kMultiplier + Random::kIncrement;
        const double* m = maps[mapOf[std::uint32_t(Random::ValueOf(state))]].data();
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
        if (i >= 0)
            pixels.Set(x, y);
    }
}

CBoxDimension::MaskPixels::MaskPixels(const CAttractorBox::Bounds& bounds, CHitMask& mask)
    : words(mask.Words()), wordsPerRow(mask.WordsPerRow()), halfXMin(bounds.xMin / 2),
      halfYMax(bounds.yMax / 2), startX(bounds.xMin / 2 + bounds.xMax / 2),
      startY(bounds.yMin / 2 + bounds.yMax / 2)
{
    const double halfExtent =
        std::max(bounds.xMax / 2 - bounds.xMin / 2, bounds.yMax / 2 - bounds.yMin / 2);
    pixelsPerHalf = halfExtent > 0 ? (kMaskSide - 4) / halfExtent : 0;
    if (!std::isfinite(pixelsPerHalf))
        pixelsPerHalf = 0;
}

void CBoxDimension::MaskPixels::Set(double x, double y) const
{
    const double px = (x / 2 - halfXMin) * pixelsPerHalf + 1;
    const double py = (halfYMax - y / 2) * pixelsPerHalf + 1;
    if (!(px >= 0 && px < kMaskSide && py >= 0 && py < kMaskSide))
        return;
    const unsigned column = unsigned(px);
    std::atomic_ref<std::uint64_t> word(words[std::size_t(py) * wordsPerRow + column / 64]);
    const std::uint64_t bit = std::uint64_t(1) << (column % 64);
    // Most hits land on pixels already hit: looking first keeps the cache lines shared between
    // the threads.
    if (!(word.load(std::memory_order_relaxed) & bit))
        word.fetch_or(bit, std::memory_order_relaxed);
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
