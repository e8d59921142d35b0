// CAttractorRenderer::RenderExportColours: the coloured export's hits, drawn by words of maps.
#include "CAttractorRenderer.h"

#include "CColourExport.h"
#include "CColourSamples.h"
#include "CExportProgress.h"
#include "ChaosGame.h"
#include "base/CWorkerThreads.h"
#include "base/Random.h"
#include "model/CanvasMapping.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace {

using namespace ChaosGame;
using PixelLanes::TruncatePair;

// The coloured export draws its hits by words of maps. The attractor's measure is the sum over
// the words w = (i1 .. ik) of a length of p_w times its image under f_w = f_i1 o .. o f_ik, p_w
// the product of the maps' shares; and as a step moves the colour halfway to its map's, a
// point's colour after w is (c + S_w) / 2^k rounded down, S_w the sum of the maps' colours each
// weighed 2^(k - j), the map applied last the most. So the points of the chain, each mapped by
// the word its place in the sequence falls to, are hits of the same picture; a word whose
// picture is small enough for the caches gets all its hits in a row, added up in a tile of its
// own and then into the samples, instead of each hit reading and writing a line of memory.
struct ColourWord
{
    // Where f_w puts a position, in samples: columns[0] x + columns[1] y + columns[2].
    Pair columns[3];
    std::uint64_t colours = 0; // S_w
    unsigned shift = 8;        // k, and 8 more to the top 8 bits of a colour coordinate
    // Its samples, a tile of width x height from (left, top); none (width 0) when they are too
    // many, and its hits are then added one by one.
    unsigned left = 0;
    unsigned top = 0;
    unsigned width = 0;
    unsigned height = 0;
};

// An affine map (a, b, c, d, e, f) of positions: x' = a x + b y + e, y' = c x + d y + f.
using Affine = CCopyPage::Coefficients;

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
    void Set(const ColourWord& word, const Maps& maps, int mapCount)
    {
        const Pair* s = word.columns;
        const double det = s[0][0] * s[1][1] - s[1][0] * s[0][1];
        const double squares =
            s[0][0] * s[0][0] + s[0][1] * s[0][1] + s[1][0] * s[1][0] + s[1][1] * s[1][1];
        m_bOn = std::isfinite(squares) && std::abs(det) > 0 && squares <= kMaxSkew * std::abs(det);
        if (!m_bOn)
            return;
        // S^-1 (p) = inverse[0] p.x + inverse[1] p.y + inverse[2].
        m_inverse[0] = Pair{s[1][1], -s[0][1]} / det;
        m_inverse[1] = Pair{-s[1][0], s[0][0]} / det;
        m_inverse[2] = -Linear(m_inverse, s[2]);
        for (int k = 0; k < mapCount; ++k) {
            const double* m = maps[k].data();
            // G = S M S^-1 on the linear parts, and where it takes S's origin: S f_m (0).
            const Pair sm[2] = {Linear(s, Pair{m[0], m[2]}), Linear(s, Pair{m[1], m[3]})};
            Pair* g = m_steps + 3 * k;
            g[0] = Linear(sm, m_inverse[0]);
            g[1] = Linear(sm, m_inverse[1]);
            g[2] = Mapped(s, Pair{m[4], m[5]}) - Linear(g, s[2]);
            for (int column = 0; column < 3; ++column)
                m_bOn = m_bOn && std::isfinite(g[column][0]) && std::isfinite(g[column][1]);
        }
    }

    bool IsOn() const { return m_bOn; }
    // The map's steps by its first column, as ColumnMaps numbers them.
    const Pair* Steps() const { return m_steps; }
    // The chain's position of a sample.
    Pair ToChain(Pair p) const { return Mapped(m_inverse, p); }

private:
    bool m_bOn = false;
    Pair m_inverse[3];
    Pair m_steps[3 * CAttractorRenderer::kMaxMaps];
};

// f o g.
Affine Composed(const Affine& f, const Affine& g)
{
    return {f[0] * g[0] + f[1] * g[2],        f[0] * g[1] + f[1] * g[3],
            f[2] * g[0] + f[3] * g[2],        f[2] * g[1] + f[3] * g[3],
            f[0] * g[4] + f[1] * g[5] + f[4], f[2] * g[4] + f[3] * g[5] + f[5]};
}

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
    static constexpr int kMaxLength = 40;
    static constexpr std::size_t kMaxWords = 1 << 16;

    // `box` (x0, y0, x1, y1) holds the chain's positions, `scale` and `origin` map a position
    // to samples as x' = origin + scale x, y' = origin - scale y; `shares` are the maps'.
    CColourWords(const Maps& maps, int mapCount, const double* shares,
                 const std::uint16_t* mapColours, long long points, const double (&box)[4],
                 double scale, Pair origin, unsigned width, unsigned height)
        : m_maps(maps), m_nMaps(mapCount), m_shares(shares), m_mapColours(mapColours),
          m_nPoints(points), m_fScale(scale), m_origin(origin), m_nWidth(width), m_nHeight(height)
    {
        std::copy(std::begin(box), std::end(box), m_box);
        m_bBoxKnown =
            std::all_of(std::begin(box), std::end(box), [](double v) { return std::isfinite(v); });
        Add({1, 0, 0, 1, 0, 0}, 0, 0, 1.0);
        // Each word takes its share of the points, the rounding carried on to the next.
        m_first.reserve(m_words.size() + 1);
        double upTo = 0;
        long long first = 0;
        for (const double share : m_wordShares) {
            m_first.push_back(first);
            upTo += share;
            first = std::clamp(std::llround(upTo * double(points)), first, points);
        }
        m_first.push_back(points);
    }

    const ColourWord& Word(std::size_t index) const { return m_words[index]; }
    // The first point of a word; of one past the last, the number of points.
    long long First(std::size_t index) const { return m_first[index]; }
    // The word that point `point` falls to.
    std::size_t WordOf(long long point) const
    {
        return std::size_t(std::upper_bound(m_first.begin(), m_first.end() - 1, point) -
                           m_first.begin() - 1);
    }

private:
    void Add(const Affine& f, std::uint64_t colours, int length, double share)
    {
        if (!(share > 0))
            return;
        ColourWord word;
        word.columns[0] = Pair{m_fScale * f[0], -m_fScale * f[2]};
        word.columns[1] = Pair{m_fScale * f[1], -m_fScale * f[3]};
        word.columns[2] = m_origin + Pair{m_fScale * f[4], -m_fScale * f[5]};
        word.colours = colours;
        word.shift = unsigned(length) + 8;
        const bool tiled = m_bBoxKnown && Tile(word);
        const bool small = tiled && std::uint64_t(word.width) * word.height <= kTileSamples;
        if (m_bBoxKnown && !small && share * double(m_nPoints) >= kSplitHits &&
            length < kMaxLength &&
            m_words.size() + std::size_t(m_nMaps) * std::size_t(kMaxLength) < kMaxWords) {
            for (int k = 0; k < m_nMaps; ++k)
                Add(Composed(f, m_maps[k]), colours * 2 + m_mapColours[k], length + 1,
                    share * m_shares[k]);
            return;
        }
        if (!small)
            word.width = word.height = 0;
        m_words.push_back(word);
        m_wordShares.push_back(share);
    }

    // Sets the tile of `word` to the samples of its image of the box (and one more around for
    // the rounding), clipped to the picture; false when that image is not finite.
    bool Tile(ColourWord& word) const
    {
        double low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
        for (const double x : {m_box[0], m_box[2]})
            for (const double y : {m_box[1], m_box[3]}) {
                const Pair at = word.columns[0] * x + word.columns[1] * y + word.columns[2];
                for (int lane = 0; lane < 2; ++lane) {
                    low[lane] = std::min(low[lane], at[lane]);
                    high[lane] = std::max(high[lane], at[lane]);
                }
            }
        if (!std::isfinite(low[0] + low[1] + high[0] + high[1]))
            return false;
        const auto clip = [](double from, double to, unsigned size, unsigned& start,
                             unsigned& count) {
            const double first = std::max(std::floor(from) - 1, 0.0);
            const double last = std::min(std::floor(to) + 1, double(size) - 1);
            start = first <= last ? unsigned(first) : 0;
            count = first <= last ? unsigned(last - first) + 1 : 0;
        };
        clip(low[0], high[0], m_nWidth, word.left, word.width);
        clip(low[1], high[1], m_nHeight, word.top, word.height);
        if (word.width == 0 || word.height == 0)
            word.width = word.height = 0;
        return true;
    }

    const Maps& m_maps;
    const int m_nMaps;
    const double* m_shares;
    const std::uint16_t* m_mapColours;
    const long long m_nPoints;
    const double m_fScale;
    const Pair m_origin;
    const unsigned m_nWidth, m_nHeight;
    double m_box[4] = {};
    bool m_bBoxKnown = false;
    std::vector<ColourWord> m_words;
    std::vector<double> m_wordShares;
    std::vector<long long> m_first;
};

} // namespace

bool CAttractorRenderer::RenderExportColours(CColourSamples& samples, Random::State& state,
                                             long long points, const std::uint8_t* mapOfValue,
                                             const std::uint16_t* mapColours, int width, int height,
                                             int left, int top, double canvasZoom, double imageZoom,
                                             int scale, int threads, CExportProgress& progress,
                                             std::uint32_t& maxCount) const
{
    const Random::State start = state;
    const long long chunks = points > 0 ? (points - 1) / kExportChunkPoints + 1 : 0;
    const long long pairs = (chunks + 1) / 2;
    threads = int(std::clamp<long long>(threads, 1, std::max(pairs, 1LL)));
    maxCount = 0;
    if (pairs == 0) {
        state = Advance(start, kWarmUpSteps + points);
        return !progress.IsCancelled();
    }
    const auto columns = std::make_unique<ColumnMaps>(m_maps, m_nMaps, mapOfValue);
    // The colour of a map by its first column, the index the step has at hand.
    std::uint16_t colourOfColumn[3 * kMaxMaps] = {};
    for (int k = 0; k < m_nMaps; ++k)
        colourOfColumn[3 * k] = mapColours[k];
    struct ColourOrbit
    {
        Random::State state = 0;
        Pair at = {0, 0};
        std::uint32_t colour = 0;
    };
    // A step of the chain by the maps' columns `steps`: the chain's own, or a word's conjugated
    // ones (CWordChain). The tables in locals of their own, which the hits' stores cannot be
    // taken to change.
    const auto stepBy = [firstColumn = &columns->firstColumn[0],
                         colourOf = &colourOfColumn[0]](ColourOrbit& orbit, const Pair* steps) {
        orbit.state = kStep1(orbit.state);
        const unsigned first = firstColumn[Random::ValueOf(orbit.state)];
        orbit.at = Mapped(steps + first, orbit.at);
        orbit.colour = CColourExport::Mix(orbit.colour, colourOf[first]);
    };
    const auto step = [&](ColourOrbit& orbit) { stepBy(orbit, columns->columns); };
    // As in RenderExportMask; the colour settles within its lead as the position does.
    const auto startChunk = [&](long long chunk, ColourOrbit& orbit) {
        if (chunk >= chunks)
            return 0LL;
        const long long first = chunk * kExportChunkPoints;
        const int lead = chunk == 0 ? kWarmUpSteps : kChunkLeadSteps;
        orbit = {Advance(start, kWarmUpSteps + first - lead)};
        for (int i = 0; i < lead; ++i)
            step(orbit);
        return std::min(kExportChunkPoints, points - first);
    };

    // The box of 65,536 positions of the chain, a sixteenth of its size more on each side; a
    // position outside it is still drawn, only without its word's tile.
    double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    {
        constexpr int kBoxPoints = 1 << 16;
        ColourOrbit orbit;
        startChunk(0, orbit);
        // Far enough for the orbit to have come from the origin to the attractor.
        for (int i = 0; i < kChunkLeadSteps; ++i)
            step(orbit);
        for (int i = 0; i < kBoxPoints; ++i) {
            step(orbit);
            box[0] = std::min(box[0], orbit.at[0]);
            box[1] = std::min(box[1], orbit.at[1]);
            box[2] = std::max(box[2], orbit.at[0]);
            box[3] = std::max(box[3], orbit.at[1]);
        }
        const double padX = (box[2] - box[0]) / 16, padY = (box[3] - box[1]) / 16;
        box[0] -= padX;
        box[1] -= padY;
        box[2] += padX;
        box[3] += padY;
    }
    double shares[kMaxMaps] = {};
    for (std::uint32_t value = 0; value <= Random::kMax; ++value)
        shares[columns->firstColumn[value] / 3] += 1.0 / (Random::kMax + 1);
    const double sampleScale = CanvasMapping::kUnit * (imageZoom * scale) / canvasZoom;
    const Pair origin =
        Pair{CanvasMapping::ExportOriginX(left, width), CanvasMapping::ExportOriginY(top, height)} *
        Pair{double(scale), double(scale)};
    const CColourWords words(m_maps, m_nMaps, shares, mapColours, points, box, sampleScale, origin,
                             unsigned(samples.Width()), unsigned(samples.Height()));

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

    std::uint64_t* const sampleWords = samples.Samples();
    const std::size_t rowSamples = std::size_t(samples.Width());
    const unsigned samplesWidth = unsigned(samples.Width()),
                   samplesHeight = unsigned(samples.Height());
    std::atomic<long long> nextPair{0};
    std::vector<std::uint32_t> mostOf(static_cast<std::size_t>(threads), 0);
    // Every thread adds to all samples: with one atomic addition each, cheap on lines that the
    // caches hold, and the same sums in any order.
    const auto work = [&](int thread) {
        std::uint32_t seen = 0;
        const auto addTo = [&seen, &samples, sampleWords](std::uint64_t& sample,
                                                          std::uint64_t hits) {
            samples.NoteHit(std::size_t(&sample - sampleWords));
            seen = std::max(seen, CColourSamples::Count(CColourSamples::Add(sample, hits)));
        };
        // A hit off the tiles is added kPendingHits such hits after its sample is asked for,
        // so that the orbits seldom wait for the memory.
        constexpr unsigned kPendingHits = 64;
        std::uint64_t* pendingSample[kPendingHits] = {};
        std::uint64_t pendingHit[kPendingHits] = {};
        unsigned slot = 0;
        const auto addLater = [&](std::uint64_t* sample, std::uint64_t hit) {
            __builtin_prefetch(sample, 1);
            if (pendingSample[slot])
                addTo(*pendingSample[slot], pendingHit[slot]);
            pendingSample[slot] = sample;
            pendingHit[slot] = hit;
            slot = (slot + 1) % kPendingHits;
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
            std::uint64_t* tile = nullptr; // kTileSamples
        };
        const auto flush = [&](Cursor& cursor) {
            const ColourWord& now = cursor.now;
            for (unsigned y = 0; y < now.height; ++y) {
                std::uint64_t* row = cursor.tile + std::size_t(y) * now.width;
                std::uint64_t* target = sampleWords + (now.top + y) * rowSamples + now.left;
                for (unsigned x = 0; x < now.width; ++x)
                    if (row[x] != 0) {
                        addTo(target[x], row[x]);
                        row[x] = 0;
                    }
            }
        };
        const auto enter = [&](Cursor& cursor, std::size_t word) {
            cursor.word = word;
            cursor.now = words.Word(word);
            cursor.wordEnd = std::min(words.First(word + 1), cursor.end);
            cursor.chain.Set(cursor.now, m_maps, m_nMaps);
            if (cursor.chain.IsOn())
                cursor.orbit.at = Mapped(cursor.now.columns, cursor.orbit.at);
        };
        const auto begin = [&](Cursor& cursor, long long chunk) {
            const long long count = startChunk(chunk, cursor.orbit);
            cursor.next = chunk * kExportChunkPoints;
            cursor.end = cursor.next + count;
            if (count > 0)
                enter(cursor, words.WordOf(cursor.next));
        };
        // After the last point of its word: the next word with points.
        const auto advance = [&](Cursor& cursor) {
            flush(cursor);
            if (cursor.chain.IsOn())
                cursor.orbit.at = cursor.chain.ToChain(cursor.orbit.at);
            std::size_t word = cursor.word + 1;
            while (words.First(word + 1) <= cursor.next)
                ++word;
            enter(cursor, word);
        };
        // A hit of `orbit` by the word `now`, into its tile or else straight into the samples;
        // `inWord` when the orbit runs in the word's samples. A tile holds the hits of one chunk
        // at most, far below the limit of a count; only the samples' sums need Add().
        const auto plot = [&](const ColourWord& now, std::uint64_t* tile, const ColourOrbit& orbit,
                              auto inWord) {
            const std::uint64_t sample =
                TruncatePair(decltype(inWord)::value ? orbit.at : Mapped(now.columns, orbit.at));
            const std::uint64_t hit =
                CColourSamples::Hit(std::uint32_t((orbit.colour + now.colours) >> now.shift));
            const unsigned x = std::uint32_t(sample), y = std::uint32_t(sample >> 32);
            const unsigned tileX = x - now.left, tileY = y - now.top;
            if (tileX < now.width && tileY < now.height) [[likely]]
                tile[std::size_t(tileY) * now.width + tileX] += hit;
            else if (x < samplesWidth && y < samplesHeight)
                addLater(sampleWords + std::size_t(y) * rowSamples + x, hit);
        };
        // `count` points of each of two orbits, or of one: the orbits and their words in
        // locals, which the tiles' stores cannot be taken to change.
        const auto stepsOf = [&columns](const Cursor& cursor, auto inWord) {
            return decltype(inWord)::value ? cursor.chain.Steps() : columns->columns;
        };
        const auto drawTwoIn = [&](Cursor& a, Cursor& b, long long count, auto aInWord,
                                   auto bInWord) {
            ColourOrbit aOrbit = a.orbit, bOrbit = b.orbit;
            const ColourWord aWord = a.now, bWord = b.now;
            const Pair* const aSteps = stepsOf(a, aInWord);
            const Pair* const bSteps = stepsOf(b, bInWord);
            std::uint64_t* const aTile = a.tile;
            std::uint64_t* const bTile = b.tile;
            for (long long i = 0; i < count; ++i) {
                stepBy(aOrbit, aSteps);
                stepBy(bOrbit, bSteps);
                plot(aWord, aTile, aOrbit, aInWord);
                plot(bWord, bTile, bOrbit, bInWord);
            }
            a.orbit = aOrbit;
            b.orbit = bOrbit;
        };
        const auto drawOneIn = [&](Cursor& cursor, long long count, auto inWord) {
            ColourOrbit orbit = cursor.orbit;
            const ColourWord word = cursor.now;
            const Pair* const steps = stepsOf(cursor, inWord);
            std::uint64_t* const tile = cursor.tile;
            for (long long i = 0; i < count; ++i) {
                stepBy(orbit, steps);
                plot(word, tile, orbit, inWord);
            }
            cursor.orbit = orbit;
        };
        // The loops above made for where each orbit runs.
        constexpr std::true_type kInWord;
        constexpr std::false_type kInChain;
        const auto drawTwo = [&](Cursor& a, Cursor& b, long long count) {
            if (a.chain.IsOn())
                b.chain.IsOn() ? drawTwoIn(a, b, count, kInWord, kInWord)
                               : drawTwoIn(a, b, count, kInWord, kInChain);
            else
                b.chain.IsOn() ? drawTwoIn(a, b, count, kInChain, kInWord)
                               : drawTwoIn(a, b, count, kInChain, kInChain);
        };
        const auto drawOne = [&](Cursor& cursor, long long count) {
            cursor.chain.IsOn() ? drawOneIn(cursor, count, kInWord)
                                : drawOneIn(cursor, count, kInChain);
        };
        Cursor a, b;
        a.tile = tiles[std::size_t(thread)].data();
        b.tile = a.tile + CColourWords::kTileSamples;
        // One orbit to the end of its chunk alone.
        const auto finish = [&](Cursor& cursor) {
            while (cursor.next < cursor.end) {
                drawOne(cursor, cursor.wordEnd - cursor.next);
                cursor.next = cursor.wordEnd;
                if (cursor.next < cursor.end)
                    advance(cursor);
            }
            flush(cursor);
        };
        for (long long pair; !progress.IsCancelled() && (pair = nextPair++) < pairs;) {
            begin(a, 2 * pair);
            begin(b, 2 * pair + 1);
            // Two independent orbits overlap their steps, as in IterateTwo.
            while (a.next < a.end && b.next < b.end) {
                const long long run = std::min(a.wordEnd - a.next, b.wordEnd - b.next);
                drawTwo(a, b, run);
                a.next += run;
                b.next += run;
                for (Cursor* cursor : {&a, &b})
                    if (cursor->next == cursor->wordEnd && cursor->next < cursor->end)
                        advance(*cursor);
            }
            finish(a);
            finish(b);
            progress.Add(a.end - 2 * pair * kExportChunkPoints +
                         std::max(b.end - (2 * pair + 1) * kExportChunkPoints, 0LL));
        }
        for (unsigned i = 0; i < kPendingHits; ++i)
            if (pendingSample[i])
                addTo(*pendingSample[i], pendingHit[i]);
        mostOf[std::size_t(thread)] = seen;
    };
    {
        CWorkerThreads workers;
        workers.StartUpTo(threads, work);
        work(0);
    }
    if (progress.IsCancelled())
        return false;
    maxCount = *std::max_element(mostOf.begin(), mostOf.end());
    state = Advance(start, kWarmUpSteps + points);
    return true;
}
