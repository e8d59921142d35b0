#include "CAttractorRenderer.h"

#include "CMapChooser.h"
#include "PixelLanes.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"
#include "platform/CDrawSurface.h"
#include "platform/CSelectionGuard.h"
#include "platform/Random.h"

#include <algorithm>
#include <climits>
#include <cmath>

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
template <typename Divide> struct ExportPixels
{
    std::uint32_t* bits;
    unsigned width;
    unsigned height;
    Divide divide;
    Pair origin;
    Pair imageZoom;

    std::uint32_t* operator()(double x, double y) const
    {
        const std::uint64_t pixel = divide(Pair{x, y} * kUnit * imageZoom, [this](Pair q) {
            return origin + q * Pair{1.0, -1.0};
        });
        const unsigned px = std::uint32_t(pixel);
        const unsigned py = std::uint32_t(pixel >> 32);
        if (px >= width || py >= height)
            return nullptr;
        return bits + std::size_t(py) * width + px;
    }
};

// The chaos game on a local copy of the generator state, stored back at the end, so the
// generator runs on exactly as if every draw were a Random::Next(). A jittered point draws
// four numbers (map, red, green, blue); their states are all jumped to from the state before
// the point, so the four draws do not wait for each other, nor the next point for them.
template <bool kJittered, typename Pixels>
void Iterate(const double (&maps)[CAttractorRenderer::kMaxMaps][6], int mapCount, long long points,
             Pixels pixelOf, std::uint32_t pen)
{
    constexpr Random::Jump kStep1 = Random::JumpOf(1), kStep4 = Random::JumpOf(4);
    const CMapChooser choose(mapCount);
    std::uint32_t state = Random::g_nState;
    double x = 0, y = 0;
    const auto move = [&](std::uint32_t drawnState) {
        const double* m = maps[choose(std::uint32_t(Random::ValueOf(drawnState)))];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
    };
    for (int i = 0; i < CAttractorRenderer::kWarmUpSteps; ++i) {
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
        if (std::uint32_t* target = pixelOf(x, y))
            *target = pixel;
    }
    Random::g_nState = state;
}

template <bool kJittered>
void IterateOnCanvas(const double (&maps)[CAttractorRenderer::kMaxMaps][6], int mapCount,
                     long long points, CDrawSurface& layer, std::uint32_t pen)
{
    WithZoomDivision(g_fCanvasZoom, [&](auto divide) {
        const CanvasPixels<decltype(divide)> pixelOf{layer.Bits(), unsigned(layer.Width()),
                                                     unsigned(layer.Height()), divide};
        Iterate<kJittered>(maps, mapCount, points, pixelOf, pen);
    });
}

int ClampedToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void FillWithOutline(CDrawSurface& surface, int width, int height, COLORREF fill)
{
    CSelectionGuard guard(surface, CPen{}, CBrush{fill});
    surface.Rectangle(0, 0, width, height);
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

void CAttractorRenderer::RenderExport(CDrawSurface& surface, const CTamselDoc& doc, bool showEffect,
                                      int width, int height, int left, int top, int totalWidth,
                                      int totalHeight)
{
    FillWithOutline(surface, totalWidth, totalHeight, doc.Settings().m_clrPaper);
    {
        const COLORREF background = doc.Settings().m_clrBackground;
        CSelectionGuard guard(surface, CPen{PenStyle::Solid, 2, background}, CBrush{background});
        surface.Rectangle(left, top, ClampedToInt(static_cast<long long>(left) + width),
                          ClampedToInt(static_cast<long long>(top) + height));
    }
    if (!showEffect)
        return;
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
        return;
    if (g_fPointDensity <= 1.0f)
        g_fPointDensity = 1.0f;
    // The warm-up draws its numbers even when no point follows.
    const float points = float(static_cast<long long>(width) * height) * g_fPointDensity;
    const long long count = !(points > 0)       ? 0
                            : points >= 9.0e18f ? LLONG_MAX
                                                : static_cast<long long>(points);

    const Pair origin = {CanvasMapping::ExportOriginX(left, width),
                         CanvasMapping::ExportOriginY(top, height)};
    const double imageZoom = g_fImageZoom;
    WithZoomDivision(g_fCanvasZoom, [&](auto divide) {
        const ExportPixels<decltype(divide)> pixelOf{
            surface.Bits(), unsigned(surface.Width()), unsigned(surface.Height()), divide,
            origin,         Pair{imageZoom, imageZoom}};
        Iterate<false>(m_maps, m_nMaps, count, pixelOf, PixelFromColor(doc.Settings().m_clrPen));
    });
}
