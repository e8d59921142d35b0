#include "CZeroPages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The large page of x86-64 and of most 64-bit ARM systems.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t PageBytes()
{
    return std::size_t(sysconf(_SC_PAGESIZE));
}

std::size_t RoundedToPages(std::size_t bytes)
{
    const std::size_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

} // namespace

bool CZeroPages::Allocate(std::size_t bytes, Pages pages)
{
    Release();
    if (bytes == 0 || bytes > SIZE_MAX / 2)
        return false;
    // Room to start on a large page; the rest is given back at once.
    const std::size_t mappedBytes = RoundedToPages(bytes) + kLargePage;
    void* mapped =
        mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t first = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    const std::uintptr_t end = first + RoundedToPages(bytes);
    if (first > start)
        munmap(mapped, first - start);
    if (start + mappedBytes > end)
        munmap(reinterpret_cast<void*>(end), start + mappedBytes - end);
    madvise(reinterpret_cast<void*>(first), bytes,
            pages == Pages::Large ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    m_pData = std::unique_ptr<void, Unmap>(reinterpret_cast<void*>(first), Unmap{bytes});
    return true;
}

CZeroPages::Span CZeroPages::GiveBack(Span bytes)
{
    const std::size_t size = m_pData.get_deleter().bytes, page = PageBytes();
    // The last page holds nothing beyond the block (and without a block there is none).
    const std::size_t end = bytes.end >= size ? RoundedToPages(size) : bytes.end / page * page;
    const Span pages{RoundedToPages(bytes.first), end};
    if (pages.first < pages.end)
        madvise(static_cast<char*>(Data()) + pages.first, pages.end - pages.first, MADV_DONTNEED);
    return pages;
}

void CZeroPages::Unmap::operator()(void* data) const
{
    munmap(data, RoundedToPages(bytes));
}
