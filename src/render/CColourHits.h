#pragma once

#include "CAttractorRenderer.h"
#include "CColourWords.h"
#include "CExportChunks.h"
#include "ChaosGame.h"

#include <cstddef>
#include <cstdint>

class CColourSamples;
class CExportProgress;

// The hits of the coloured export, drawn on one thread: it takes two chunks of the point
// sequence at a time and steps their orbits at once, each through the words its points fall
// to, adding a word's hits up in a tile of its own (CColourWords) and the rest straight into the
// samples a few dozen hits after asking for them. The threads share the samples: every addition
// is atomic, so the sums do not depend on which thread draws which chunk.
class CColourHits
{
public:
    // What every thread reads, set up before they start.
    struct Shared
    {
        const ChaosGame::Maps& maps;
        int mapCount;
        const ChaosGame::ColumnMaps& columns;
        const std::uint16_t* mapColours;
        const CExportChunks& chunks;
        const CColourWords& words;
        CColourSamples& samples;
    };

    // Draws every chunk of `shared` into its samples on up to `threads` threads, each with
    // kColourTileBytes of tiles of its own; a thread that cannot be started or have them is done
    // without. `maxCount` is then the largest count of a sample. False when cancelled, or (not
    // cancelled) when not even the calling thread can have its tiles.
    static bool Draw(const Shared& shared, int threads, CExportProgress& progress,
                     std::uint32_t& maxCount);

private:
    // A point of the chain: its generator state, position and colour coordinate.
    struct ColourOrbit
    {
        Random::State state = 0;
        ChaosGame::Pair at = {0, 0};
        std::uint32_t colour = 0;
    };
    // An orbit drawing the hits of one chunk, word by word.
    struct Cursor
    {
        ColourOrbit orbit;
        long long next = 0;
        long long end = 0;
        std::size_t word = 0;
        long long wordEnd = 0;
        ColourWord now;
        // While it is on, the orbit's position is a sample of the word.
        CWordChain chain;
        std::uint64_t* tile = nullptr; // CColourWords::kTileSamples
    };
    // A hit off the tiles is added this many such hits after its sample is asked for, so that
    // the orbits seldom wait for the memory.
    static constexpr unsigned kPendingHits = 64;

    // `tiles`: 2 * CColourWords::kTileSamples of zeros, left so.
    CColourHits(const Shared& shared, std::uint64_t* tiles);

    // Draws chunks 2 pair and 2 pair + 1; returns their number of points.
    long long DrawPair(long long pair);
    // Adds the hits still pending; returns the largest count this thread left in a sample.
    std::uint32_t Finish();

    // Starts `cursor` on chunk `chunk`; returns the chunk's number of points.
    long long Begin(Cursor& cursor, long long chunk);
    void Enter(Cursor& cursor, std::size_t word);
    // After the last point of its word: the next word with points.
    void Advance(Cursor& cursor);
    // The word's tile added into the samples, and cleared.
    void Flush(Cursor& cursor);
    // One orbit to the end of its chunk alone.
    void FinishAlone(Cursor& cursor);

    // `count` points of each of two orbits, or of one, by the loop made for where each orbit
    // runs: in its word's samples or in the chain's own positions.
    void DrawTwo(Cursor& a, Cursor& b, long long count);
    void DrawOne(Cursor& cursor, long long count);
    template <bool kAInWord, bool kBInWord> void DrawTwoIn(Cursor& a, Cursor& b, long long count);
    template <bool kInWord> void DrawOneIn(Cursor& cursor, long long count);
    template <bool kInWord> const ChaosGame::Pair* StepsOf(const Cursor& cursor) const;
    // A step of the chain by the maps' columns `steps`: the chain's own, or a word's conjugated
    // ones (CWordChain); the tables as the loops hold them.
    static void Step(ColourOrbit& orbit, const ChaosGame::Pair* steps, const std::uint8_t* mapOf,
                     const std::uint16_t* mapColours);
    template <bool kInWord>
    void Plot(const ColourWord& word, std::uint64_t* tile, const ColourOrbit& orbit);

    void AddLater(std::uint64_t* sample, std::uint64_t hit);
    void AddTo(std::uint64_t& sample, std::uint64_t hits);

    const Shared& m_shared;
    std::uint64_t* const m_pSamples;
    const std::size_t m_nRowSamples;
    const unsigned m_nWidth, m_nHeight;
    std::uint64_t* m_pendingSample[kPendingHits] = {};
    std::uint64_t m_pendingHit[kPendingHits] = {};
    unsigned m_nSlot = 0;
    std::uint32_t m_nSeen = 0;
    Cursor m_a, m_b;
};
