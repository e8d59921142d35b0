#include "CAttractorRenderer.h"

#include "CExportProgress.h"
#include "CHitMask.h"
#include "ChaosGame.h"
#include "base/CDrawSurface.h"
#include "base/CSelectionGuard.h"
#include "base/CWorkerThreads.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ChaosGame;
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

// Runs work(picture) on this thread and work(p) for each p of `own` on a thread of its own, as
// many as can be started; the pictures of those that cannot are let go.
template <typename Picture, typename Work>
void RunOnThreads(Picture& picture, std::vector<Picture>& own, const Work& work)
{
    CWorkerThreads workers;
    Picture* const pictures = own.data();
    const int threads =
        workers.StartUpTo(int(own.size()) + 1, [pictures, &work](int n) { work(pictures[n - 1]); });
    own.resize(std::size_t(threads - 1));
    work(picture);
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
