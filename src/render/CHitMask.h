#pragma once

#include "CZeroPages.h"

#include <cstddef>
#include <cstdint>

// One bit per pixel of a picture: set where a point of the attractor landed. Rows are whole
// 64-bit words, bit x % 64 of word x / 64 standing for column x. The words are fresh zero
// pages (CZeroPages).
class CHitMask
{
public:
    // The bytes a mask of this size takes.
    static std::uint64_t BytesFor(long long width, long long height);

    // A cleared mask of width x height pixels; false (and no mask) when the memory is not there.
    bool Create(int width, int height);
    void Release();
    bool IsNull() const { return !m_pages.Data(); }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::size_t WordsPerRow() const { return m_nWordsPerRow; }
    std::uint64_t* Words() { return static_cast<std::uint64_t*>(m_pages.Data()); }
    const std::uint64_t* Row(int y) const
    {
        return static_cast<const std::uint64_t*>(m_pages.Data()) + std::size_t(y) * m_nWordsPerRow;
    }
    bool Test(int x, int y) const { return (Row(y)[x >> 6] >> (x & 63)) & 1; }

    // Adds the hits of a mask of the same size.
    void OrFrom(const CHitMask& other);

private:
    CZeroPages m_pages;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::size_t m_nWordsPerRow = 0;
};
