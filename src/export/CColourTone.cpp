#include "CColourTone.h"

#include "CColourExport.h"
#include "render/CColourSamples.h"

#include <algorithm>
#include <new>

CColourTone::CColourTone(const CColourOptions& options)
    : m_palette(options.Colours()), m_fGamma(options.gamma)
{
    try {
        m_brightness.reserve(kTabled);
    } catch (const std::bad_alloc&) {
        m_bValid = false;
    }
}

void CColourTone::SetMaxCount(std::uint32_t maxCount)
{
    const std::size_t tabled = std::min<std::size_t>(std::size_t(maxCount) + 1, kTabled);
    if (maxCount == m_nMaxCount && m_brightness.size() == tabled)
        return;
    m_nMaxCount = maxCount;
    m_brightness.resize(tabled);
    for (std::size_t n = 0; n < m_brightness.size(); ++n)
        m_brightness[n] = CColourExport::Brightness(std::uint32_t(n), maxCount, m_fGamma);
}

double CColourTone::Lit(std::uint64_t sample, COLORREF& colour) const
{
    const std::uint32_t count = CColourSamples::Count(sample);
    if (count == 0)
        return 0;
    const double brightness = count < m_brightness.size()
                                  ? m_brightness[count]
                                  : CColourExport::Brightness(count, m_nMaxCount, m_fGamma);
    // The mean colour coordinate, rounded to the nearest.
    const std::uint64_t mean =
        (std::uint64_t(CColourSamples::ColourSum(sample)) + count / 2) / count;
    colour = m_palette[std::min<std::size_t>(mean, CColourOptions::kPaletteSize - 1)];
    return brightness;
}

COLORREF CColourTone::Over(COLORREF base, std::uint64_t sample) const
{
    if (CColourSamples::Count(sample) == 0)
        return base;
    COLORREF colour = 0;
    const double brightness = Lit(sample, colour);
    return CColourExport::Blend(base, colour, brightness);
}
