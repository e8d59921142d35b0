#pragma once

#include "CZeroPages.h"

#include <cstddef>
#include <cstdint>

// The samples of a coloured picture, one 64-bit word each: the number of points that landed on
// it in the low 32 bits and the sum of their colour coordinates (0..kColourMax each) in the
// high 32 bits, so that one addition of Hit() counts a point. Integer sums do not depend on the
// order of the points; a sum beyond 32 bits (a sample hit more than 2^32 / 255 times) wraps,
// as the same whatever that order.
class CColourSamples
{
public:
    static constexpr std::uint32_t kColourMax = 255;

    static constexpr std::uint64_t Hit(std::uint32_t colour)
    {
        return std::uint64_t(colour) << 32 | 1;
    }
    static constexpr std::uint32_t Count(std::uint64_t sample) { return std::uint32_t(sample); }
    static constexpr std::uint32_t ColourSum(std::uint64_t sample)
    {
        return std::uint32_t(sample >> 32);
    }
    // The bytes of samples of this size.
    static std::uint64_t BytesFor(long long width, long long height);

    // Width x height samples without hits; false (and none) when the memory is not there.
    bool Create(int width, int height);
    void Release();

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::uint64_t* Samples() { return static_cast<std::uint64_t*>(m_pages.Data()); }
    const std::uint64_t* Row(int y) const
    {
        return static_cast<const std::uint64_t*>(m_pages.Data()) + std::size_t(y) * m_nWidth;
    }

private:
    CZeroPages m_pages;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
