#include "CColourHits.h"

#include "CColourSamples.h"
#include "CExportProgress.h"
#include "base/CWorkerThreads.h"
#include "model/CanvasMapping.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

using namespace ChaosGame;
using PixelLanes::TruncatePair;

bool CColourHits::Draw(const Shared& shared, int threads, CExportProgress& progress,
                       std::uint32_t& maxCount)
{
    const long long pairs = shared.chunks.Pairs();
    threads = int(std::clamp<long long>(threads, 1, std::max(pairs, 1LL)));
    // The two tiles of each thread, had here: a thread whose tiles cannot be had is not started,
    // and without this one's there is no thread to draw on.
    std::vector<std::vector<std::uint64_t>> tiles;
    try {
        tiles.reserve(std::size_t(threads));
        while (int(tiles.size()) < threads)
            tiles.emplace_back(2 * CColourWords::kTileSamples);
    } catch (const std::bad_alloc&) {
        threads = int(tiles.size());
    }
    if (threads == 0)
        return false;
    std::atomic<long long> nextPair{0};
    std::vector<std::uint32_t> mostOf(std::size_t(threads), 0);
    // Every thread adds to all samples: with one atomic addition each, cheap on lines that the
    // caches hold, and the same sums in any order.
    const auto work = [&](int thread) {
        CColourHits hits(shared, tiles[std::size_t(thread)].data());
        for (long long pair; !progress.IsCancelled() && (pair = nextPair++) < pairs;)
            progress.Add(hits.DrawPair(pair));
        mostOf[std::size_t(thread)] = hits.Finish();
    };
    {
        CWorkerThreads workers;
        workers.StartUpTo(threads, work);
        work(0);
    }
    if (progress.IsCancelled())
        return false;
    maxCount = *std::max_element(mostOf.begin(), mostOf.end());
    return true;
}

CColourHits::CColourHits(const Shared& shared, std::uint64_t* tiles)
    : m_shared(shared), m_pSamples(shared.samples.Samples()),
      m_nRowSamples(std::size_t(shared.samples.Width())),
      m_nWidth(unsigned(shared.samples.Width())), m_nHeight(unsigned(shared.samples.Height()))
{
    m_a.tile = tiles;
    m_b.tile = tiles + CColourWords::kTileSamples;
}

inline void CColourHits::AddLater(std::uint64_t* sample, std::uint64_t hit)
{
    __builtin_prefetch(sample, 1);
    if (m_pendingSample[m_nSlot])
        AddTo(*m_pendingSample[m_nSlot], m_pendingHit[m_nSlot]);
    m_pendingSample[m_nSlot] = sample;
    m_pendingHit[m_nSlot] = hit;
    m_nSlot = (m_nSlot + 1) % kPendingHits;
}

inline void CColourHits::AddTo(std::uint64_t& sample, std::uint64_t hits)
{
    m_shared.samples.NoteHit(std::size_t(&sample - m_pSamples));
    m_nSeen = std::max(m_nSeen, CColourSamples::Count(CColourSamples::Add(sample, hits)));
}

inline void CColourHits::Step(ColourOrbit& orbit, const Pair* steps, const std::uint8_t* mapOf,
                              const std::uint16_t* mapColours)
{
    orbit.state = kStep1(orbit.state);
    const unsigned map = mapOf[Random::ValueOf(orbit.state)];
    orbit.at = Mapped(steps + ColumnMaps::kColumnsPerMap * map, orbit.at);
    orbit.colour = CColourWords::Mix(orbit.colour, mapColours[map]);
}

template <bool kInWord> const Pair* CColourHits::StepsOf(const Cursor& cursor) const
{
    return kInWord ? cursor.chain.Steps() : m_shared.columns.columns;
}

// A hit of `orbit` by the word `word`, into its tile or else straight into the samples. A tile
// holds the hits of one chunk at most, far below the limit of a count; only the samples' sums
// need Add().
template <bool kInWord>
inline void CColourHits::Plot(const ColourWord& word, std::uint64_t* tile, const ColourOrbit& orbit)
{
    const std::uint64_t sample = TruncatePair(kInWord ? orbit.at : Mapped(word.columns, orbit.at));
    const std::uint64_t hit =
        CColourSamples::Hit(std::uint32_t((orbit.colour + word.colours) >> word.shift));
    const unsigned x = std::uint32_t(sample), y = std::uint32_t(sample >> 32);
    const unsigned tileX = x - word.left, tileY = y - word.top;
    if (tileX < word.width && tileY < word.height) [[likely]]
        tile[std::size_t(tileY) * word.width + tileX] += hit;
    else if (x < m_nWidth && y < m_nHeight)
        AddLater(m_pSamples + std::size_t(y) * m_nRowSamples + x, hit);
}

// The orbits, their words and the tables in locals, which the tiles' stores cannot be taken to
// change.
template <bool kAInWord, bool kBInWord>
void CColourHits::DrawTwoIn(Cursor& a, Cursor& b, long long count)
{
    const std::uint8_t* const mapOf = m_shared.columns.mapOf.Data();
    const std::uint16_t* const mapColours = m_shared.mapColours;
    ColourOrbit aOrbit = a.orbit, bOrbit = b.orbit;
    const ColourWord aWord = a.now, bWord = b.now;
    const Pair* const aSteps = StepsOf<kAInWord>(a);
    const Pair* const bSteps = StepsOf<kBInWord>(b);
    std::uint64_t* const aTile = a.tile;
    std::uint64_t* const bTile = b.tile;
    for (long long i = 0; i < count; ++i) {
        Step(aOrbit, aSteps, mapOf, mapColours);
        Step(bOrbit, bSteps, mapOf, mapColours);
        Plot<kAInWord>(aWord, aTile, aOrbit);
        Plot<kBInWord>(bWord, bTile, bOrbit);
    }
    a.orbit = aOrbit;
    b.orbit = bOrbit;
}

template <bool kInWord> void CColourHits::DrawOneIn(Cursor& cursor, long long count)
{
    const std::uint8_t* const mapOf = m_shared.columns.mapOf.Data();
    const std::uint16_t* const mapColours = m_shared.mapColours;
    ColourOrbit orbit = cursor.orbit;
    const ColourWord word = cursor.now;
    const Pair* const steps = StepsOf<kInWord>(cursor);
    std::uint64_t* const tile = cursor.tile;
    for (long long i = 0; i < count; ++i) {
        Step(orbit, steps, mapOf, mapColours);
        Plot<kInWord>(word, tile, orbit);
    }
    cursor.orbit = orbit;
}

long long CColourHits::DrawPair(long long pair)
{
    const long long points = Begin(m_a, 2 * pair) + Begin(m_b, 2 * pair + 1);
    // Two independent orbits overlap their steps, as in IterateTwo.
    while (m_a.next < m_a.end && m_b.next < m_b.end) {
        const long long run = std::min(m_a.wordEnd - m_a.next, m_b.wordEnd - m_b.next);
        DrawTwo(m_a, m_b, run);
        m_a.next += run;
        m_b.next += run;
        for (Cursor* cursor : {&m_a, &m_b})
            if (cursor->next == cursor->wordEnd && cursor->next < cursor->end)
                Advance(*cursor);
    }
    FinishAlone(m_a);
    FinishAlone(m_b);
    return points;
}

std::uint32_t CColourHits::Finish()
{
    for (unsigned i = 0; i < kPendingHits; ++i)
        if (m_pendingSample[i])
            AddTo(*m_pendingSample[i], m_pendingHit[i]);
    return m_nSeen;
}

// As in RenderExportMask; the colour settles within its lead as the position does.
long long CColourHits::Begin(Cursor& cursor, long long chunk)
{
    const CExportChunks::Start start = m_shared.chunks.Of(chunk);
    cursor.orbit = {start.state};
    for (int i = 0; i < start.leadSteps; ++i)
        Step(cursor.orbit, m_shared.columns.columns, m_shared.columns.mapOf.Data(),
             m_shared.mapColours);
    cursor.next = start.first;
    cursor.end = start.first + start.points;
    if (start.points > 0)
        Enter(cursor, m_shared.words.WordOf(cursor.next));
    return start.points;
}

void CColourHits::Enter(Cursor& cursor, std::size_t word)
{
    cursor.word = word;
    cursor.now = m_shared.words.Word(word);
    cursor.wordEnd = std::min(m_shared.words.First(word + 1), cursor.end);
    cursor.chain.Set(cursor.now, m_shared.maps, m_shared.mapCount);
    if (cursor.chain.IsOn())
        cursor.orbit.at = Mapped(cursor.now.columns, cursor.orbit.at);
}

void CColourHits::Advance(Cursor& cursor)
{
    Flush(cursor);
    if (cursor.chain.IsOn())
        cursor.orbit.at = cursor.chain.ToChain(cursor.orbit.at);
    std::size_t word = cursor.word + 1;
    while (m_shared.words.First(word + 1) <= cursor.next)
        ++word;
    Enter(cursor, word);
}

void CColourHits::Flush(Cursor& cursor)
{
    // In locals, which the additions' notes of their pages cannot be taken to change.
    const unsigned width = cursor.now.width, height = cursor.now.height;
    std::uint64_t* const tile = cursor.tile;
    std::uint64_t* const corner =
        m_pSamples + std::size_t(cursor.now.top) * m_nRowSamples + cursor.now.left;
    const std::size_t rowSamples = m_nRowSamples;
    for (unsigned y = 0; y < height; ++y) {
        std::uint64_t* row = tile + std::size_t(y) * width;
        std::uint64_t* target = corner + y * rowSamples;
        for (unsigned x = 0; x < width; ++x)
            if (row[x] != 0) {
                AddTo(target[x], row[x]);
                row[x] = 0;
            }
    }
}

void CColourHits::FinishAlone(Cursor& cursor)
{
    while (cursor.next < cursor.end) {
        DrawOne(cursor, cursor.wordEnd - cursor.next);
        cursor.next = cursor.wordEnd;
        if (cursor.next < cursor.end)
            Advance(cursor);
    }
    Flush(cursor);
}

void CColourHits::DrawTwo(Cursor& a, Cursor& b, long long count)
{
    if (a.chain.IsOn())
        b.chain.IsOn() ? DrawTwoIn<true, true>(a, b, count) : DrawTwoIn<true, false>(a, b, count);
    else
        b.chain.IsOn() ? DrawTwoIn<false, true>(a, b, count) : DrawTwoIn<false, false>(a, b, count);
}

void CColourHits::DrawOne(Cursor& cursor, long long count)
{
    cursor.chain.IsOn() ? DrawOneIn<true>(cursor, count) : DrawOneIn<false>(cursor, count);
}
