#pragma once

#include <cstdint>

// Chooses a map from a generator value: r % count for r in 0..32767 and count in 2..16 (the
// maps a picture is drawn from, CIfsInfo::kMinDrawnMaps to kMaxDrawnMaps), by a
// multiply with the reciprocal 2^32 / count rounded up instead of a slow hardware division.
// Exact: the rounding adds less than r / 2^32 < 2^-17 to r / count, whose fraction is at most
// 1 - 1/count, so the quotient never reaches the next whole number.
class CMapChooser
{
public:
    constexpr explicit CMapChooser(int count)
        : m_nReciprocal((std::uint64_t(1) << 32) / std::uint32_t(count) + 1),
          m_nCount(std::uint32_t(count))
    {
    }

    constexpr std::uint32_t operator()(std::uint32_t r) const
    {
        return r - std::uint32_t((r * m_nReciprocal) >> 32) * m_nCount;
    }

private:
    std::uint64_t m_nReciprocal;
    std::uint32_t m_nCount;
};
