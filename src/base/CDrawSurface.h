#pragma once

#include "Colour.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;

enum class PenStyle
{
    Solid,
    Dash, // 18 pixels on, 6 off, continued from one line to the next until the next MoveTo
};

struct CPen
{
    PenStyle style = PenStyle::Solid;
    int width = 1; // 1 or 2
    COLORREF color = RGB(0, 0, 0);
};

struct CBrush
{
    COLORREF color = RGB(255, 255, 255);
};

// An off-screen raster of 32-bit pixels with pixel-exact drawing rules:
// - a rectangle (l, t, r, b) covers l <= x < r, t <= y < b, filled with the brush, its
//   outermost ring drawn with the pen (a two-pixel pen adds the ring just outside);
// - an ellipse is inscribed in its rectangle, filled with the brush, outlined with the pen;
// - a line covers its start and every pixel up to its end, the end excluded;
// - anything outside the surface is clipped away, so no coordinate is ever out of bounds.
// Pixels are laid out as QImage::Format_RGB32, so a QImage can wrap them without a copy.
class CDrawSurface
{
public:
    // QImage addresses rows with an int byte stride: a row holds at most this many bytes.
    static constexpr long long kMaxRowBytes = 2147483647;

    CDrawSurface() = default;
    CDrawSurface(const CDrawSurface&) = delete;
    CDrawSurface& operator=(const CDrawSurface&) = delete;
    CDrawSurface(CDrawSurface&&) noexcept = default;
    CDrawSurface& operator=(CDrawSurface&&) noexcept = default;

    // Allocates a white surface of width x height pixels, resets pen and brush to a black
    // one-pixel pen and a white brush. Fails (leaving the surface empty) when a side is not
    // positive or the memory cannot be had.
    bool Create(int width, int height);
    void Release();
    bool IsNull() const { return !m_pBits; }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::uint32_t* Bits() { return m_pBits.get(); }
    const std::uint32_t* Bits() const { return m_pBits.get(); }

    CPen SelectPen(const CPen& pen);
    CBrush SelectBrush(const CBrush& brush);
    const CBrush& Brush() const { return m_brush; }

    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const; // 0xFFFFFFFF outside the surface
    // Black text in the application's default font, transparent background, (x, y) the
    // top-left corner of the text. Needs a QGuiApplication; without one nothing is drawn.
    void TextOut(int x, int y, const QString& text);

    // Block transfers at (0, 0) over the area both surfaces cover.
    void CopyFrom(const CDrawSurface& source);
    void AndFrom(const CDrawSurface& source);
    // first AND second AND third AND fourth, pixel by pixel, in one pass over the memory: the
    // pixels of CopyFrom(first) followed by AndFrom(second), AndFrom(third), AndFrom(fourth).
    void CopyAndFrom(const CDrawSurface& first, const CDrawSurface& second,
                     const CDrawSurface& third, const CDrawSurface& fourth);

    // The pixels of `source` within `area` (clipped to both surfaces), counted as drawn.
    void CopyFrom(const CDrawSurface& source, const QRect& area);
    // first AND second AND third in the same pass (a AND a is a).
    void CopyAndFrom(const CDrawSurface& first, const CDrawSurface& second,
                     const CDrawSurface& third)
    {
        CopyAndFrom(first, second, third, third);
    }

    // A value no drawing operation writes (every colour has its top byte set): a surface filled
    // with it is transparent, and drawing on it leaves exactly the drawn pixels opaque.
    static constexpr std::uint32_t kTransparent = 0;
    // Fills the whole surface with kTransparent and resets the drawn area.
    void MakeTransparent();
    // Copies the opaque pixels of `source` within `area` over this surface's, counted as drawn.
    void OverlayFrom(const CDrawSurface& source, const QRect& area);

    // The smallest rectangle holding every pixel drawn since the surface was created or the
    // area was last reset, by Rectangle, Ellipse, LineTo, SetPixel and TextOut (not by writes
    // through Bits()): a caller that redraws a layer clears only that part.
    QRect DrawnArea() const;
    void ResetDrawnArea();
    // Widens the drawn area by `area` (clipped to the surface): a caller that reset it to learn
    // what one drawing covers gives the earlier bound back.
    void ExtendDrawnArea(const QRect& area);

    // A vector target: while one is set, Rectangle, Ellipse, LineTo, SetPixel and TextOut also
    // draw on `painter`, in the same pixel coordinates with the same pens and brushes, as sharp
    // lines: a line between the edges of its first and last pixel through their centres, a
    // rectangle or an ellipse on the same bounds with its outline on its outermost pixels, the
    // dashes on the same pixels, text at the same place in the same font. With `whiteIsClear`
    // white pens and brushes draw nothing there: the surface is a layer ANDed over others, on
    // which white is neutral. Without a target (nullptr) the surface draws only pixels.
    void SetVectorTarget(QPainter* painter, bool whiteIsClear = false);
    QPainter* VectorTarget() const { return m_pVector; }

    // Views of the pixels without a copy; valid while the surface is neither released nor
    // recreated.
    QImage Image() const;
    QImage WritableImage();

private:
    void FillClipped(long long left, long long top, long long right, long long bottom,
                     std::uint32_t pixel);
    void PutPixel(long long x, long long y, std::uint32_t pixel);
    // Widens the drawn area by left <= x < right, top <= y < bottom, all inside the surface.
    void Touch(long long left, long long top, long long right, long long bottom);
    // `area` clipped to both surfaces, marked as drawn on this one.
    QRect CommonArea(const CDrawSurface& source, const QRect& area);
    // The primitives on the vector target, from their pixel coordinates.
    void VectorRectangle(int left, int top, int right, int bottom);
    void VectorEllipse(int left, int top, int right, int bottom);
    void VectorLine(long long x0, long long y0, long long x1, long long y1, long long steps,
                    bool xMajor);
    void VectorText(int x, int y, const QString& text);
    // Whether `color` draws on the vector target (white does not with m_bWhiteIsClear).
    bool VectorDraws(COLORREF color) const;

    std::unique_ptr<std::uint32_t[]> m_pBits;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CPen m_pen;
    CBrush m_brush;
    int m_nPenX = 0;
    int m_nPenY = 0;
    int m_nDashPhase = 0;
    // The drawn area; empty while left >= right.
    int m_nDrawnLeft = 0;
    int m_nDrawnTop = 0;
    int m_nDrawnRight = 0;
    int m_nDrawnBottom = 0;
    QPainter* m_pVector = nullptr;
    bool m_bWhiteIsClear = false;
};
