#pragma once

#include "base/CZeroPages.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The samples of a coloured picture, one 64-bit word each: the number of points that landed on
// it in the low 32 bits and the sum of their colour coordinates (0..255 each) in the
// high 32 bits, so that one addition of Hit() counts a point. Integer sums do not depend on the
// order of the points. The count stops at kMaxCount (Add), so that a sample hit that often
// stays the brightest; the colour sum beyond 32 bits (a sample hit more than 2^32 / 255 times)
// wraps, the same whatever that order, and only its mean colour is then wrong.
class CColourSamples
{
public:
    static constexpr std::uint32_t kMaxCount = UINT32_MAX;

    static constexpr std::uint64_t Hit(std::uint32_t colour)
    {
        return std::uint64_t(colour) << 32 | 1;
    }
    static constexpr std::uint32_t Count(std::uint64_t sample) { return std::uint32_t(sample); }
    static constexpr std::uint32_t ColourSum(std::uint64_t sample)
    {
        return std::uint32_t(sample >> 32);
    }
    // Adds `hits` (counts and colour sums as in a sample) to `sample`, safe from several threads
    // at once, and returns the sum it leaves: counts stop at kMaxCount, colour sums wrap.
    static std::uint64_t Add(std::uint64_t& sample, std::uint64_t hits)
    {
        std::atomic_ref<std::uint64_t> shared(sample);
        const std::uint64_t before = shared.fetch_add(hits, std::memory_order_relaxed);
        if (std::uint64_t(Count(before)) + Count(hits) <= kMaxCount) [[likely]]
            return before + hits;
        return Saturate(shared);
    }
    // The bytes of samples of this size, with the notes of their pages hit.
    static std::uint64_t BytesFor(long long width, long long height);

    // Width x height samples without hits; false (and none) when the memory is not there.
    bool Create(int width, int height);
    void Release();
    // Makes the samples of part `part` of `parts` 0 again, writing only the pages that had hits
    // noted: parts apart may be cleared on several threads at once.
    void Clear(int part = 0, int parts = 1);
    // Gives the memory pages that lie wholly inside rows firstRow .. firstRow + rowCount - 1
    // back to the system; their samples read 0 from then on. Safe from several threads at once
    // for rows apart, so that the rows written can be let go piece by piece.
    void ReleaseRows(int firstRow, int rowCount);

    // Notes that sample `index` (y * Width() + x) has hits; safe from several threads.
    void NoteHit(std::size_t index)
    {
        std::atomic_ref<std::uint8_t>(m_hitPages[index / kPageSamples])
            .store(1, std::memory_order_relaxed);
    }

    // Where the samples of row y from x on leave the page of memory that holds (x, y), and
    // false when no hit was noted there: every sample up to that end is 0.
    int PageEnd(int x, int y, bool& hit) const
    {
        const std::size_t index = std::size_t(y) * std::size_t(m_nWidth) + std::size_t(x);
        hit = m_hitPages[index / kPageSamples] != 0;
        const std::size_t left = kPageSamples - index % kPageSamples;
        return int(std::min<std::size_t>(std::size_t(x) + left, std::size_t(m_nWidth)));
    }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::uint64_t* Samples() { return static_cast<std::uint64_t*>(m_pages.Data()); }
    // The sample at (x, y). A page of samples without a hit noted is not read: untouched, it
    // has no memory of its own yet, and reading it would map it.
    std::uint64_t Sample(int x, int y) const
    {
        const std::size_t index = std::size_t(y) * std::size_t(m_nWidth) + std::size_t(x);
        return m_hitPages[index / kPageSamples] != 0
                   ? static_cast<const std::uint64_t*>(m_pages.Data())[index]
                   : 0;
    }

private:
    // After an addition of Add() carried its count into the colour sum: the carry taken back and
    // the count at kMaxCount. The hits added since were counted the same wrapped way, and are
    // beyond kMaxCount with it; each carry is taken back by the thread whose addition made it.
    static std::uint64_t Saturate(std::atomic_ref<std::uint64_t> sample);

    // The samples of a small page of memory.
    static constexpr std::size_t kPageBytes = 4096;
    static constexpr std::size_t kPageSamples = kPageBytes / 8;

    CZeroPages m_pages;
    std::vector<std::uint8_t> m_hitPages; // one flag for each page of samples
    int m_nWidth = 0;
    int m_nHeight = 0;
};
