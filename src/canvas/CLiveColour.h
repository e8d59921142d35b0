#pragma once

#include "base/CDrawSurface.h"
#include "base/CThreadTeam.h"
#include "base/CWorkerThreads.h"
#include "base/Random.h"
#include "export/CColourExport.h"
#include "export/CColourOptions.h"
#include "export/CColourTone.h"
#include "model/CCopyPage.h"
#include "render/CAttractorRenderer.h"
#include "render/CColourSamples.h"
#include "render/CExportProgress.h"

#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CTamselDoc;

// The coloured, density-shaded attractor for the canvas, drawn by the coloured export's rule
// (its maps' colours, weights, palette, gamma and tone map) at one sample a canvas pixel, with
// the canvas origin and zoom. When what it is drawn from changes, Update draws a first picture
// of `firstPoints` points at once on all threads; Refine then starts a thread that adds as many
// points again, and again, showing each result, until `mostPoints` or until a round changes no
// pixel. The next change stops that at once and starts over. The picture is laid over a base
// that the caller gives (the canvas beneath the preview, or the effect's background), and
// Compose lays the caller's grid and frames over it.
class CLiveColour : public QObject
{
    Q_OBJECT

public:
    static constexpr long long kFirstPoints = 1 << 20;
    static constexpr long long kMostPoints = 64LL << 20;
    // Every change starts from the same generator state, so that a drag shows the attractor
    // moving and not its noise.
    static constexpr Random::State kSeed = 1;

    explicit CLiveColour(int threads, long long firstPoints = kFirstPoints,
                         long long mostPoints = kMostPoints);
    ~CLiveColour() override;

    // Brings the picture up to date with the pages of `doc` at the canvas zoom, drawn by
    // `options` (but one sample a pixel) over `base`, which `baseKey` names: a caller gives
    // another key whenever it draws the base anew. Returns at once when none of them changed.
    void Update(const CTamselDoc& doc, const CColourOptions& options, const CDrawSurface& base,
                std::uint64_t baseKey);
    // Starts adding points to the picture on a thread of its own, unless it is being refined
    // or done.
    void Refine();
    // Stops the refinement and waits for its thread.
    void Stop();

    // The picture as it is now AND `grid` AND `frames` into `out`, or the picture alone without
    // them; on all threads unless they are refining it. Surfaces of another size than the
    // picture's are combined where they overlap.
    void Compose(CDrawSurface& out, const CDrawSurface* grid, const CDrawSurface* frames);
    // Calls paint(picture) with the picture as it is now; the refinement waits meanwhile.
    template <typename Paint> void WithPicture(Paint paint) const
    {
        const std::lock_guard lock(m_mutex);
        paint(m_pictures[std::size_t(m_nFront)]);
    }

    // The points of the picture shown, and whether more are being added.
    long long Points() const { return m_nShownPoints.load(); }
    bool IsRefining() const { return m_bRefining.load(); }

signals:
    // A refined picture can be shown; sent from the refinement's thread.
    void refined();

private:
    // What the picture is drawn from.
    struct Scene
    {
        std::vector<CCopyPage::Coefficients> maps;
        std::vector<double> probabilities;
        bool byProbability = false;
        double zoom = 1;
        QString palette;
        double gamma = 0;
        CColourOptions::Weights weights = CColourOptions::Weights::Equal;
        std::uint64_t baseKey = 0;
        int width = 0, height = 0;

        bool operator==(const Scene&) const = default;
    };

    // Starts over for `scene`: samples and pictures of its size, nothing drawn yet, the base
    // copied when it is another.
    bool Restart(const Scene& scene, const CColourOptions& options, const CDrawSurface& base);
    // Adds `points` points to the samples; false when cancelled.
    bool Draw(long long points, CExportProgress& progress);
    // Makes `picture` from the base and the samples; false when cancelled. `changed` tells
    // whether a pixel differs from `before`.
    bool Paint(CDrawSurface& picture, const CDrawSurface& before, bool& changed,
               CExportProgress& progress);
    // The refinement's thread: rounds of Draw and Paint, each shown when done.
    void RefineRounds();
    // work(band) for band = 0 .. bands - 1, on the threads of the team the calling thread uses
    // and on this one, or on this one alone.
    template <typename Work> void InBands(int bands, bool allThreads, const Work& work);

    const int m_nThreads;
    const long long m_nFirstPoints, m_nMostPoints;
    std::optional<Scene> m_scene;
    CAttractorRenderer m_renderer;
    std::optional<CMapTable> m_mapOf;
    CColourExport::MapColours m_mapColours{};
    std::optional<CColourTone> m_tone;
    CColourSamples m_samples;
    CDrawSurface m_base;
    Random::State m_state = kSeed;
    long long m_nPoints = 0;
    std::uint32_t m_nMaxCount = 0;

    // The picture shown and the one the refinement makes next.
    mutable std::mutex m_mutex;
    std::array<CDrawSurface, 2> m_pictures;
    int m_nFront = 0;
    std::atomic<long long> m_nShownPoints{0};
    std::atomic<bool> m_bRefining{false};
    // Set when the refinement of the picture ended; a change clears it.
    std::atomic<bool> m_bRefined{false};
    std::unique_ptr<CExportProgress> m_pRefinement;
    CWorkerThreads m_refinementThread;
    // The threads that draw and paint beside the one that asks, kept for the next picture.
    CThreadTeam m_team;
};
