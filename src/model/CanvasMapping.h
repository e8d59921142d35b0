#pragma once

#include <climits>

// The canvas shows world point (x, y) at pixel (700 + 600 x / z, 650 - 600 y / z), z being
// the canvas zoom. The mapping is fixed in pixels and does not follow the window's size.
namespace CanvasMapping {

constexpr double kOriginX = 700.0;
constexpr double kOriginY = 650.0;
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

} // namespace CanvasMapping
