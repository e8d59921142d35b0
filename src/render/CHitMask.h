#pragma once

#include "base/CZeroPages.h"

#include <atomic>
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

    // Sets `bit` of `word`, safe from several threads at once. Most hits land on pixels already
    // hit: looking first leaves the cache line shared between the threads, and only a new bit costs
    // an atomic OR.
    static void SetShared(std::uint64_t* word, std::uint64_t bit)
    {
        if (!IsSet(word, bit))
            Set(word, bit);
    }

private:
    // Whether `bit` of `word` is set, and setting it, safe from several threads at once. On
    // x86-64 both are written out, so that the compiler sees them touch only `word`: its atomic
    // operations would make it reload everything else the loop around keeps in memory.
    static bool IsSet(const std::uint64_t* word, std::uint64_t bit)
    {
#if defined(__x86_64__)
        std::uint64_t value;
        asm("movq %1, %0" : "=r"(value) : "m"(*word));
        return value & bit;
#else
        return std::atomic_ref<const std::uint64_t>(*word).load(std::memory_order_relaxed) & bit;
#endif
    }
    static void Set(std::uint64_t* word, std::uint64_t bit)
    {
#if defined(__x86_64__)
        asm volatile("lock orq %1, %0" : "+m"(*word) : "r"(bit));
#else
        std::atomic_ref<std::uint64_t>(*word).fetch_or(bit, std::memory_order_relaxed);
#endif
    }

    CZeroPages m_pages;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::size_t m_nWordsPerRow = 0;
};
