#pragma once

#include "CAttractorRenderer.h"
#include "CExportChunks.h"
#include "ChaosGame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The coloured export draws its hits by words of maps. The attractor's measure is the sum over
// the words w = (i1 .. ik) of a length of p_w times its image under f_w = f_i1 o .. o f_ik, p_w
// the product of the maps' shares; and as a step moves the colour halfway to its map's (Mix), a
// point's colour after w is (c + S_w) / 2^k rounded down, S_w the sum of the maps' colours each
// weighed 2^(k - j), the map applied last the most. So the points of the chain, each mapped by
// the word its place in the sequence falls to, are hits of the same picture; a word whose
// picture is small enough for the caches gets all its hits in a row, added up in a tile of its
// own and then into the samples, instead of each hit reading and writing a line of memory.
struct ColourWord
{
    // Where f_w puts a position, in samples: columns[0] x + columns[1] y + columns[2].
    ChaosGame::Pair columns[3];
    std::uint64_t colours = 0; // S_w
    unsigned shift = 8;        // k, and 8 more to the top 8 bits of a colour coordinate
    // Its samples, a tile of width x height from (left, top); none (width 0) when they are too
    // many, and its hits are then added one by one.
    unsigned left = 0;
    unsigned top = 0;
    unsigned width = 0;
    unsigned height = 0;
};

// The chain of a word run in the word's own samples. The points of a word are p = S(q), S its
// map into the samples and q the chain's positions; the chain's next position f_m(q) is the
// sample S f_m S^-1 (p), an affine map of p as well. So while a word draws, its points follow one
// affine step each instead of a step and the word's map. That needs S to be invertible, and so
// little skewed that the rounding of the conjugated steps stays far below a sample: words
// beyond that draw by a step and the word's map.
class CWordChain
{
public:
    // At most this ratio of the squared lengths of S's columns to its area, about S's condition
    // number: how much more a step's rounding may move a point in one direction than another.
    static constexpr double kMaxSkew = 1e3;

    // Sets up the conjugated steps of `word`, if it can have them.
    void Set(const ColourWord& word, const ChaosGame::Maps& maps, int mapCount);

    bool IsOn() const { return m_bOn; }
    // The maps' steps, laid out as ColumnMaps lays out their columns.
    const ChaosGame::Pair* Steps() const { return m_steps; }
    // The chain's position of a sample.
    ChaosGame::Pair ToChain(ChaosGame::Pair p) const { return ChaosGame::Mapped(m_inverse, p); }

private:
    bool m_bOn = false;
    ChaosGame::Pair m_inverse[3];
    ChaosGame::Pair m_steps[ChaosGame::ColumnMaps::kColumnsPerMap * CAttractorRenderer::kMaxMaps];
};

// The words of the coloured export, in the order in which they take their shares of the point
// sequence, and the first point of each.
class CColourWords
{
public:
    // A word is split while its tile would hold more samples than this (32 KB, at home in the
    // nearest cache next to another) and it expects this many hits, at most this long, into at
    // most this many words.
    static constexpr std::uint64_t kTileSamples = CAttractorRenderer::kColourTileBytes / 2 / 8;
    static constexpr double kSplitHits = 1 << 12;
    // Nor is it split when its words would expect fewer hits than this on average: each word's
    // tile is added into the samples once, which costs more than a few hits one by one (a word of
    // 4,096 hits split into 256 words of 16).
    static constexpr double kMinWordHits = 64;
    static constexpr int kMaxLength = 40;
    static constexpr std::size_t kMaxWords = 1 << 16;
    // The positions of the chain whose box the words' tiles are made for.
    static constexpr int kBoxPoints = 1 << 16;

    // A point's colour coordinate after a step of the map whose colour is `mapColour`: halfway
    // between them, rounded down.
    static constexpr std::uint32_t Mix(std::uint32_t colour, std::uint32_t mapColour)
    {
        return (colour + mapColour) / 2;
    }

    // The words of the `points` points of `chunks`, stepped by `columns` (the maps `maps`, whose
    // colours are `mapColours`); `scale` and `origin` map a position to samples as
    // x' = origin + scale x, y' = origin - scale y, on a picture of width x height samples.
    CColourWords(const ChaosGame::Maps& maps, int mapCount, const ChaosGame::ColumnMaps& columns,
                 const std::uint16_t* mapColours, const CExportChunks& chunks, long long points,
                 double scale, ChaosGame::Pair origin, unsigned width, unsigned height);

    const ColourWord& Word(std::size_t index) const { return m_words[index]; }
    // The first point of a word; of one past the last, the number of points.
    long long First(std::size_t index) const { return m_first[index]; }
    // The word that point `point` falls to.
    std::size_t WordOf(long long point) const;

private:
    using Affine = CCopyPage::Coefficients;

    // The box (x0, y0, x1, y1) of kBoxPoints positions of the chain, a sixteenth of its size
    // more on each side; a position outside it is still drawn, only without its word's tile.
    void MeasureBox(const ChaosGame::ColumnMaps& columns, const CExportChunks& chunks);
    void Add(const Affine& f, std::uint64_t colours, int length, double share);
    // Sets the tile of `word` to the samples of its image of the box (and one more around for
    // the rounding), clipped to the picture; false when that image is not finite.
    bool Tile(ColourWord& word) const;

    const ChaosGame::Maps& m_maps;
    const int m_nMaps;
    const std::uint16_t* m_mapColours;
    const long long m_nPoints;
    const double m_fScale;
    const ChaosGame::Pair m_origin;
    const unsigned m_nWidth, m_nHeight;
    double m_shares[CAttractorRenderer::kMaxMaps] = {};
    double m_box[4] = {};
    bool m_bBoxKnown = false;
    std::vector<ColourWord> m_words;
    std::vector<double> m_wordShares;
    std::vector<long long> m_first;
};
