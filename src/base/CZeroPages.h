#pragma once

#include <cstddef>
#include <memory>

// A block of zeros mapped fresh from the system, starting on a large page, for the pictures
// the export draws into: its pages cost nothing until a point touches them.
class CZeroPages
{
public:
    // Large pages for a block that is written all over, where small ones would make nearly every
    // write miss the processor's cache of address translations; small ones for a block of which
    // a sparse picture writes a part, as only the pages written take memory (and their first
    // write its time: on a virtual machine that can be much).
    enum class Pages
    {
        Small,
        Large
    };

    // The bytes [first, end) of the block.
    struct Span
    {
        std::size_t first;
        std::size_t end;
    };

    // False (and no block) when the memory is not there.
    bool Allocate(std::size_t bytes, Pages pages);
    void Release() { m_pData.reset(); }
    // Gives the pages that lie wholly inside `bytes` back to the system: they read as zeros
    // again, and take memory again only when written. Safe from several threads at once for
    // bytes apart. Returns the bytes of those pages (first >= end when there are none).
    Span GiveBack(Span bytes);
    void* Data() const { return m_pData.get(); }

private:
    struct Unmap
    {
        std::size_t bytes;
        void operator()(void* data) const;
    };
    std::unique_ptr<void, Unmap> m_pData{nullptr, Unmap{0}};
};
