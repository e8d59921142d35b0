#pragma once

#include "CExportChunks.h"
#include "CMapTable.h"
#include "ChaosGame.h"
#include "base/Colour.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CIfsInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class CColourSamples;
class CDrawSurface;
class CExportProgress;
class CHitMask;
class CTamselDoc;

// The chaos game: one orbit point moved again and again by a randomly chosen page map, every
// position after a 20-step warm-up set as one pixel. The preview, the effect and the export
// differ only in surface, fill, count, colour and pixel mapping; the export's points can also be
// drawn as a hit mask or as the samples of a coloured picture, on several threads into the one
// target. The maps and how they are chosen are kept from the last CollectMaps (which the three
// renders call on the document's pages, by the document's rule) and nothing else is kept
// between calls.
class CAttractorRenderer
{
public:
    // The most maps it keeps, drawn by probability: as many as a map table chooses among (256,
    // a map's number being a byte). With equal chances it draws CIfsInfo::kMaxDrawnMaps.
    static constexpr int kMaxMaps = CMapTable::kMaxMaps;
    static_assert(kMaxMaps == CIfsInfo::kMaxChosenMaps, "CIfsInfo states which pages are drawn");
    static constexpr int kPreviewPoints = 200000;
    static constexpr int kEffectPoints = 1000000;
    static constexpr int kWarmUpSteps = CExportChunks::kWarmUpSteps;
    // The export's points are drawn in chunks of this many (CExportChunks), each but the first
    // starting its orbit at the origin kChunkLeadSteps draws before its first point.
    static constexpr long long kExportChunkPoints = CExportChunks::kPoints;
    static constexpr int kChunkLeadSteps = CExportChunks::kLeadSteps;

    // Copies the coefficients (a, b, c, d, e, f) and probabilities of the pages drawn and how
    // a draw chooses among them. With equal chances the first CIfsInfo::kMaxDrawnMaps pages,
    // each with the same chance, r % count; by probability the first kMaxMaps pages that are
    // drawn at all (CMapTable::IsDrawn), each in proportion to its probability.
    void CollectMaps(const CCopyPage* head, bool byProbability = false);
    // The same for the pages of `rows` with `probabilities` (one for each row), in that order.
    void CollectMaps(std::span<const CCopyPage::Coefficients> rows,
                     std::span<const double> probabilities, bool byProbability);
    // Points are drawn only with as many maps as CIfsInfo asks for.
    bool DrawsPoints() const { return m_nMaps >= CIfsInfo::kMinDrawnMaps; }
    // The maps collected, and their pages' probabilities.
    const CCopyPage::Coefficients* Maps() const { return m_maps; }
    int MapCount() const { return m_nMaps; }
    std::span<const double> Probabilities() const
    {
        return std::span(m_probabilities).first(std::size_t(m_nMaps));
    }
    // The map that each value of a draw chooses by the collected rule.
    CMapTable Choice() const;

    // The green preview on white, over the document's canvas size, at the canvas zoom.
    void RenderPreview(CDrawSurface& layer, const CTamselDoc& doc);
    // The attractor in the pen colour on the background colour; points only when shown.
    void RenderEffect(CDrawSurface& layer, const CTamselDoc& doc, bool showEffect);
    // The exported picture: paper, the background-coloured inner area (left, top, width,
    // height) and, when shown, width * height * density points at the image zoom. Raises a
    // density of 1 or less to exactly 1, as the settings record keeps it.
    void RenderExport(CDrawSurface& surface, const CTamselDoc& doc, bool showEffect, int width,
                      int height, int left, int top, int totalWidth, int totalHeight);

    // The export's picture without its points, from row `firstRow` of the picture on: the
    // paper with a black outline and the background-coloured inner area.
    static void FillExport(CDrawSurface& surface, COLORREF paper, COLORREF background, int width,
                           int height, int left, int top, int totalWidth, int totalHeight,
                           long long firstRow = 0);
    // The export's `points` points with the collected maps (DrawsPoints()), in `pen` on the
    // inner area (left, top, width, height) of `surface` at the zooms, drawn from the generator
    // state `state`, which is left after them.
    void DrawExportPoints(CDrawSurface& surface, long long points, COLORREF pen, int width,
                          int height, int left, int top, Random::State& state, double canvasZoom,
                          double imageZoom) const;
    // The number of points of an export of the inner area width x height: the area times the
    // density, which is raised to at least 1 and kept so.
    static long long ExportPointCount(int width, int height);
    // The points of the export as a hit mask of the picture, with the collected maps, drawn
    // from the generator state `state`, on up to `threads` threads each taking two chunks of
    // the point sequence at a time (those that cannot be started are done without). For
    // contracting maps the hits are the pixels RenderExport sets; in any case they depend only
    // on the state and the settings. On success `state` is where the serial render leaves the
    // generator; false, with `state` untouched, when cancelled.
    bool RenderExportMask(CHitMask& mask, Random::State& state, long long points, int width,
                          int height, int left, int top, double canvasZoom, double imageZoom,
                          int threads, CExportProgress& progress) const;
    // The points of `chunks` as hits added to the samples of a coloured picture `scale` times
    // as fine as the export's picture, each point a hit of its colour coordinate, which moves
    // halfway to the colour of each map that moves the point (CColourWords::Mix). The map of a
    // generator value is mapOf[value], the colour of map k mapColours[k] (0..65535, a hit's
    // colour the top 8 bits). The positions are those of the chunks as RenderExportMask draws
    // them, each mapped by the word of maps whose share of the sequence it falls in, so that
    // the hits of one word land together; drawn on up to `threads` threads, all into `samples`;
    // `maxCount` is then the largest count left in a sample this drawing added to. Each thread
    // adds up its hits in kColourTileBytes of its own; a thread that cannot be started or have
    // them is done without. False when cancelled, or (not cancelled) when not even the calling
    // thread can have its tiles (CColourHits). The generator goes on from chunks.End().
    static constexpr std::uint64_t kColourTileBytes = 2 * (std::uint64_t(1) << 12) * 8;
    bool RenderExportColours(CColourSamples& samples, const CExportChunks& chunks,
                             const CMapTable& mapOf, const std::uint16_t* mapColours, int width,
                             int height, int left, int top, double canvasZoom, double imageZoom,
                             int scale, int threads, CExportProgress& progress,
                             std::uint32_t& maxCount) const;

private:
    // Collects the maps of the pages that next(k, probability) gives, while it gives one.
    template <typename Next> void Collect(bool byProbability, Next next);
    // Calls draw(step) with the steps of the chaos game by the collected rule (Iterate()).
    template <typename Draw> void WithSteps(Draw draw) const;

    CCopyPage::Coefficients m_maps[kMaxMaps] = {};
    std::array<double, kMaxMaps> m_probabilities{};
    int m_nMaps = 0;
    // By probability: the maps as columns with the map of every value of a draw; else a draw
    // chooses r % count.
    std::optional<ChaosGame::ColumnMaps> m_byProbability;
};
