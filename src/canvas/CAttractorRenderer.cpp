#include "CAttractorRenderer.h"

#include "CExportProgress.h"
#include "CHitMask.h"
#include "CMapChooser.h"
#include "PixelLanes.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"
#include "platform/CDrawSurface.h"
#include "platform/CSelectionGuard.h"
#include "platform/Random.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using PixelLanes::JitteredPixel;
using PixelLanes::Pair;
using PixelLanes::TruncatePair;

// The zoom division of a mapping followed by the truncation to pixels: trunc(finish(v / z))
// per lane. A divide costs several multiplies, so it is avoided where that gives the same bits.
struct DivideByZoom
{
    Pair zoom;

    template <typename Finish> std::uint64_t operator()(Pair value, Finish finish) const
    {
        return TruncatePair(finish(value / zoom));
    }
};

// A power of two has an exact inverse: multiplying by it rounds the same real number.
struct MultiplyByExactInverse
{
    Pair inverse;

    template <typename Finish> std::uint64_t operator()(Pair value, Finish finish) const
    {
        return TruncatePair(finish(value * inverse));
    }
};

template <typename Draw> void WithZoomDivision(double zoom, Draw draw)
{
    int exponent = 0;
    if (std::isfinite(zoom) && std::abs(std::frexp(zoom, &exponent)) == 0.5)
        draw(MultiplyByExactInverse{Pair{1 / zoom, 1 / zoom}});
    else
        draw(DivideByZoom{Pair{zoom, zoom}});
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
        const std::uint64_t offset = divide(Pair{x, y} * kUnit, [](Pair q) { return q; });
        const unsigned px = unsigned(CanvasMapping::kOriginPixelX) + std::uint32_t(offset);
        const unsigned py = unsigned(CanvasMapping::kOriginPixelY) - std::uint32_t(offset >> 32);
        if (px >= width || py >= height)
            return nullptr;
        return bits + std::size_t(py) * width + px;
    }
};

// The export mapping truncates the whole sum: the origin plus ((600 X) p) / z, minus for Y.
template <typename Divide> struct ExportMapping
{
    unsigned width;
    unsigned height;
    Divide divide;
    Pair origin;
    Pair imageZoom;

    // False when the position falls off the picture.
    bool operator()(double x, double y, unsigned& px, unsigned& py) const
    {
        const std::uint64_t pixel = divide(Pair{x, y} * kUnit * imageZoom, [this](Pair q) {
            return origin + q * Pair{1.0, -1.0};
        });
        px = std::uint32_t(pixel);
        py = std::uint32_t(pixel >> 32);
        return px < width && py < height;
    }
};

template <typename Divide>
ExportMapping<Divide> MakeExportMapping(Divide divide, int width, int height, int left, int top,
                                        unsigned surfaceWidth, unsigned surfaceHeight,
                                        double imageZoom)
{
    return {
        surfaceWidth, surfaceHeight, divide,
        Pair{CanvasMapping::ExportOriginX(left, width), CanvasMapping::ExportOriginY(top, height)},
        Pair{imageZoom, imageZoom}};
}

// The generator state `draws` draws after `state`.
std::uint32_t Advance(std::uint32_t state, long long draws)
{
    const Random::Jump jump = Random::JumpOf(draws);
    return state * jump.mul + jump.add;
}

// The chaos game from the generator state `state`, returning the state after its last draw, so
// the generator runs on exactly as if every draw were a Random::Next(): `leadSteps` undrawn
// steps from the origin, then `points` positions each handed to plot(x, y, pixel). A jittered
// point draws four numbers (map, red, green, blue); their states are all jumped to from the
// state before the point, so the four draws do not wait for each other, nor the next point
// for them.
template <bool kJittered, typename Plot>
std::uint32_t Iterate(const double (&maps)[CAttractorRenderer::kMaxMaps][6], int mapCount,
                      std::uint32_t state, int leadSteps, long long points, Plot plot,
                      std::uint32_t pen)
{
    constexpr Random::Jump kStep1 = Random::JumpOf(1), kStep4 = Random::JumpOf(4);
    const CMapChooser choose(mapCount);
    double x = 0, y = 0;
    const auto move = [&](std::uint32_t drawnState) {
        const double* m = maps[choose(std::uint32_t(Random::ValueOf(drawnState)))];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
    };
    for (int i = 0; i < leadSteps; ++i) {
        state = state * kStep1.mul + kStep1.add;
        move(state);
    }
    for (long long i = 0; i < points; ++i) {
        const std::uint32_t mapState = state * kStep1.mul + kStep1.add;
        std::uint32_t pixel = pen;
        if constexpr (kJittered) {
            pixel = JitteredPixel(state);
            state = state * kStep4.mul + kStep4.add;
        } else {
            state = mapState;
        }
        move(mapState);
        plot(x, y, pixel);
    }
    return state;
}

template <bool kJittered>
void IterateOnCanvas(const double (&maps)[CAttractorRenderer::kMaxMaps][6], int mapCount,
                     long long points, CDrawSurface& layer, std::uint32_t pen)
{
    WithZoomDivision(g_fCanvasZoom, [&](auto divide) {
        const CanvasPixels<decltype(divide)> pixelOf{layer.Bits(), unsigned(layer.Width()),
                                                     unsigned(layer.Height()), divide};
        const auto plot = [&](double x, double y, std::uint32_t pixel) {
            if (std::uint32_t* target = pixelOf(x, y))
                *target = pixel;
        };
        Random::g_nState = Iterate<kJittered>(maps, mapCount, Random::g_nState,
                                              CAttractorRenderer::kWarmUpSteps, points, plot, pen);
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
        const CCopyPage::Coefficients k = page->GetCoefficients();
        std::copy(k.begin(), k.end(), m_maps[m_nMaps++]);
    }
}

void CAttractorRenderer::RenderPreview(CDrawSurface& layer, const CTamselDoc& doc)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, RGB(255, 255, 255));
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
        return;
    IterateOnCanvas<true>(m_maps, m_nMaps, kPreviewPoints, layer, 0);
}

void CAttractorRenderer::RenderEffect(CDrawSurface& layer, const CTamselDoc& doc, bool showEffect)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, doc.Settings().m_clrBackground);
    if (!showEffect)
        return;
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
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
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
        return;
    // The warm-up draws its numbers even when no point follows.
    const long long count = ExportPointCount(width, height);
    const std::uint32_t pen = PixelFromColor(doc.Settings().m_clrPen);
    std::uint32_t* bits = surface.Bits();
    const unsigned surfaceWidth = unsigned(surface.Width());
    WithZoomDivision(g_fCanvasZoom, [&](auto divide) {
        const auto mapping = MakeExportMapping(divide, width, height, left, top, surfaceWidth,
                                               unsigned(surface.Height()), g_fImageZoom);
        const auto plot = [&](double x, double y, std::uint32_t pixel) {
            unsigned px, py;
            if (mapping(x, y, px, py))
                bits[std::size_t(py) * surfaceWidth + px] = pixel;
        };
        Random::g_nState =
            Iterate<false>(m_maps, m_nMaps, Random::g_nState, kWarmUpSteps, count, plot, pen);
    });
}

bool CAttractorRenderer::RenderExportMask(CHitMask& mask, std::uint32_t& state, long long points,
                                          int width, int height, int left, int top,
                                          double canvasZoom, double imageZoom, int threads,
                                          CExportProgress& progress) const
{
    const std::uint32_t start = state;
    const long long chunks = points > 0 ? (points - 1) / kExportChunkPoints + 1 : 0;
    // Every thread but this one draws into a mask of its own; a thread whose mask cannot be
    // had is simply not started.
    std::vector<CHitMask> ownMasks(std::size_t(std::clamp<long long>(threads, 1, chunks) - 1));
    for (std::size_t i = 0; i < ownMasks.size(); ++i)
        if (!ownMasks[i].Create(mask.Width(), mask.Height())) {
            ownMasks.resize(i);
            break;
        }
    std::atomic<long long> nextChunk{0};
    const auto work = [&](CHitMask& target) {
        std::uint64_t* words = target.Words();
        const std::size_t wordsPerRow = target.WordsPerRow();
        WithZoomDivision(canvasZoom, [&](auto divide) {
            const auto mapping =
                MakeExportMapping(divide, width, height, left, top, unsigned(target.Width()),
                                  unsigned(target.Height()), imageZoom);
            // A hit's bit is set kPendingHits points after its word is asked for, so the orbit
            // never waits for the memory of a mask larger than the caches.
            constexpr unsigned kPendingHits = 32;
            std::uint64_t offPicture = 0;
            std::uint64_t* pendingWord[kPendingHits];
            std::uint64_t pendingBit[kPendingHits] = {};
            std::fill(std::begin(pendingWord), std::end(pendingWord), &offPicture);
            unsigned slot = 0;
            const auto plot = [&](double x, double y, std::uint32_t) {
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
            for (long long chunk; !progress.IsCancelled() && (chunk = nextChunk++) < chunks;) {
                const long long first = chunk * kExportChunkPoints;
                const long long count = std::min(kExportChunkPoints, points - first);
                // The first chunk is the serial render's own start; the others start from the
                // origin early enough that a contracting orbit has met the serial one.
                const int lead = chunk == 0 ? kWarmUpSteps : kChunkLeadSteps;
                Iterate<false>(m_maps, m_nMaps, Advance(start, kWarmUpSteps + first - lead), lead,
                               count, plot, 0);
                progress.Add(count);
            }
            for (unsigned i = 0; i < kPendingHits; ++i)
                *pendingWord[i] |= pendingBit[i];
        });
    };
    {
        std::vector<std::jthread> workers;
        for (CHitMask& own : ownMasks)
            workers.emplace_back(work, std::ref(own));
        work(mask);
    }
    if (progress.IsCancelled())
        return false;
    for (const CHitMask& own : ownMasks)
        mask.OrFrom(own);
    state = Advance(start, kWarmUpSteps + points);
    return true;
}
