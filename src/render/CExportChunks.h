#pragma once

#include "base/Random.h"

#include <algorithm>
#include <atomic>

// How the export's point sequence is cut into chunks that any number of threads draw, in any
// order, with the same hits: chunk c holds the points from c * kPoints on; its orbit starts at
// the origin kLeadSteps draws before its first point, early enough that a contracting orbit has
// met the serial one, except the first chunk's, which is the serial render's own start after
// its kWarmUpSteps. Which thread draws which chunk changes nothing. The export's chunks hold
// kPoints points, part of its pictures' bytes; the canvas's coloured picture cuts its frames
// finer, so that all threads have a part of a frame of a million points.
class CExportChunks
{
public:
    static constexpr int kWarmUpSteps = 20;
    static constexpr long long kPoints = 1LL << 20;
    static constexpr int kLeadSteps = 2048;

    // Where a chunk's orbit starts: the generator state `leadSteps` undrawn steps before its
    // first point `first`, and its number of points.
    struct Start
    {
        Random::State state = 0;
        int leadSteps = 0;
        long long first = 0;
        long long points = 0;
    };

    // The chunks of `points` points drawn from the generator state `start`, `chunkPoints` each
    // (at least one).
    CExportChunks(Random::State start, long long points, long long chunkPoints = kPoints)
        : m_start(start), m_nPoints(std::max(points, 0LL)),
          m_nChunkPoints(std::max(chunkPoints, 1LL)),
          m_nChunks(m_nPoints > 0 ? (m_nPoints - 1) / m_nChunkPoints + 1 : 0)
    {
    }

    long long Points() const { return m_nPoints; }
    long long Count() const { return m_nChunks; }
    long long Pairs() const { return (m_nChunks + 1) / 2; }
    // The start of chunk `chunk`; past the last chunk one of no points.
    Start Of(long long chunk) const
    {
        if (chunk < 0 || chunk >= m_nChunks)
            return {};
        const long long first = chunk * m_nChunkPoints;
        const int lead = chunk == 0 ? kWarmUpSteps : kLeadSteps;
        return {Random::JumpOf(kWarmUpSteps + first - lead)(m_start), lead, first,
                std::min(m_nChunkPoints, m_nPoints - first)};
    }
    // The chunks a thread takes next from `next`, which `threads` threads share: two while more
    // than two for each thread remain, so that its two orbits overlap, then one, so that the
    // threads end about together. Returns the first of them; `count` is 0 when none is left.
    long long Take(std::atomic<long long>& next, int threads, int& count) const
    {
        long long first = next.load(std::memory_order_relaxed);
        do {
            count = first >= m_nChunks ? 0 : m_nChunks - first > 2LL * threads ? 2 : 1;
        } while (count > 0 &&
                 !next.compare_exchange_weak(first, first + count, std::memory_order_relaxed));
        return first;
    }
    // Where the serial render of all the points leaves the generator.
    Random::State End() const { return Random::JumpOf(kWarmUpSteps + m_nPoints)(m_start); }

private:
    Random::State m_start;
    long long m_nPoints;
    long long m_nChunkPoints;
    long long m_nChunks;
};
