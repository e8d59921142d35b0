#pragma once

#include <climits>

// The canvas shows world point (x, y) at pixel (700 + 600 x / z, 650 - 600 y / z), z being
// the canvas zoom. The mapping is fixed in pixels and does not follow the window's size.
// An exported picture of inner area (left, top, width, height) shows it at
// (left + width / 2 + 600 x p / z, top + height - 600 y p / z), p being the image zoom.
// Every user rounds as its pixels have always been rounded: the page frames truncate the whole
// sum, the renderer's canvas points truncate the offset before adding it, the export truncates
// the whole sum, and mouse editing maps pixels back to exact doubles.
namespace CanvasMapping {

constexpr int kOriginPixelX = 700;
constexpr int kOriginPixelY = 650;
constexpr double kOriginX = kOriginPixelX;
constexpr double kOriginY = kOriginPixelY;
constexpr double kUnit = 600.0;

// Truncation toward zero that saturates instead of overflowing: a value beyond the int range
// (a huge coefficient, a zoom of 0) or not a number lands far outside every surface.
inline int TruncToInt(double value)
{
    if (!(value > double(INT_MIN)))
        return INT_MIN; // also NaN
    if (!(value < double(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}

// Forward, whole sum truncated: the pixel of a world offset already multiplied by kUnit.
inline int PixelX(double unitsX, double zoom)
{
    return TruncToInt(unitsX / zoom + kOriginX);
}
inline int PixelY(double unitsY, double zoom)
{
    return TruncToInt(kOriginY - unitsY / zoom);
}

// Inverse, exact: the world position of a canvas pixel.
inline double WorldX(int pixelX, double zoom)
{
    return (pixelX - kOriginPixelX) / kUnit * zoom;
}
inline double WorldY(int pixelY, double zoom)
{
    return (kOriginPixelY - pixelY) / kUnit * zoom;
}

// Where the export puts the world origin: the middle of the inner area's bottom edge.
inline double ExportOriginX(int left, int width)
{
    return double(left) + double(width / 2);
}
inline double ExportOriginY(int top, int height)
{
    return double(top) + double(height);
}

} // namespace CanvasMapping
