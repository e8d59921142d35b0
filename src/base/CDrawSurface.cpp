#include "CDrawSurface.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
constexpr int kDashOn = 18;
constexpr int kDashPeriod = 24;

// Whole groups of four pixels, which the compiler turns into single vector operations, then
// the rest of the row.
void AndRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int count)
{
    int x = 0;
    for (; x + 4 <= count; x += 4)
        for (int k = 0; k < 4; ++k)
            out[x + k] &= in[x + k];
    for (; x < count; ++x)
        out[x] &= in[x];
}
} // namespace

bool CDrawSurface::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0)
        return false;
    const auto count =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (static_cast<long long>(width) * 4 > kMaxRowBytes)
        return false;
    std::uint32_t* bits = new (std::nothrow) std::uint32_t[count];
    if (!bits)
        return false;
    m_pBits.reset(bits);
    m_nWidth = width;
    m_nHeight = height;
    std::fill_n(bits, count, 0xFFFFFFFFu);
    m_pen = CPen{};
    m_brush = CBrush{};
    m_nPenX = m_nPenY = m_nDashPhase = 0;
    return true;
}

void CDrawSurface::Release()
{
    m_pBits.reset();
    m_nWidth = m_nHeight = 0;
    ResetDrawnArea();
}

CPen CDrawSurface::SelectPen(const CPen& pen)
{
    CPen previous = m_pen;
    m_pen = pen;
    return previous;
}

CBrush CDrawSurface::SelectBrush(const CBrush& brush)
{
    CBrush previous = m_brush;
    m_brush = brush;
    return previous;
}

void CDrawSurface::FillClipped(long long left, long long top, long long right, long long bottom,
                               std::uint32_t pixel)
{
    left = std::max(left, 0LL);
    top = std::max(top, 0LL);
    right = std::min(right, static_cast<long long>(m_nWidth));
    bottom = std::min(bottom, static_cast<long long>(m_nHeight));
    if (left >= right || top >= bottom)
        return;
    Touch(left, top, right, bottom);
    for (long long y = top; y < bottom; ++y)
        std::fill(m_pBits.get() + y * m_nWidth + left, m_pBits.get() + y * m_nWidth + right, pixel);
}

void CDrawSurface::PutPixel(long long x, long long y, std::uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight) {
        m_pBits[y * m_nWidth + x] = pixel;
        Touch(x, y, x + 1, y + 1);
    }
}

void CDrawSurface::Touch(long long left, long long top, long long right, long long bottom)
{
    if (m_nDrawnLeft >= m_nDrawnRight) {
        m_nDrawnLeft = int(left);
        m_nDrawnTop = int(top);
        m_nDrawnRight = int(right);
        m_nDrawnBottom = int(bottom);
        return;
    }
    m_nDrawnLeft = std::min(m_nDrawnLeft, int(left));
    m_nDrawnTop = std::min(m_nDrawnTop, int(top));
    m_nDrawnRight = std::max(m_nDrawnRight, int(right));
    m_nDrawnBottom = std::max(m_nDrawnBottom, int(bottom));
}

QRect CDrawSurface::DrawnArea() const
{
    if (m_nDrawnLeft >= m_nDrawnRight)
        return {};
    return QRect(QPoint(m_nDrawnLeft, m_nDrawnTop), QPoint(m_nDrawnRight - 1, m_nDrawnBottom - 1));
}

void CDrawSurface::ExtendDrawnArea(const QRect& area)
{
    const QRect clipped = area & QRect(0, 0, m_nWidth, m_nHeight);
    if (!clipped.isEmpty())
        Touch(clipped.left(), clipped.top(), clipped.right() + 1, clipped.bottom() + 1);
}

void CDrawSurface::ResetDrawnArea()
{
    m_nDrawnLeft = m_nDrawnTop = m_nDrawnRight = m_nDrawnBottom = 0;
}

void CDrawSurface::Rectangle(int left, int top, int right, int bottom)
{
    if (IsNull() || right <= left || bottom <= top)
        return;
    if (m_pVector)
        VectorRectangle(left, top, right, bottom);
    FillClipped(left, top, right, bottom, PixelFromColor(m_brush.color));
    const std::uint32_t pen = PixelFromColor(m_pen.color);
    const int width = std::clamp(m_pen.width, 1, 2);
    // A pen of width w is centred on the outermost ring: offsets -(w/2) .. (w-1)/2 inwards.
    for (int k = -(width / 2); k <= (width - 1) / 2; ++k) {
        const long long l = static_cast<long long>(left) + k, t = static_cast<long long>(top) + k;
        const long long r = static_cast<long long>(right) - k,
                        b = static_cast<long long>(bottom) - k;
        if (r <= l || b <= t)
            continue;
        FillClipped(l, t, r, t + 1, pen);
        FillClipped(l, b - 1, r, b, pen);
        FillClipped(l, t, l + 1, b, pen);
        FillClipped(r - 1, t, r, b, pen);
    }
}

void CDrawSurface::Ellipse(int left, int top, int right, int bottom)
{
    if (IsNull() || right <= left || bottom <= top)
        return;
    if (m_pVector)
        VectorEllipse(left, top, right, bottom);
    const double cx = (static_cast<double>(left) + right) / 2.0;
    const double cy = (static_cast<double>(top) + bottom) / 2.0;
    const double rx = (static_cast<double>(right) - left) / 2.0;
    const double ry = (static_cast<double>(bottom) - top) / 2.0;
    const auto inside = [&](long long x, long long y) {
        if (x < left || x >= right || y < top || y >= bottom)
            return false;
        const double u = (static_cast<double>(x) + 0.5 - cx) / rx;
        const double v = (static_cast<double>(y) + 0.5 - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    const long long x0 = std::max<long long>(left, 0), x1 = std::min<long long>(right, m_nWidth);
    const long long y0 = std::max<long long>(top, 0), y1 = std::min<long long>(bottom, m_nHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    Touch(x0, y0, x1, y1);
    const std::uint32_t fill = PixelFromColor(m_brush.color);
    const std::uint32_t pen = PixelFromColor(m_pen.color);
    for (long long y = y0; y < y1; ++y)
        for (long long x = x0; x < x1; ++x) {
            if (!inside(x, y))
                continue;
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            m_pBits[y * m_nWidth + x] = edge ? pen : fill;
        }
}

void CDrawSurface::MoveTo(int x, int y)
{
    m_nPenX = x;
    m_nPenY = y;
    m_nDashPhase = 0;
}

void CDrawSurface::LineTo(int x, int y)
{
    const long long x0 = m_nPenX, y0 = m_nPenY;
    const long long dx = static_cast<long long>(x) - x0, dy = static_cast<long long>(y) - y0;
    m_nPenX = x;
    m_nPenY = y;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const long long steps = std::max(adx, ady);
    if (IsNull() || steps == 0)
        return;
    const bool xMajor = adx >= ady;
    if (m_pVector)
        VectorLine(x0, y0, x, y, steps, xMajor);
    const long long major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const long long majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long majorLimit = xMajor ? m_nWidth : m_nHeight;
    const long long minorDelta = xMajor ? ady : adx;

    // Step i covers major0 + i * majorStep; only steps whose major coordinate lies on the
    // surface are visited, so a line of any length costs at most one pass over the surface.
    long long first = 0, last = steps - 1;
    if (majorStep > 0) {
        first = std::max(first, -major0);
        last = std::min(last, majorLimit - 1 - major0);
    } else {
        first = std::max(first, major0 - (majorLimit - 1));
        last = std::min(last, major0);
    }
    const std::uint32_t pixel = PixelFromColor(m_pen.color);
    const bool dashed = m_pen.style == PenStyle::Dash;
    const bool wide = m_pen.width >= 2;
    for (long long i = first; i <= last; ++i) {
        if (dashed && (m_nDashPhase + i) % kDashPeriod >= kDashOn)
            continue;
        // Minor coordinate rounded to nearest, ties away from the start, in exact integers.
        // 128-bit products: a clipped line may span the whole int range on both axes.
        const long long minor =
            minor0 + minorStep * static_cast<long long>((__int128(2) * i * minorDelta + steps) /
                                                        (__int128(2) * steps));
        const long long major = major0 + i * majorStep;
        const long long px = xMajor ? major : minor, py = xMajor ? minor : major;
        PutPixel(px, py, pixel);
        if (wide)
            PutPixel(xMajor ? px : px + 1, xMajor ? py + 1 : py, pixel);
    }
    m_nDashPhase = static_cast<int>((m_nDashPhase + steps) % kDashPeriod);
}

void CDrawSurface::SetPixel(int x, int y, COLORREF color)
{
    if (IsNull())
        return;
    if (m_pVector && VectorDraws(color))
        m_pVector->fillRect(QRectF(x, y, 1, 1),
                            QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    PutPixel(x, y, PixelFromColor(color));
}

COLORREF CDrawSurface::GetPixel(int x, int y) const
{
    if (IsNull() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0xFFFFFFFFu;
    return ColorFromPixel(m_pBits[static_cast<long long>(y) * m_nWidth + x]);
}

void CDrawSurface::TextOut(int x, int y, const QString& text)
{
    if (IsNull() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (m_pVector)
        VectorText(x, y, text);
    QImage image = WritableImage();
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    const QPoint origin(x, y + metrics.ascent());
    painter.drawText(origin, text);
    // Antialiased glyphs may reach a pixel beyond their bounding box.
    const QRect area = metrics.boundingRect(text).translated(origin).adjusted(-2, -2, 2, 2) &
                       QRect(0, 0, m_nWidth, m_nHeight);
    if (!area.isEmpty())
        Touch(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
}

void CDrawSurface::CopyFrom(const CDrawSurface& source)
{
    const int w = std::min(m_nWidth, source.m_nWidth), h = std::min(m_nHeight, source.m_nHeight);
    for (int y = 0; y < h; ++y)
        std::copy_n(source.m_pBits.get() + static_cast<long long>(y) * source.m_nWidth, w,
                    m_pBits.get() + static_cast<long long>(y) * m_nWidth);
}

void CDrawSurface::AndFrom(const CDrawSurface& source)
{
    const int w = std::min(m_nWidth, source.m_nWidth), h = std::min(m_nHeight, source.m_nHeight);
    for (int y = 0; y < h; ++y) {
        AndRow(m_pBits.get() + static_cast<long long>(y) * m_nWidth,
               source.m_pBits.get() + static_cast<long long>(y) * source.m_nWidth, w);
    }
}

QRect CDrawSurface::CommonArea(const CDrawSurface& source, const QRect& area)
{
    const QRect common = area & QRect(0, 0, std::min(m_nWidth, source.m_nWidth),
                                      std::min(m_nHeight, source.m_nHeight));
    ExtendDrawnArea(common);
    return common;
}

void CDrawSurface::CopyFrom(const CDrawSurface& source, const QRect& area)
{
    const QRect common = CommonArea(source, area);
    if (common.isEmpty())
        return;
    for (int y = common.top(); y <= common.bottom(); ++y)
        std::copy_n(
            source.m_pBits.get() + static_cast<long long>(y) * source.m_nWidth + common.left(),
            common.width(), m_pBits.get() + static_cast<long long>(y) * m_nWidth + common.left());
}

void CDrawSurface::MakeTransparent()
{
    std::fill_n(m_pBits.get(), static_cast<long long>(m_nWidth) * m_nHeight, kTransparent);
    ResetDrawnArea();
}

void CDrawSurface::OverlayFrom(const CDrawSurface& source, const QRect& area)
{
    const QRect common = CommonArea(source, area);
    if (common.isEmpty())
        return;
    for (int y = common.top(); y <= common.bottom(); ++y) {
        const std::uint32_t* __restrict in =
            source.m_pBits.get() + static_cast<long long>(y) * source.m_nWidth + common.left();
        std::uint32_t* __restrict out =
            m_pBits.get() + static_cast<long long>(y) * m_nWidth + common.left();
        // A select rather than a branch, so that the compiler vectorises the row.
        for (int x = 0; x < common.width(); ++x)
            out[x] = in[x] != kTransparent ? in[x] : out[x];
    }
}

QImage CDrawSurface::Image() const
{
    if (IsNull())
        return {};
    return QImage(reinterpret_cast<const uchar*>(m_pBits.get()), m_nWidth, m_nHeight,
                  static_cast<qsizetype>(m_nWidth) * 4, QImage::Format_RGB32);
}

QImage CDrawSurface::WritableImage()
{
    if (IsNull())
        return {};
    return QImage(reinterpret_cast<uchar*>(m_pBits.get()), m_nWidth, m_nHeight,
                  static_cast<qsizetype>(m_nWidth) * 4, QImage::Format_RGB32);
}

void CDrawSurface::CopyAndFrom(const CDrawSurface& first, const CDrawSurface& second,
                               const CDrawSurface& third, const CDrawSurface& fourth)
{
    const auto sameSize = [this](const CDrawSurface& other) {
        return other.m_nWidth == m_nWidth && other.m_nHeight == m_nHeight;
    };
    if (!sameSize(first) || !sameSize(second) || !sameSize(third) || !sameSize(fourth)) {
        CopyFrom(first);
        AndFrom(second);
        AndFrom(third);
        AndFrom(fourth);
        return;
    }
    const long long count = static_cast<long long>(m_nWidth) * m_nHeight;
    const std::uint32_t* __restrict a = first.m_pBits.get();
    const std::uint32_t* __restrict b = second.m_pBits.get();
    const std::uint32_t* __restrict c = third.m_pBits.get();
    const std::uint32_t* __restrict d = fourth.m_pBits.get();
    std::uint32_t* __restrict out = m_pBits.get();
    // In groups of four like AndRow, so that the compiler vectorises the loop.
    long long i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k)
            out[i + k] = a[i + k] & b[i + k] & c[i + k] & d[i + k];
    for (; i < count; ++i)
        out[i] = a[i] & b[i] & c[i] & d[i];
}

void CDrawSurface::SetVectorTarget(QPainter* painter, bool whiteIsClear)
{
    m_pVector = painter;
    m_bWhiteIsClear = whiteIsClear;
}

bool CDrawSurface::VectorDraws(COLORREF color) const
{
    return !(m_bWhiteIsClear && color == RGB(255, 255, 255));
}

namespace {

QColor VectorColour(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// The part of the surface a vector primitive is kept to, with a margin for the outlines: a
// coordinate far beyond the surface (a saturated page) stays out of the written file.
QRectF VectorBounds(int width, int height)
{
    return QRectF(-2, -2, width + 4.0, height + 4.0);
}

} // namespace

void CDrawSurface::VectorRectangle(int left, int top, int right, int bottom)
{
    const QRectF bounds = VectorBounds(m_nWidth, m_nHeight);
    const QRectF area = QRectF(left, top, double(right) - left, double(bottom) - top) & bounds;
    if (area.isEmpty())
        return;
    if (VectorDraws(m_brush.color))
        m_pVector->fillRect(area, VectorColour(m_brush.color));
    if (!VectorDraws(m_pen.color))
        return;
    // The pen covers the outermost ring of pixels (and the one outside it when two wide): its
    // centre line runs half a pixel inside the bounds, or on them.
    const int width = std::clamp(m_pen.width, 1, 2);
    const double inset = (2 - width) / 2.0;
    m_pVector->setPen(
        QPen(VectorColour(m_pen.color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    m_pVector->setBrush(Qt::NoBrush);
    m_pVector->drawRect(area.adjusted(inset, inset, -inset, -inset));
}

void CDrawSurface::VectorEllipse(int left, int top, int right, int bottom)
{
    const QRectF area(left, top, double(right) - left, double(bottom) - top);
    if (!area.intersects(VectorBounds(m_nWidth, m_nHeight)))
        return;
    // The outline is one pixel wide on the ellipse's outermost pixels, whatever the pen's width.
    m_pVector->setPen(VectorDraws(m_pen.color) ? QPen(VectorColour(m_pen.color), 1)
                                               : QPen(Qt::NoPen));
    m_pVector->setBrush(VectorDraws(m_brush.color) ? QBrush(VectorColour(m_brush.color))
                                                   : QBrush(Qt::NoBrush));
    m_pVector->drawEllipse(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

void CDrawSurface::VectorLine(long long x0, long long y0, long long x1, long long y1,
                              long long steps, bool xMajor)
{
    if (!VectorDraws(m_pen.color))
        return;
    const int width = std::clamp(m_pen.width, 1, 2);
    // Through the pixel centres, from the near edge of the first pixel to the near edge of the
    // end pixel, which the line leaves out; a two-pixel pen adds the pixels below or right.
    const double sx = (double(x1) - double(x0)) / double(steps);
    const double sy = (double(y1) - double(y0)) / double(steps);
    const double wideX = width == 2 && !xMajor ? 0.5 : 0, wideY = width == 2 && xMajor ? 0.5 : 0;
    const double ax = double(x0) + 0.5 - sx / 2 + wideX, ay = double(y0) + 0.5 - sy / 2 + wideY;
    const double dx = sx * double(steps), dy = sy * double(steps);
    // The part of the line within the bounds (Liang and Barsky).
    const QRectF bounds = VectorBounds(m_nWidth, m_nHeight);
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - bounds.left(), bounds.right() - ax, ay - bounds.top(),
                         bounds.bottom() - ay};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 >= t1)
        return;
    QPen pen(VectorColour(m_pen.color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (m_pen.style == PenStyle::Dash) {
        // The pattern in steps of the line, in units of the pen's width as QPen measures it.
        const double unit = std::hypot(sx, sy) / width;
        pen.setDashPattern({kDashOn * unit, (kDashPeriod - kDashOn) * unit});
        pen.setDashOffset((m_nDashPhase + t0 * double(steps)) * unit);
    }
    m_pVector->setPen(pen);
    m_pVector->drawLine(QPointF(ax + t0 * dx, ay + t0 * dy), QPointF(ax + t1 * dx, ay + t1 * dy));
}

void CDrawSurface::VectorText(int x, int y, const QString& text)
{
    // The font and the place of the pixels' text: that of a painter on a picture.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter reference(&probe);
    const QFont font = reference.font();
    reference.end();
    const QFontMetrics metrics(font);
    m_pVector->setFont(font);
    m_pVector->setPen(Qt::black);
    m_pVector->drawText(QPoint(x, y + metrics.ascent()), text);
}
