#include "CAttractorRenderer.h"

#include "CColourExport.h"
#include "CColourSamples.h"
#include "CExportProgress.h"
#include "CHitMask.h"
#include "CMapChooser.h"
#include "PixelLanes.h"
#include "base/CDrawSurface.h"
#include "base/CSelectionGuard.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using PixelLanes::JitteredPixel;
using PixelLanes::Pair;
using PixelLanes::TruncatePair;

// The zoom division of a mapping after a constant factor: (value * factor) / z per lane. A
// divide costs several multiplies, so it is avoided where that gives the same bits.
struct DivideByZoom
{
    Pair factor;
    Pair zoom;

    Pair operator()(Pair value) const { return value * factor / zoom; }
};

// A power of two has an exact inverse: multiplying by it, after the factor or folded into it,
// rounds the same real number. (A product too large or too small for that lands off every
// surface, or on the same pixel, either way.)
struct MultiplyByExactInverse
{
    Pair scale; // the factor times the inverse of z

    Pair operator()(Pair value) const { return value * scale; }
};

template <typename Draw> void WithZoomDivision(double zoom, Pair factor, Draw draw)
{
    int exponent = 0;
    if (std::isfinite(zoom) && std::abs(std::frexp(zoom, &exponent)) == 0.5)
        draw(MultiplyByExactInverse{factor * (1 / zoom)});
    else
        draw(DivideByZoom{factor, Pair{zoom, zoom}});
}

constexpr Pair kUnit = {CanvasMapping::kUnit, CanvasMapping::kUnit};

// The canvas mapping truncates the offset before adding it to the origin. In unsigned arithmetic an
// offset of INT_MIN, or any other off the surface, stays off it.
template <typename Divide> struct CanvasPixels
{
    std::uint32_t* bits;
    unsigned width;
    unsigned height;
    Divide divide;

    std::uint32_t* operator()(double x, double y) const
    {
        const std::uint64_t offset = TruncatePair(divide(Pair{x, y} * kUnit));
        const unsigned px = unsigned(CanvasMapping::kOriginPixelX) + std::uint32_t(offset);
        const unsigned py = unsigned(CanvasMapping::kOriginPixelY) - std::uint32_t(offset >> 32);
        if (px >= width || py >= height)
            return nullptr;
        return bits + std::size_t(py) * width + px;
    }
};

// The export mapping truncates the whole sum: the origin plus ((600 X) p) / z, minus for Y. The
// minus is folded into the factor p of the division: negating is exact, whichever is negated.
template <typename Divide> struct ExportMapping
{
    unsigned width;
    unsigned height;
    Divide divide;
    Pair origin;

    // False when the position falls off the picture.
    bool operator()(double x, double y, unsigned& px, unsigned& py) const
    {
        const std::uint64_t pixel = TruncatePair(origin + divide(Pair{x, y} * kUnit));
        px = std::uint32_t(pixel);
        py = std::uint32_t(pixel >> 32);
        return px < width && py < height;
    }
};

// The export mapping's division with the image zoom as its factor.
template <typename Draw> void WithExportDivision(double canvasZoom, double imageZoom, Draw draw)
{
    WithZoomDivision(canvasZoom, Pair{imageZoom, -imageZoom}, draw);
}

template <typename Divide>
ExportMapping<Divide> MakeExportMapping(Divide divide, int width, int height, int left, int top,
                                        unsigned surfaceWidth, unsigned surfaceHeight)
{
    return {
        surfaceWidth, surfaceHeight, divide,
        Pair{CanvasMapping::ExportOriginX(left, width), CanvasMapping::ExportOriginY(top, height)}};
}

// The generator state `draws` draws after `state`.
Random::State Advance(Random::State state, long long draws)
{
    return Random::JumpOf(draws)(state);
}

// For each thread beyond the first of `threads`, a picture of the size of `picture` to draw into,
// as many as can be had: a thread whose picture cannot be had is simply not started.
template <typename Picture>
std::vector<Picture> OwnPictures(const Picture& picture, long long threads)
{
    std::vector<Picture> own(std::size_t(std::max(threads, 1LL) - 1));
    for (std::size_t i = 0; i < own.size(); ++i)
        if (!own[i].Create(picture.Width(), picture.Height())) {
            own.resize(i);
            break;
        }
    return own;
}

// Runs work(picture) on this thread and work(p) for each p of `own` on a thread of its own.
template <typename Picture, typename Work>
void RunOnThreads(Picture& picture, std::vector<Picture>& own, const Work& work)
{
    std::vector<std::jthread> workers;
    for (Picture& ownPicture : own)
        workers.emplace_back(work, std::ref(ownPicture));
    work(picture);
}

using Maps = CCopyPage::Coefficients[CAttractorRenderer::kMaxMaps];

constexpr Random::Jump kStep1 = Random::JumpOf(1);

// One chaos-game orbit: its position and the generator state after its last draw.
struct Orbit
{
    Random::State state = 0;
    double x = 0;
    double y = 0;
};

// Moves (x, y) by the map that the draw giving `drawnState` chooses.
inline void Move(const Maps& maps, CMapChooser choose, Random::State drawnState, double& x,
                 double& y)
{
    const double* m = maps[choose(std::uint32_t(Random::ValueOf(drawnState)))].data();
    const double nx = m[0] * x + m[1] * y + m[4];
    y = m[2] * x + m[3] * y + m[5];
    x = nx;
}

// The chaos game from `orbit` on, leaving it after its last draw, so the generator runs on
// exactly as if every draw were a Random::Next(): `leadSteps` undrawn steps, then `points`
// positions each handed to plot(x, y, pixel). A jittered point draws four numbers (map, red,
// green, blue); their states are all jumped to from the state before the point, so the four
// draws do not wait for each other, nor the next point for them.
template <bool kJittered, typename Plot>
void Iterate(const Maps& maps, int mapCount, Orbit& orbit, int leadSteps, long long points,
             Plot plot, std::uint32_t pen)
{
    constexpr Random::Jump kStep4 = Random::JumpOf(4);
    const CMapChooser choose(mapCount);
    // In locals, so that the position stays in registers whatever `plot` does.
    Random::State state = orbit.state;
    double x = orbit.x, y = orbit.y;
    for (int i = 0; i < leadSteps; ++i) {
        state = kStep1(state);
        Move(maps, choose, state, x, y);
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
        Move(maps, choose, mapState, x, y);
        plot(x, y, pixel);
    }
    orbit = {state, x, y};
}

// The maps laid out for the export's steps: each map as its columns (a, c), (b, d), (e, f), so
// that both coordinates move in one pair of lanes, each lane rounding exactly as its scalar
// expression in Move(); and for every value of a draw the first column of the map it chooses,
// one load in place of the chooser's arithmetic.
struct ColumnMaps
{
    // With `mapOfValue`, the map of each value of a draw; else the chooser's, r % count.
    ColumnMaps(const Maps& maps, int mapCount, const std::uint8_t* mapOfValue = nullptr)
    {
        for (int k = 0; k < mapCount; ++k) {
            const double* m = maps[k].data();
            columns[3 * k] = Pair{m[0], m[2]};
            columns[3 * k + 1] = Pair{m[1], m[3]};
            columns[3 * k + 2] = Pair{m[4], m[5]};
        }
        const CMapChooser choose(mapCount);
        for (std::uint32_t value = 0; value <= Random::kMax; ++value)
            firstColumn[value] = std::uint8_t(3 * (mapOfValue ? mapOfValue[value] : choose(value)));
    }

    unsigned FirstColumn(Random::State drawnState) const
    {
        return firstColumn[Random::ValueOf(drawnState)];
    }
    Pair MoveBy(unsigned first, Pair p) const
    {
        const Pair* m = columns + first;
        return m[0] * Pair{p[0], p[0]} + m[1] * Pair{p[1], p[1]} + m[2];
    }
    Pair Move(Random::State drawnState, Pair p) const { return MoveBy(FirstColumn(drawnState), p); }

    Pair columns[3 * CAttractorRenderer::kMaxMaps];
    std::uint8_t firstColumn[Random::kMax + 1];
};

// Two orbits at once, a step of each in turn, `aPoints` and `bPoints` positions handed to
// plot(x, y). Each step waits for the last one of its own orbit (the multiply-adds of an affine
// map), so a single orbit leaves much of the processor waiting; two independent ones overlap.
template <typename Plot>
void IterateTwo(const Maps& maps, int mapCount, const ColumnMaps& columns, Orbit& a,
                long long aPoints, Orbit& b, long long bPoints, Plot plot)
{
    Random::State aState = a.state, bState = b.state;
    Pair aAt{a.x, a.y}, bAt{b.x, b.y};
    const long long both = std::min(aPoints, bPoints);
    for (long long i = 0; i < both; ++i) {
        aState = kStep1(aState);
        bState = kStep1(bState);
        aAt = columns.Move(aState, aAt);
        bAt = columns.Move(bState, bAt);
        plot(aAt[0], aAt[1]);
        plot(bAt[0], bAt[1]);
    }
    a = {aState, aAt[0], aAt[1]};
    b = {bState, bAt[0], bAt[1]};
    const auto plotOne = [&plot](double x, double y, std::uint32_t) { plot(x, y); };
    Iterate<false>(maps, mapCount, a, 0, aPoints - both, plotOne, 0);
    Iterate<false>(maps, mapCount, b, 0, bPoints - both, plotOne, 0);
}

template <bool kJittered>
void IterateOnCanvas(const Maps& maps, int mapCount, long long points, CDrawSurface& layer,
                     std::uint32_t pen)
{
    // No factor: the canvas's points measured fastest with the unit multiplied in apart.
    WithZoomDivision(g_fCanvasZoom, Pair{1.0, 1.0}, [&](auto divide) {
        const CanvasPixels<decltype(divide)> pixelOf{layer.Bits(), unsigned(layer.Width()),
                                                     unsigned(layer.Height()), divide};
        const auto plot = [&](double x, double y, std::uint32_t pixel) {
            if (std::uint32_t* target = pixelOf(x, y))
                *target = pixel;
        };
        Orbit orbit{Random::g_nState};
        Iterate<kJittered>(maps, mapCount, orbit, CAttractorRenderer::kWarmUpSteps, points, plot,
                           pen);
        Random::g_nState = orbit.state;
    });
}

int ClampedToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void FillWithOutline(CDrawSurface& surface, int width, int height, COLORREF fill, int top = 0)
{
    CSelectionGuard guard(surface, CPen{}, CBrush{fill});
    surface.Rectangle(0, top, width, ClampedToInt(static_cast<long long>(top) + height));
}

} // namespace

void CAttractorRenderer::CollectMaps(const CCopyPage* head)
{
    m_nMaps = 0;
    for (const CCopyPage* page = head; page && m_nMaps < kMaxMaps; page = page->m_pNext) {
        m_maps[m_nMaps++] = page->GetCoefficients();
    }
}

void CAttractorRenderer::RenderPreview(CDrawSurface& layer, const CTamselDoc& doc)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, RGB(255, 255, 255));
    CollectMaps(doc.GetPageHead());
    if (!DrawsPoints())
        return;
    IterateOnCanvas<true>(m_maps, m_nMaps, kPreviewPoints, layer, 0);
}

void CAttractorRenderer::RenderEffect(CDrawSurface& layer, const CTamselDoc& doc, bool showEffect)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, doc.Settings().m_clrBackground);
    if (!showEffect)
        return;
    CollectMaps(doc.GetPageHead());
    if (!DrawsPoints())
        return;
    IterateOnCanvas<false>(m_maps, m_nMaps, kEffectPoints, layer,
                           PixelFromColor(doc.Settings().m_clrPen));
}

void CAttractorRenderer::FillExport(CDrawSurface& surface, COLORREF paper, COLORREF background,
                                    int width, int height, int left, int top, int totalWidth,
                                    int totalHeight, long long firstRow)
{
    FillWithOutline(surface, totalWidth, totalHeight, paper, ClampedToInt(-firstRow));
    const long long shiftedTop = static_cast<long long>(top) - firstRow;
    CSelectionGuard guard(surface, CPen{PenStyle::Solid, 2, background}, CBrush{background});
    surface.Rectangle(left, ClampedToInt(shiftedTop),
                      ClampedToInt(static_cast<long long>(left) + width),
                      ClampedToInt(shiftedTop + height));
}

long long CAttractorRenderer::ExportPointCount(int width, int height)
{
    if (g_fPointDensity <= 1.0f)
        g_fPointDensity = 1.0f;
    const float points = float(static_cast<long long>(width) * height) * g_fPointDensity;
    return !(points > 0) ? 0 : points >= 9.0e18f ? LLONG_MAX : static_cast<long long>(points);
}

void CAttractorRenderer::RenderExport(CDrawSurface& surface, const CTamselDoc& doc, bool showEffect,
                                      int width, int height, int left, int top, int totalWidth,
                                      int totalHeight)
{
    FillExport(surface, doc.Settings().m_clrPaper, doc.Settings().m_clrBackground, width, height,
               left, top, totalWidth, totalHeight);
    if (!showEffect)
        return;
    CollectMaps(doc.GetPageHead());
    if (DrawsPoints())
        DrawExportPoints(surface, ExportPointCount(width, height), doc.Settings().m_clrPen, width,
                         height, left, top);
}

void CAttractorRenderer::DrawExportPoints(CDrawSurface& surface, long long points, COLORREF color,
                                          int width, int height, int left, int top) const
{
    // The warm-up draws its numbers even when no point follows.
    const std::uint32_t pen = PixelFromColor(color);
    std::uint32_t* bits = surface.Bits();
    const unsigned surfaceWidth = unsigned(surface.Width());
    WithExportDivision(g_fCanvasZoom, g_fImageZoom, [&](auto divide) {
        const auto mapping = MakeExportMapping(divide, width, height, left, top, surfaceWidth,
                                               unsigned(surface.Height()));
        const auto plot = [&](double x, double y, std::uint32_t pixel) {
            unsigned px, py;
            if (mapping(x, y, px, py))
                bits[std::size_t(py) * surfaceWidth + px] = pixel;
        };
        Orbit orbit{Random::g_nState};
        Iterate<false>(m_maps, m_nMaps, orbit, kWarmUpSteps, points, plot, pen);
        Random::g_nState = orbit.state;
    });
}

bool CAttractorRenderer::RenderExportMask(CHitMask& mask, Random::State& state, long long points,
                                          int width, int height, int left, int top,
                                          double canvasZoom, double imageZoom, int threads,
                                          CExportProgress& progress) const
{
    const Random::State start = state;
    const long long chunks = points > 0 ? (points - 1) / kExportChunkPoints + 1 : 0;
    // A thread takes two chunks at a time and draws both orbits at once.
    const long long pairs = (chunks + 1) / 2;
    // Every thread but this one draws into a mask of its own. Without points (an inner area of
    // no size) this one is enough.
    std::vector<CHitMask> ownMasks =
        OwnPictures(mask, std::clamp<long long>(threads, 1, std::max(pairs, 1LL)));
    // A chunk's orbit where its first point is drawn from; returns its number of points,
    // none past the last chunk. The first chunk is the serial render's own start; the others
    // start from the origin early enough that a contracting orbit has met the serial one.
    const auto startChunk = [&](long long chunk, Orbit& orbit) {
        if (chunk >= chunks)
            return 0LL;
        const long long first = chunk * kExportChunkPoints;
        const int lead = chunk == 0 ? kWarmUpSteps : kChunkLeadSteps;
        orbit = {Advance(start, kWarmUpSteps + first - lead)};
        Iterate<false>(
            m_maps, m_nMaps, orbit, lead, 0, [](double, double, std::uint32_t) {}, 0);
        return std::min(kExportChunkPoints, points - first);
    };
    // Made only for points to draw, as the chooser in it needs maps to choose from.
    const auto columns = pairs > 0 ? std::make_unique<ColumnMaps>(m_maps, m_nMaps) : nullptr;
    std::atomic<long long> nextPair{0};
    const auto work = [&](CHitMask& target) {
        std::uint64_t* words = target.Words();
        const std::size_t wordsPerRow = target.WordsPerRow();
        WithExportDivision(canvasZoom, imageZoom, [&](auto divide) {
            const auto mapping =
                MakeExportMapping(divide, width, height, left, top, unsigned(target.Width()),
                                  unsigned(target.Height()));
            // A hit's bit is set kPendingHits points after its word is asked for, so the orbit
            // never waits for the memory of a mask larger than the caches.
            constexpr unsigned kPendingHits = 32;
            std::uint64_t offPicture = 0;
            std::uint64_t* pendingWord[kPendingHits];
            std::uint64_t pendingBit[kPendingHits] = {};
            std::fill(std::begin(pendingWord), std::end(pendingWord), &offPicture);
            unsigned slot = 0;
            // The mask's place by value: the pending pointers' stores could otherwise alias it.
            const auto plot = [&, words, wordsPerRow](double x, double y) {
                std::uint64_t* word = &offPicture;
                std::uint64_t bit = 0;
                unsigned px, py;
                if (mapping(x, y, px, py)) {
                    word = words + std::size_t(py) * wordsPerRow + (px >> 6);
                    bit = std::uint64_t(1) << (px & 63);
                    __builtin_prefetch(word, 1);
                }
                *pendingWord[slot] |= pendingBit[slot];
                pendingWord[slot] = word;
                pendingBit[slot] = bit;
                slot = (slot + 1) % kPendingHits;
            };
            for (long long pair; !progress.IsCancelled() && (pair = nextPair++) < pairs;) {
                Orbit a, b;
                const long long aPoints = startChunk(2 * pair, a);
                const long long bPoints = startChunk(2 * pair + 1, b);
                IterateTwo(m_maps, m_nMaps, *columns, a, aPoints, b, bPoints, plot);
                progress.Add(aPoints + bPoints);
            }
            for (unsigned i = 0; i < kPendingHits; ++i)
                *pendingWord[i] |= pendingBit[i];
        });
    };
    RunOnThreads(mask, ownMasks, work);
    if (progress.IsCancelled())
        return false;
    for (const CHitMask& own : ownMasks)
        mask.OrFrom(own);
    state = Advance(start, kWarmUpSteps + points);
    return true;
}

bool CAttractorRenderer::RenderExportColours(CColourSamples& samples, Random::State& state,
                                             long long points, const std::uint8_t* mapOfValue,
                                             const std::uint16_t* mapColours, int width, int height,
                                             int left, int top, double canvasZoom, double imageZoom,
                                             int scale, int threads, CExportProgress& progress,
                                             std::uint32_t& maxCount) const
{
    const Random::State start = state;
    const long long chunks = points > 0 ? (points - 1) / kExportChunkPoints + 1 : 0;
    const long long pairs = (chunks + 1) / 2;
    // No more threads than pairs of chunks, nor than owners of a row can be told apart.
    threads = int(std::clamp<long long>(threads, 1, std::clamp(pairs, 1LL, 255LL)));
    const auto columns =
        pairs > 0 ? std::make_unique<ColumnMaps>(m_maps, m_nMaps, mapOfValue) : nullptr;
    // The colour of a map by its first column, the index the step has at hand.
    std::uint16_t colourOfColumn[3 * kMaxMaps] = {};
    for (int k = 0; k < m_nMaps; ++k)
        colourOfColumn[3 * k] = mapColours[k];
    struct ColourOrbit
    {
        Random::State state = 0;
        Pair at = {0, 0};
        std::uint32_t colour = 0;
    };
    const auto step = [&columns, &colourOfColumn](ColourOrbit& orbit) {
        orbit.state = kStep1(orbit.state);
        const unsigned first = columns->FirstColumn(orbit.state);
        orbit.at = columns->MoveBy(first, orbit.at);
        orbit.colour = CColourExport::Mix(orbit.colour, colourOfColumn[first]);
    };
    // As in RenderExportMask; the colour settles within its lead as the position does.
    const auto startChunk = [&](long long chunk, ColourOrbit& orbit) {
        if (chunk >= chunks)
            return 0LL;
        const long long first = chunk * kExportChunkPoints;
        const int lead = chunk == 0 ? kWarmUpSteps : kChunkLeadSteps;
        orbit = {Advance(start, kWarmUpSteps + first - lead)};
        for (int i = 0; i < lead; ++i)
            step(orbit);
        return std::min(kExportChunkPoints, points - first);
    };
    const Pair origin =
        Pair{CanvasMapping::ExportOriginX(left, width), CanvasMapping::ExportOriginY(top, height)} *
        Pair{double(scale), double(scale)};
    std::uint64_t* const words = samples.Samples();
    const std::size_t rowSamples = std::size_t(samples.Width());
    // The samples are far larger than the caches and one set of them is all the memory there
    // is to spare: each thread owns stripes of rows and adds only to those, with no locked
    // instruction; the hits for other stripes it posts to their owners in letters, which go
    // back to their writer once read. The owner of a sample sees its final count.
    constexpr std::size_t kStripeRows = 64;
    constexpr std::size_t kLetterHits = std::size_t(1) << 16;
    // Stripes of rows in turn, so that each thread owns about as many hits whatever the shape.
    std::vector<std::uint8_t> ownerOfRow(std::size_t(samples.Height()));
    for (std::size_t y = 0; y < ownerOfRow.size(); ++y)
        ownerOfRow[y] = std::uint8_t(y / kStripeRows % std::size_t(threads));
    // A posted hit: the sample's index above the hit's colour.
    using Letter = std::vector<std::uint64_t>;
    struct Mailbox
    {
        std::mutex lock;
        // Letters to read, with their senders.
        std::vector<std::pair<int, Letter>> letters;
        // Letters read, back to be written again.
        std::vector<Letter> read;
    };
    std::vector<Mailbox> mailboxes(static_cast<std::size_t>(threads));
    std::latch allPosted(threads);
    std::atomic<long long> nextPair{0};
    std::vector<std::uint32_t> mostOf(static_cast<std::size_t>(threads), 0);
    const auto work = [&](int thread) {
        WithExportDivision(canvasZoom, imageZoom * scale, [&](auto divide) {
            const ExportMapping<decltype(divide)> mapping{
                unsigned(samples.Width()), unsigned(samples.Height()), divide, origin};
            // As the mask's hits: added kPendingHits hits after the sample is asked for.
            constexpr unsigned kPendingHits = 256;
            std::uint64_t offPicture = 0;
            std::uint64_t* pendingWord[kPendingHits];
            std::uint64_t pendingHit[kPendingHits] = {};
            std::fill(std::begin(pendingWord), std::end(pendingWord), &offPicture);
            unsigned slot = 0;
            std::uint32_t seen = 0;
            const auto add = [&](std::uint64_t index, std::uint32_t colour) {
                std::uint64_t* word = words + index;
                __builtin_prefetch(word, 1);
                seen =
                    std::max(seen, CColourSamples::Count(*pendingWord[slot] += pendingHit[slot]));
                pendingWord[slot] = word;
                pendingHit[slot] = CColourSamples::Hit(colour);
                slot = (slot + 1) % kPendingHits;
            };
            // Letters of a fixed size, used again once read, so that no memory is fresh.
            std::vector<Letter> outbox(static_cast<std::size_t>(threads)), spare;
            Mailbox& own = mailboxes[std::size_t(thread)];
            const auto blank = [&] {
                if (spare.empty()) {
                    const std::lock_guard guard(own.lock);
                    spare.swap(own.read);
                }
                Letter letter;
                if (spare.empty()) {
                    letter.reserve(kLetterHits);
                } else {
                    letter = std::move(spare.back());
                    spare.pop_back();
                }
                return letter;
            };
            const auto postTo = [&](unsigned owner) {
                Letter& letter = outbox[owner];
                Mailbox& box = mailboxes[owner];
                {
                    const std::lock_guard guard(box.lock);
                    box.letters.emplace_back(thread, std::move(letter));
                }
                letter = blank();
            };
            for (Letter& letter : outbox)
                letter = blank();
            const auto plot = [&](const ColourOrbit& orbit) {
                unsigned px, py;
                if (!mapping(orbit.at[0], orbit.at[1], px, py))
                    return;
                const std::uint64_t index = std::uint64_t(py) * rowSamples + px;
                const unsigned owner = ownerOfRow[py];
                if (owner == unsigned(thread)) {
                    add(index, orbit.colour >> 8);
                } else {
                    outbox[owner].push_back(index << 8 | orbit.colour >> 8);
                    if (outbox[owner].size() == kLetterHits)
                        postTo(owner);
                }
            };
            const auto post = [&] {
                for (unsigned owner = 0; owner < unsigned(threads); ++owner)
                    if (!outbox[owner].empty())
                        postTo(owner);
            };
            const auto receive = [&] {
                std::vector<std::pair<int, Letter>> letters;
                {
                    const std::lock_guard guard(own.lock);
                    letters.swap(own.letters);
                }
                for (auto& [sender, letter] : letters) {
                    for (const std::uint64_t hit : letter)
                        add(hit >> 8, std::uint32_t(hit & 0xFF));
                    letter.clear();
                    Mailbox& box = mailboxes[std::size_t(sender)];
                    const std::lock_guard guard(box.lock);
                    box.read.push_back(std::move(letter));
                }
            };
            for (long long pair; !progress.IsCancelled() && (pair = nextPair++) < pairs;) {
                ColourOrbit a, b;
                const long long aPoints = startChunk(2 * pair, a);
                const long long bPoints = startChunk(2 * pair + 1, b);
                // Two independent orbits overlap their steps, as in IterateTwo.
                const long long both = std::min(aPoints, bPoints);
                for (long long i = 0; i < both; ++i) {
                    step(a);
                    step(b);
                    plot(a);
                    plot(b);
                }
                for (long long i = both; i < aPoints; ++i) {
                    step(a);
                    plot(a);
                }
                for (long long i = both; i < bPoints; ++i) {
                    step(b);
                    plot(b);
                }
                post();
                receive();
                progress.Add(aPoints + bPoints);
            }
            post();
            allPosted.arrive_and_wait();
            receive();
            for (unsigned i = 0; i < kPendingHits; ++i)
                seen = std::max(seen, CColourSamples::Count(*pendingWord[i] += pendingHit[i]));
            mostOf[std::size_t(thread)] = seen;
        });
    };
    {
        std::vector<std::jthread> workers;
        for (int thread = 1; thread < threads; ++thread)
            workers.emplace_back(work, thread);
        work(0);
    }
    if (progress.IsCancelled())
        return false;
    maxCount = *std::max_element(mostOf.begin(), mostOf.end());
    state = Advance(start, kWarmUpSteps + points);
    return true;
}
