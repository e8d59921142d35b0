#pragma once

#include "base/CDrawSurface.h"
#include "base/Colour.h"

#include <array>
#include <cstdint>
#include <vector>

class CHitMask;

// The rows of an exported picture as palette indices, one byte per pixel, made from the hit
// mask and the fill: a hit pixel is the pen, any other the colour the fill gives it there. Only
// the rows around the edges of the outline and of the inner area differ from their neighbours,
// so the fill of a row is drawn anew only there.
class CExportRows
{
public:
    enum Index : std::uint8_t
    {
        kOutline,
        kPaper,
        kBackground,
        kPen,
        kColours
    };

    // The inner area (width, height, left, top) as the renderer takes it; the picture is the
    // mask's size.
    CExportRows(const CHitMask& mask, COLORREF paper, COLORREF background, COLORREF pen, int width,
                int height, int left, int top);

    // False when the buffers of one row could not be allocated.
    bool IsValid() const { return !m_fillRow.IsNull(); }
    // The colour of each index.
    const std::array<COLORREF, kColours>& Colours() const { return m_colours; }
    int Width() const;
    int Height() const;
    // The indices of row y, valid until the next call.
    const std::uint8_t* Indices(int y);
    // The indices of row y four to a byte, the first in the high bits, the last byte padded
    // with zeros (as PNG keeps them at two bits per pixel); valid until the next call.
    const std::uint8_t* PackedIndices(int y);

private:
    bool NearAnEdge(long long y) const;
    // Makes the fill that of row y.
    void FillRow(int y);

    const CHitMask& m_mask;
    std::array<COLORREF, kColours> m_colours;
    int m_nWidth, m_nHeight, m_nLeft, m_nTop;
    CDrawSurface m_fillRow;
    std::vector<std::uint8_t> m_fill;
    std::vector<std::uint8_t> m_indices;
    std::vector<std::uint8_t> m_packedFill;
    std::vector<std::uint8_t> m_packed;
    long long m_nFillRow = -2;
};
