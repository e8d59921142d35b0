#include "CColourWords.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace ChaosGame;

namespace {

// f o g.
CCopyPage::Coefficients Composed(const CCopyPage::Coefficients& f, const CCopyPage::Coefficients& g)
{
    return {f[0] * g[0] + f[1] * g[2],        f[0] * g[1] + f[1] * g[3],
            f[2] * g[0] + f[3] * g[2],        f[2] * g[1] + f[3] * g[3],
            f[0] * g[4] + f[1] * g[5] + f[4], f[2] * g[4] + f[3] * g[5] + f[5]};
}

} // namespace

void CWordChain::Set(const ColourWord& word, const Maps& maps, int mapCount)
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
        Pair* g = m_steps + ColumnMaps::kColumnsPerMap * unsigned(k);
        g[0] = Linear(sm, m_inverse[0]);
        g[1] = Linear(sm, m_inverse[1]);
        g[2] = Mapped(s, Pair{m[4], m[5]}) - Linear(g, s[2]);
        for (int column = 0; column < 3; ++column)
            m_bOn = m_bOn && std::isfinite(g[column][0]) && std::isfinite(g[column][1]);
    }
}

CColourWords::CColourWords(const Maps& maps, int mapCount, const ColumnMaps& columns,
                           const std::uint16_t* mapColours, const CExportChunks& chunks,
                           long long points, double scale, Pair origin, unsigned width,
                           unsigned height)
    : m_maps(maps), m_nMaps(mapCount), m_mapColours(mapColours), m_nPoints(points), m_fScale(scale),
      m_origin(origin), m_nWidth(width), m_nHeight(height)
{
    for (std::uint32_t value = 0; value <= Random::kMax; ++value)
        m_shares[columns.mapOf[value]] += 1.0 / (Random::kMax + 1);
    MeasureBox(columns, chunks);
    // Room for the most words at once: growing would copy them, and hold them twice meanwhile.
    m_words.reserve(kMaxWords);
    m_wordShares.reserve(kMaxWords);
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

std::size_t CColourWords::WordOf(long long point) const
{
    return std::size_t(std::upper_bound(m_first.begin(), m_first.end() - 1, point) -
                       m_first.begin() - 1);
}

void CColourWords::MeasureBox(const ColumnMaps& columns, const CExportChunks& chunks)
{
    const CExportChunks::Start start = chunks.Of(0);
    Random::State state = start.state;
    Pair at = {0, 0};
    // Far enough for the orbit to have come from the origin to the attractor.
    for (int i = 0; i < start.leadSteps + CExportChunks::kLeadSteps; ++i) {
        state = kStep1(state);
        at = columns.Move(state, at);
    }
    Pair low = {INFINITY, INFINITY}, high = {-INFINITY, -INFINITY};
    for (int i = 0; i < kBoxPoints; ++i) {
        state = kStep1(state);
        at = columns.Move(state, at);
        low = at < low ? at : low;
        high = at > high ? at : high;
    }
    const Pair pad = (high - low) / 16;
    low -= pad;
    high += pad;
    m_box[0] = low[0];
    m_box[1] = low[1];
    m_box[2] = high[0];
    m_box[3] = high[1];
    m_bBoxKnown =
        std::all_of(std::begin(m_box), std::end(m_box), [](double v) { return std::isfinite(v); });
}

void CColourWords::Add(const Affine& f, std::uint64_t colours, int length, double share)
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
    const double hits = share * double(m_nPoints);
    if (m_bBoxKnown && !small && hits >= kSplitHits && hits >= kMinWordHits * m_nMaps &&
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

bool CColourWords::Tile(ColourWord& word) const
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
    const auto clip = [](double from, double to, unsigned size, unsigned& start, unsigned& count) {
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
