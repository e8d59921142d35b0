#include "CColourSamples.h"

#include <cstring>
#include <new>

std::uint64_t CColourSamples::BytesFor(long long width, long long height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const std::uint64_t samples = std::uint64_t(width) * std::uint64_t(height);
    return samples * 8 + samples / kPageSamples + 1;
}

std::uint64_t CColourSamples::Saturate(std::atomic_ref<std::uint64_t> sample)
{
    constexpr std::uint64_t kCarry = std::uint64_t(1) << 32;
    std::uint64_t now = sample.load(std::memory_order_relaxed), saturated;
    do
        saturated = ((now - kCarry) & ~std::uint64_t(kMaxCount)) | kMaxCount;
    while (!sample.compare_exchange_weak(now, saturated, std::memory_order_relaxed));
    return saturated;
}

bool CColourSamples::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0 || std::size_t(height) > SIZE_MAX / 8 / std::size_t(width))
        return false;
    const std::size_t samples = std::size_t(width) * std::size_t(height);
    // The hits land together in tiles, which few pages hold; a sparse attractor leaves most
    // pages unwritten, and then without memory.
    if (!m_pages.Allocate(samples * 8, CZeroPages::Pages::Small))
        return false;
    try {
        m_hitPages.assign((samples - 1) / kPageSamples + 1, 0);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void CColourSamples::ReleaseRows(int firstRow, int rowCount)
{
    const long long first = std::clamp<long long>(firstRow, 0, m_nHeight);
    const long long end = std::clamp<long long>(firstRow + (long long)rowCount, first, m_nHeight);
    const std::size_t rowBytes = std::size_t(m_nWidth) * 8;
    const CZeroPages::Span pages =
        m_pages.GiveBack({std::size_t(first) * rowBytes, std::size_t(end) * rowBytes});
    // Their notes go with them: Sample() and PageEnd() then map none of them again.
    for (std::size_t page = pages.first / kPageBytes;
         page < std::min(pages.end / kPageBytes, m_hitPages.size()); ++page)
        m_hitPages[page] = 0;
}

void CColourSamples::Clear(int part, int parts)
{
    const std::size_t bytes = std::size_t(m_nWidth) * std::size_t(m_nHeight) * 8;
    auto* data = static_cast<unsigned char*>(m_pages.Data());
    const std::size_t count = m_hitPages.size(), of = std::size_t(std::max(parts, 1));
    const std::size_t end = count * std::size_t(part + 1) / of;
    for (std::size_t page = count * std::size_t(part) / of; page < end; ++page) {
        if (!m_hitPages[page])
            continue;
        const std::size_t first = page * kPageBytes;
        std::memset(data + first, 0, std::min(kPageBytes, bytes - first));
        m_hitPages[page] = 0;
    }
}

void CColourSamples::Release()
{
    m_pages.Release();
    m_hitPages = {};
    m_nWidth = m_nHeight = 0;
}
