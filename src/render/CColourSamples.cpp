#include "CColourSamples.h"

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
