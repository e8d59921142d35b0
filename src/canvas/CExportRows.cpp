#include "CExportRows.h"

#include "CAttractorRenderer.h"
#include "CHitMask.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

CExportRows::CExportRows(const CHitMask& mask, COLORREF paper, COLORREF background, COLORREF pen,
                         int width, int height, int left, int top)
    : m_mask(mask), m_colours{RGB(0, 0, 0), paper, background, pen}, m_nWidth(width),
      m_nHeight(height), m_nLeft(left), m_nTop(top)
{
    if (!m_fillRow.Create(mask.Width(), 1))
        return;
    m_fill.resize(std::size_t(mask.Width()));
    m_indices.resize(std::size_t(mask.Width()));
}

int CExportRows::Width() const
{
    return m_mask.Width();
}

int CExportRows::Height() const
{
    return m_mask.Height();
}

// The fill changes from row to row only within two rows of the picture's top and bottom and
// of the inner area's top and bottom (its outline is two pixels wide).
bool CExportRows::NearAnEdge(long long y) const
{
    const long long top = m_nTop;
    for (const long long edge : {0LL, (long long)m_mask.Height(), top, top + m_nHeight})
        if (std::llabs(y - edge) <= 3)
            return true;
    return false;
}

const std::uint8_t* CExportRows::Indices(int y)
{
    if (std::llabs(y - m_nFillRow) != 1 || NearAnEdge(y)) {
        CAttractorRenderer::FillExport(m_fillRow, m_colours[kPaper], m_colours[kBackground],
                                       m_nWidth, m_nHeight, m_nLeft, m_nTop, m_mask.Width(),
                                       m_mask.Height(), y);
        const std::uint32_t* pixels = m_fillRow.Bits();
        const std::uint32_t outline = PixelFromColor(m_colours[kOutline]);
        const std::uint32_t paper = PixelFromColor(m_colours[kPaper]);
        for (std::size_t x = 0; x < m_fill.size(); ++x)
            m_fill[x] = pixels[x] == outline ? kOutline : pixels[x] == paper ? kPaper : kBackground;
    }
    m_nFillRow = y;
    std::memcpy(m_indices.data(), m_fill.data(), m_fill.size());
    const std::uint64_t* words = m_mask.Row(y);
    for (std::size_t w = 0; w < m_mask.WordsPerRow(); ++w)
        for (std::uint64_t bits = words[w]; bits; bits &= bits - 1)
            m_indices[w * 64 + std::size_t(std::countr_zero(bits))] = kPen;
    return m_indices.data();
}
