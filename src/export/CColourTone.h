#pragma once

#include "CColourOptions.h"
#include "base/Colour.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The tone map of a coloured picture: a sample's hits shown as its mean colour in the palette,
// as bright as the logarithm of its count against the most hit sample's, laid over the colour
// beneath it. The exported picture and the canvas's coloured preview make their pixels by it.
class CColourTone
{
public:
    explicit CColourTone(const CColourOptions& options);

    // False when the memory of its table could not be had.
    bool IsValid() const { return m_bValid; }
    // The tone map for samples of which the most hit has `maxCount` hits.
    void SetMaxCount(std::uint32_t maxCount);
    std::uint32_t MaxCount() const { return m_nMaxCount; }
    // The colour of a pixel of one sample, `sample`, over `base`: base itself without hits.
    COLORREF Over(COLORREF base, std::uint64_t sample) const;
    // The brightness of one sample, 0 without hits, and when it has hits its mean colour in the
    // palette, what Over() lays over the base.
    double Lit(std::uint64_t sample, COLORREF& colour) const;

private:
    // Counts below this have their brightness looked up.
    static constexpr std::size_t kTabled = 1 << 16;

    const CColourOptions::Palette m_palette;
    const double m_fGamma;
    std::uint32_t m_nMaxCount = 0;
    std::vector<double> m_brightness;
    bool m_bValid = true;
};
