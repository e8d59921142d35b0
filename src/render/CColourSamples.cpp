#include "CColourSamples.h"

#include <algorithm>

std::uint64_t CColourSamples::BytesFor(long long width, long long height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return std::uint64_t(width) * std::uint64_t(height) * 8;
}

bool CColourSamples::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0 || std::size_t(height) > SIZE_MAX / 8 / std::size_t(width))
        return false;
    if (!m_pages.Allocate(std::size_t(width) * std::size_t(height) * 8))
        return false;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void CColourSamples::Release()
{
    m_pages.Release();
    m_nWidth = m_nHeight = 0;
}

std::uint32_t CColourSamples::AddFrom(const CColourSamples& other, int first, int last)
{
    std::uint64_t* samples = Samples() + std::size_t(first) * m_nWidth;
    const std::uint64_t* source = other.Row(first);
    const std::size_t count = std::size_t(last - first) * m_nWidth;
    std::uint32_t maxCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] += source[i];
        maxCount = std::max(maxCount, Count(samples[i]));
    }
    return maxCount;
}

std::uint32_t CColourSamples::MaxCount(int first, int last) const
{
    const std::uint64_t* samples = Row(first);
    const std::size_t count = std::size_t(last - first) * m_nWidth;
    std::uint32_t maxCount = 0;
    for (std::size_t i = 0; i < count; ++i)
        maxCount = std::max(maxCount, Count(samples[i]));
    return maxCount;
}
