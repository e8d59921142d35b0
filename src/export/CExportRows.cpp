#include "CExportRows.h"

#include "render/CAttractorRenderer.h"
#include "render/CHitMask.h"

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
    // Whole words of the mask, sixteen bytes each, so that a word never needs a bound check.
    m_packedFill.resize(mask.WordsPerRow() * 16);
    m_packed.resize(m_packedFill.size());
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

void CExportRows::FillRow(int y)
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
        std::fill(m_packedFill.begin(), m_packedFill.end(), 0);
        for (std::size_t x = 0; x < m_fill.size(); ++x)
            m_packedFill[x / 4] |= std::uint8_t(m_fill[x] << (6 - 2 * (x % 4)));
    }
    m_nFillRow = y;
}

const std::uint8_t* CExportRows::Indices(int y)
{
    FillRow(y);
    std::memcpy(m_indices.data(), m_fill.data(), m_fill.size());
    const std::uint64_t* words = m_mask.Row(y);
    for (std::size_t w = 0; w < m_mask.WordsPerRow(); ++w)
        for (std::uint64_t bits = words[w]; bits; bits &= bits - 1)
            m_indices[w * 64 + std::size_t(std::countr_zero(bits))] = kPen;
    return m_indices.data();
}

namespace {

// The two packed bytes of eight pixels whose hits are the bits of a mask byte (pixel i at bit
// i): the pen's index, all ones, in the place of each hit pixel, zeros elsewhere.
constexpr auto kPenBytes = [] {
    static_assert(CExportRows::kPen == 3);
    std::array<std::array<std::uint8_t, 2>, 256> table{};
    for (unsigned hits = 0; hits < 256; ++hits)
        for (unsigned i = 0; i < 8; ++i)
            if (hits >> i & 1)
                table[hits][i / 4] |= std::uint8_t(3u << (6 - 2 * (i % 4)));
    return table;
}();

} // namespace

const std::uint8_t* CExportRows::PackedIndices(int y)
{
    FillRow(y);
    std::memcpy(m_packed.data(), m_packedFill.data(), m_packed.size());
    // OR is enough: the pen's index has every bit set.
    const std::uint64_t* words = m_mask.Row(y);
    for (std::size_t w = 0; w < m_mask.WordsPerRow(); ++w)
        for (std::uint64_t bits = words[w], byte = w * 16; bits; bits >>= 8, byte += 2) {
            const std::array<std::uint8_t, 2>& pen = kPenBytes[bits & 0xFF];
            m_packed[byte] |= pen[0];
            m_packed[byte + 1] |= pen[1];
        }
    return m_packed.data();
}
