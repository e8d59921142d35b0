#include "CAttractorRenderer.h"

#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "platform/CDrawSurface.h"
#include "platform/Random.h"

#include <algorithm>
#include <climits>

namespace {

// Offsets beyond this many pixels are off every surface; the bound keeps the int conversion
// defined and also rejects NaN.
constexpr double kMaxOffset = 1.0e9;

void FillWithOutline(CDrawSurface& surface, int width, int height, COLORREF fill)
{
    const CBrush previousBrush = surface.SelectBrush(CBrush{fill});
    const CPen previousPen = surface.SelectPen(CPen{});
    surface.Rectangle(0, 0, width, height);
    surface.SelectPen(previousPen);
    surface.SelectBrush(previousBrush);
}

// Runs the chaos game for `count` points; `place` maps an orbit point to a pixel index or -1,
// `color` gives the pixel value of the next point (and may draw from the generator).
template <typename Place, typename Color>
void Iterate(const double (&maps)[CAttractorRenderer::kMaxMaps][6], int mapCount, long long count,
             Place place, Color color)
{
    double x = 0, y = 0;
    for (int i = 0; i < CAttractorRenderer::kWarmUpSteps; ++i) {
        const double* m = maps[Random::Next() % mapCount];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
    }
    for (long long i = 0; i < count; ++i) {
        const double* m = maps[Random::Next() % mapCount];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
        const std::uint32_t pixel = color();
        place(x, y, pixel);
    }
}

} // namespace

void CAttractorRenderer::CollectMaps(const CCopyPage* head)
{
    m_nMaps = 0;
    for (const CCopyPage* page = head; page && m_nMaps < kMaxMaps; page = page->m_pNext) {
        double* m = m_maps[m_nMaps++];
        m[0] = page->m_a;
        m[1] = page->m_b;
        m[2] = page->m_c;
        m[3] = page->m_d;
        m[4] = page->m_e;
        m[5] = page->m_f;
    }
}

namespace {

// The canvas mapping truncates the offset before adding it to the origin (700, 650).
struct CanvasPlacer
{
    std::uint32_t* bits;
    int width;
    int height;
    double zoom;
    void operator()(double x, double y, std::uint32_t pixel) const
    {
        const double ox = 600.0 * x / zoom;
        const double oy = 600.0 * y / zoom;
        if (!(ox > -kMaxOffset && ox < kMaxOffset && oy > -kMaxOffset && oy < kMaxOffset))
            return;
        const int px = 700 + static_cast<int>(ox);
        const int py = 650 - static_cast<int>(oy);
        if (static_cast<unsigned>(px) < static_cast<unsigned>(width) &&
            static_cast<unsigned>(py) < static_cast<unsigned>(height))
            bits[static_cast<long long>(py) * width + px] = pixel;
    }
};

} // namespace

void CAttractorRenderer::RenderPreview(CDrawSurface& layer, const CTamselDoc& doc)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, RGB(255, 255, 255));
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2 || layer.IsNull())
        return;
    const CanvasPlacer place{layer.Bits(), layer.Width(), layer.Height(), g_fCanvasZoom};
    Iterate(m_maps, m_nMaps, kPreviewPoints, place, [] {
        const int r1 = Random::Next(), r2 = Random::Next(), r3 = Random::Next();
        return PixelFromColor(RGB(60 + r1 % 10, 205 + r2 % 10, 30 + r3 % 10));
    });
}

void CAttractorRenderer::RenderEffect(CDrawSurface& layer, const CTamselDoc& doc, bool showEffect)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, doc.m_clrBackground);
    if (!showEffect)
        return;
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2 || layer.IsNull())
        return;
    const CanvasPlacer place{layer.Bits(), layer.Width(), layer.Height(), g_fCanvasZoom};
    const std::uint32_t pen = PixelFromColor(doc.m_clrPen);
    Iterate(m_maps, m_nMaps, kEffectPoints, place, [pen] { return pen; });
}

void CAttractorRenderer::RenderExport(CDrawSurface& surface, const CTamselDoc& doc, bool showEffect,
                                      int width, int height, int left, int top, int totalWidth,
                                      int totalHeight)
{
    FillWithOutline(surface, totalWidth, totalHeight, doc.m_clrPaper);
    const CBrush previousBrush = surface.SelectBrush(CBrush{doc.m_clrBackground});
    const CPen previousPen = surface.SelectPen(CPen{PenStyle::Solid, 2, doc.m_clrBackground});
    surface.Rectangle(left, top, int(std::min<long long>(INT_MAX, (long long)left + width)),
                      int(std::min<long long>(INT_MAX, (long long)top + height)));
    surface.SelectPen(previousPen);
    surface.SelectBrush(previousBrush);
    if (!showEffect)
        return;
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
        return;
    if (g_fPointDensity <= 1.0f)
        g_fPointDensity = 1.0f;
    const float points = float(static_cast<long long>(width) * height) * g_fPointDensity;
    if (!(points > 0) || surface.IsNull())
        return;
    const long long count = points >= 9.0e18f ? LLONG_MAX : static_cast<long long>(points);

    std::uint32_t* bits = surface.Bits();
    const int surfaceWidth = surface.Width(), surfaceHeight = surface.Height();
    const double originX = double(left) + double(width / 2);
    const double originY = double(top) + double(height);
    const double imageZoom = g_fImageZoom, canvasZoom = g_fCanvasZoom;
    const std::uint32_t pen = PixelFromColor(doc.m_clrPen);
    // The export mapping truncates the whole sum: ((600 X) p) / z added to the origin.
    const auto place = [=](double x, double y, std::uint32_t pixel) {
        const double fx = originX + 600.0 * x * imageZoom / canvasZoom;
        const double fy = originY - 600.0 * y * imageZoom / canvasZoom;
        if (!(fx > -kMaxOffset && fx < kMaxOffset && fy > -kMaxOffset && fy < kMaxOffset))
            return;
        const int px = static_cast<int>(fx), py = static_cast<int>(fy);
        if (static_cast<unsigned>(px) < static_cast<unsigned>(surfaceWidth) &&
            static_cast<unsigned>(py) < static_cast<unsigned>(surfaceHeight))
            bits[static_cast<long long>(py) * surfaceWidth + px] = pixel;
    };
    Iterate(m_maps, m_nMaps, count, place, [pen] { return pen; });
}
