#include "CAttractorRenderer.h"

#include "CColourHits.h"
#include "CColourSamples.h"
#include "CColourWords.h"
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

template <bool kJittered, typename Step>
void IterateOnCanvas(const Step& step, long long points, CDrawSurface& layer, std::uint32_t pen)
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
        Iterate<kJittered>(step, orbit, CAttractorRenderer::kWarmUpSteps, points, plot, pen);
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

template <typename Next> void CAttractorRenderer::Collect(bool byProbability, Next next)
{
    m_nMaps = 0;
    m_byProbability.reset();
    const int most = byProbability ? kMaxMaps : CIfsInfo::kMaxDrawnMaps;
    CCopyPage::Coefficients k;
    double probability = 0;
    while (m_nMaps < most && next(k, probability)) {
        if (byProbability && !CMapTable::IsDrawn(probability))
            continue;
        m_probabilities[std::size_t(m_nMaps)] = probability;
        m_maps[m_nMaps++] = k;
    }
    if (byProbability)
        m_byProbability.emplace(m_maps, m_nMaps, CMapTable::ByProbabilities(Probabilities()));
}

void CAttractorRenderer::CollectMaps(const CCopyPage* head, bool byProbability)
{
    Collect(byProbability, [&head](CCopyPage::Coefficients& k, double& probability) {
        if (!head)
            return false;
        k = head->GetCoefficients();
        probability = head->GetProbability();
        head = head->m_pNext;
        return true;
    });
}

void CAttractorRenderer::CollectMaps(std::span<const CCopyPage::Coefficients> rows,
                                     std::span<const double> probabilities, bool byProbability)
{
    std::size_t i = 0;
    Collect(byProbability, [&](CCopyPage::Coefficients& k, double& probability) {
        if (i >= std::min(rows.size(), probabilities.size()))
            return false;
        k = rows[i];
        probability = probabilities[i++];
        return true;
    });
}

CMapTable CAttractorRenderer::Choice() const
{
    return m_byProbability ? m_byProbability->mapOf : CMapTable::Equal(m_nMaps);
}

// The rule of equal chances keeps its multiply: its pictures stay as fast as they were.
template <typename Draw> void CAttractorRenderer::WithSteps(Draw draw) const
{
    if (m_byProbability)
        draw(*m_byProbability);
    else
        draw(ChooserSteps{m_maps, CMapChooser(m_nMaps)});
}

void CAttractorRenderer::RenderPreview(CDrawSurface& layer, const CTamselDoc& doc)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, RGB(255, 255, 255));
    CollectMaps(doc.GetPageHead(), doc.UsesProbabilities());
    if (!DrawsPoints())
        return;
    WithSteps([&](const auto& step) { IterateOnCanvas<true>(step, kPreviewPoints, layer, 0); });
}

void CAttractorRenderer::RenderEffect(CDrawSurface& layer, const CTamselDoc& doc, bool showEffect)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, doc.Settings().m_clrBackground);
    if (!showEffect)
        return;
    CollectMaps(doc.GetPageHead(), doc.UsesProbabilities());
    if (!DrawsPoints())
        return;
    const std::uint32_t pen = PixelFromColor(doc.Settings().m_clrPen);
    WithSteps([&](const auto& step) { IterateOnCanvas<false>(step, kEffectPoints, layer, pen); });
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
    CollectMaps(doc.GetPageHead(), doc.UsesProbabilities());
    if (DrawsPoints())
        DrawExportPoints(surface, ExportPointCount(width, height), doc.Settings().m_clrPen, width,
                         height, left, top, Random::g_nState, g_fCanvasZoom, g_fImageZoom);
}

void CAttractorRenderer::DrawExportPoints(CDrawSurface& surface, long long points, COLORREF color,
                                          int width, int height, int left, int top,
                                          Random::State& state, double canvasZoom,
                                          double imageZoom) const
{
    // The warm-up draws its numbers even when no point follows.
    const std::uint32_t pen = PixelFromColor(color);
    std::uint32_t* bits = surface.Bits();
    const unsigned surfaceWidth = unsigned(surface.Width());
    WithSteps([&](const auto& step) {
        WithExportDivision(canvasZoom, imageZoom, [&](auto divide) {
            const auto mapping = MakeExportMapping(divide, width, height, left, top, surfaceWidth,
                                                   unsigned(surface.Height()));
            const auto plot = [&](double x, double y, std::uint32_t pixel) {
                unsigned px, py;
                if (mapping(x, y, px, py))
                    bits[std::size_t(py) * surfaceWidth + px] = pixel;
            };
            Orbit orbit{state};
            Iterate<false>(step, orbit, kWarmUpSteps, points, plot, pen);
            state = orbit.state;
        });
    });
}

bool CAttractorRenderer::RenderExportMask(CHitMask& mask, Random::State& state, long long points,
                                          int width, int height, int left, int top,
                                          double canvasZoom, double imageZoom, int threads,
                                          CExportProgress& progress) const
{
    const CExportChunks chunks(state, points);
    const long long pairs = chunks.Pairs();
    // Made only for points to draw.
    const auto columns =
        pairs > 0 ? std::make_unique<ColumnMaps>(m_maps, m_nMaps, Choice()) : nullptr;
    const auto startChunk = [&](long long chunk, Orbit& orbit) {
        const CExportChunks::Start start = chunks.Of(chunk);
        orbit = {start.state};
        Iterate<false>(
            *columns, orbit, start.leadSteps, 0, [](double, double, std::uint32_t) {}, 0);
        return start.points;
    };
    std::uint64_t* const words = mask.Words();
    const std::size_t wordsPerRow = mask.WordsPerRow();
    // Every thread draws on as many as can be started; without points (an inner area of no
    // size) this one is enough.
    threads = int(std::clamp<long long>(threads, 1, std::max(pairs, 1LL)));
    std::atomic<long long> nextChunk{0};
    const auto work = [&](int) {
        WithExportDivision(canvasZoom, imageZoom, [&](auto divide) {
            const auto mapping = MakeExportMapping(divide, width, height, left, top,
                                                   unsigned(mask.Width()), unsigned(mask.Height()));
            // A hit's word is looked at kPendingHits points after it is asked for, so the orbit
            // seldom waits for the memory of a mask larger than the caches (64 measured faster
            // than 32 or 128).
            constexpr unsigned kPendingHits = 64;
            std::uint64_t offPicture = 0;
            std::uint64_t* pendingWord[kPendingHits];
            std::uint64_t pendingBit[kPendingHits] = {};
            std::fill(std::begin(pendingWord), std::end(pendingWord), &offPicture);
            // The mask's place by value: the pending pointers' stores could otherwise alias it.
            const auto plot = [&, words, wordsPerRow](double x, double y, long long n) {
                std::uint64_t* word = &offPicture;
                std::uint64_t bit = 0;
                unsigned px, py;
                if (mapping(x, y, px, py)) {
                    word = words + std::size_t(py) * wordsPerRow + (px >> 6);
                    bit = std::uint64_t(1) << (px & 63);
                    __builtin_prefetch(word, 0);
                }
                const unsigned slot = unsigned(n) % kPendingHits;
                CHitMask::SetShared(pendingWord[slot], pendingBit[slot]);
                pendingWord[slot] = word;
                pendingBit[slot] = bit;
            };
            for (int count; !progress.IsCancelled();) {
                const long long first = chunks.Take(nextChunk, threads, count);
                if (count == 0)
                    break;
                Orbit a, b;
                const long long aPoints = startChunk(first, a);
                const long long bPoints = count == 2 ? startChunk(first + 1, b) : 0;
                IterateTwo(*columns, a, aPoints, b, bPoints, plot);
                progress.Add(aPoints + bPoints);
            }
            for (unsigned i = 0; i < kPendingHits; ++i)
                CHitMask::SetShared(pendingWord[i], pendingBit[i]);
        });
    };
    {
        CWorkerThreads workers;
        workers.StartUpTo(threads, work);
        work(0);
    }
    if (progress.IsCancelled())
        return false;
    state = chunks.End();
    return true;
}

bool CAttractorRenderer::RenderExportColours(CColourSamples& samples, const CExportChunks& chunks,
                                             const CMapTable& mapOf,
                                             const std::uint16_t* mapColours, int width, int height,
                                             int left, int top, double canvasZoom, double imageZoom,
                                             int scale, int threads, CExportProgress& progress,
                                             std::uint32_t& maxCount) const
{
    maxCount = 0;
    if (chunks.Pairs() == 0)
        return !progress.IsCancelled();
    const auto columns = std::make_unique<ColumnMaps>(m_maps, m_nMaps, mapOf);
    const double sampleScale = CanvasMapping::kUnit * (imageZoom * scale) / canvasZoom;
    const Pair origin =
        Pair{CanvasMapping::ExportOriginX(left, width), CanvasMapping::ExportOriginY(top, height)} *
        Pair{double(scale), double(scale)};
    const CColourWords words(m_maps, m_nMaps, *columns, mapColours, chunks, chunks.Points(),
                             sampleScale, origin, unsigned(samples.Width()),
                             unsigned(samples.Height()));
    return CColourHits::Draw({m_maps, m_nMaps, *columns, mapColours, chunks, words, samples},
                             threads, progress, maxCount);
}
