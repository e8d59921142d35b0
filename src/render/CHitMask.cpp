#include "CHitMask.h"

std::uint64_t CHitMask::BytesFor(long long width, long long height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return (std::uint64_t(width) + 63) / 64 * 8 * std::uint64_t(height);
}

bool CHitMask::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t wordsPerRow = (std::size_t(width) + 63) / 64;
    if (std::size_t(height) > SIZE_MAX / 8 / wordsPerRow)
        return false;
    if (!m_pages.Allocate(wordsPerRow * std::size_t(height) * 8, CZeroPages::Pages::Large))
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_nWordsPerRow = wordsPerRow;
    return true;
}

void CHitMask::Release()
{
    m_pages.Release();
    m_nWidth = m_nHeight = 0;
    m_nWordsPerRow = 0;
}
