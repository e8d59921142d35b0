#include "CLiveColour.h"

#include "base/Colour.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"
#include "render/CExportChunks.h"

#include <algorithm>

namespace {

// A chunk's orbit steps CExportChunks::kLeadSteps before its first point: chunks of fewer points
// than this would spend more than an eighth of their steps on that. The threads look for a
// request to stop after every pair of chunks: chunks of at most kMaxChunkPoints keep the wait
// of a change that stops the refinement below a millisecond.
constexpr long long kMinChunkPoints = 1 << 14;
constexpr long long kMaxChunkPoints = 1 << 16;
// The rows of the picture that a thread takes at a time.
constexpr int kBandRows = 16;

} // namespace

CLiveColour::CLiveColour(int threads, long long firstPoints, long long mostPoints)
    : m_nThreads(std::max(threads, 1)), m_nFirstPoints(std::max(firstPoints, 0LL)),
      m_nMostPoints(std::max(mostPoints, m_nFirstPoints)), m_team(m_nThreads - 1)
{
}

CLiveColour::~CLiveColour()
{
    Stop();
}

void CLiveColour::Stop()
{
    if (m_pRefinement)
        m_pRefinement->Cancel();
    m_refinementThread.Join();
    m_pRefinement.reset();
    m_bRefining = false;
}

void CLiveColour::Update(const CTamselDoc& doc, const CColourOptions& options,
                         const CDrawSurface& base, std::uint64_t baseKey)
{
    // The maps are collected apart: the refinement may be drawing with the renderer's.
    CAttractorRenderer collected;
    collected.CollectMaps(doc.GetPageHead(), doc.UsesProbabilities());
    const auto maps = std::span(collected.Maps(), std::size_t(collected.MapCount()));
    const auto probabilities = collected.Probabilities();
    Scene scene{{maps.begin(), maps.end()},
                {probabilities.begin(), probabilities.end()},
                doc.UsesProbabilities(),
                g_fCanvasZoom,
                options.palette,
                options.gamma,
                options.weights,
                baseKey,
                base.Width(),
                base.Height()};
    if (m_scene == scene)
        return;
    Stop();
    m_renderer = collected;
    if (!Restart(scene, options, base))
        return;
    const CThreadTeam::Use team(m_team);
    CExportProgress first;
    bool changed = false;
    Draw(m_nFirstPoints, first);
    Paint(m_pictures[std::size_t(m_nFront)], m_pictures[std::size_t(1 - m_nFront)], changed, first);
    m_nShownPoints = m_nPoints;
    m_bRefined = !m_renderer.DrawsPoints() || m_nPoints >= m_nMostPoints;
}

void CLiveColour::Refine()
{
    if (!m_scene || m_bRefining || m_bRefined)
        return;
    m_pRefinement = std::make_unique<CExportProgress>();
    m_bRefining = true;
    // Without a thread of its own the first picture stays.
    if (!m_refinementThread.StartOne([this] { RefineRounds(); })) {
        m_bRefining = false;
        m_bRefined = true;
    }
}

bool CLiveColour::Restart(const Scene& scene, const CColourOptions& options,
                          const CDrawSurface& base)
{
    const bool sameBase = m_scene && m_scene->baseKey == scene.baseKey &&
                          m_scene->width == scene.width && m_scene->height == scene.height;
    m_scene = scene;
    m_state = kSeed;
    m_nPoints = 0;
    m_nMaxCount = 0;
    m_nShownPoints = 0;
    m_tone.emplace(options);
    m_mapOf = CColourExport::MapTable(m_renderer, options.weights);
    m_mapColours = CColourExport::ColoursOfMaps(m_renderer.MapCount());
    const int w = scene.width, h = scene.height;
    const auto fits = [w, h](const CDrawSurface& surface) {
        return surface.Width() == w && surface.Height() == h;
    };
    for (CDrawSurface* surface : {&m_base, &m_pictures[0], &m_pictures[1]})
        if (!fits(*surface) && !surface->Create(w, h))
            return false;
    if (!sameBase)
        m_base.CopyFrom(base);
    bool samples = m_samples.Width() == w && m_samples.Height() == h;
    if (samples) {
        const CThreadTeam::Use team(m_team);
        constexpr int kParts = 64;
        InBands(kParts, true, [this](int part) { m_samples.Clear(part, kParts); });
    } else {
        samples = m_samples.Create(w, h);
    }
    // Without the memory of its samples the picture is the base alone.
    if (samples && m_tone->IsValid())
        return true;
    m_pictures[std::size_t(m_nFront)].CopyFrom(base);
    m_scene.reset();
    return false;
}

bool CLiveColour::Draw(long long points, CExportProgress& progress)
{
    if (!m_renderer.DrawsPoints() || points <= 0)
        return true;
    // At least a pair of chunks for each thread, so that all of them draw a part of each round.
    const long long chunkPoints = std::clamp((points + 2LL * m_nThreads - 1) / (2LL * m_nThreads),
                                             kMinChunkPoints, kMaxChunkPoints);
    const CExportChunks chunks(m_state, points, chunkPoints);
    std::uint32_t most = 0;
    // The canvas as the export maps an inner area: one from the canvas's top left corner whose
    // bottom middle is the canvas origin, at an image zoom of 1.
    if (!m_renderer.RenderExportColours(
            m_samples, chunks, *m_mapOf, m_mapColours.data(), 2 * CanvasMapping::kOriginPixelX,
            CanvasMapping::kOriginPixelY, 0, 0, m_scene->zoom, 1.0, 1, m_nThreads, progress, most))
        return false;
    m_state = chunks.End();
    m_nPoints += points;
    m_nMaxCount = std::max(m_nMaxCount, most);
    return true;
}

bool CLiveColour::Paint(CDrawSurface& picture, const CDrawSurface& before, bool& changed,
                        CExportProgress& progress)
{
    m_tone->SetMaxCount(m_nMaxCount);
    const int w = m_base.Width(), h = m_base.Height();
    std::atomic<bool> anyChanged{false};
    InBands((h + kBandRows - 1) / kBandRows, true, [&](int band) {
        if (progress.IsCancelled())
            return;
        bool bandChanged = false;
        for (int y = band * kBandRows; y < std::min(h, (band + 1) * kBandRows); ++y) {
            const std::size_t row = std::size_t(y) * std::size_t(w);
            const std::uint32_t* base = m_base.Bits() + row;
            std::uint32_t* out = picture.Bits() + row;
            for (int x = 0; x < w;) {
                // Samples on a page without hits are all 0: the base shows there.
                bool hit = false;
                const int end = std::max(m_samples.PageEnd(x, y, hit), x + 1);
                if (!hit)
                    std::copy(base + x, base + end, out + x);
                else
                    for (int i = x; i < end; ++i)
                        out[i] = PixelFromColor(
                            m_tone->Over(ColorFromPixel(base[i]), m_samples.Sample(i, y)));
                x = end;
            }
            bandChanged = bandChanged || !std::equal(out, out + w, before.Bits() + row);
        }
        if (bandChanged)
            anyChanged = true;
    });
    changed = anyChanged;
    return !progress.IsCancelled();
}

void CLiveColour::Compose(CDrawSurface& out, const CDrawSurface* grid, const CDrawSurface* frames)
{
    const std::lock_guard lock(m_mutex);
    const CDrawSurface& picture = m_pictures[std::size_t(m_nFront)];
    const auto fits = [&picture](const CDrawSurface* layer) {
        return !layer || (layer->Width() == picture.Width() && layer->Height() == picture.Height());
    };
    if (picture.IsNull() || !fits(&out) || !fits(grid) || !fits(frames)) {
        out.CopyFrom(picture);
        if (grid)
            out.AndFrom(*grid);
        if (frames)
            out.AndFrom(*frames);
        return;
    }
    const int w = picture.Width(), h = picture.Height();
    const CThreadTeam::Use team(m_team);
    // While the refinement draws on the team, its threads are not free.
    InBands((h + kBandRows - 1) / kBandRows, !m_bRefining, [&](int band) {
        const std::size_t first = std::size_t(band) * kBandRows * std::size_t(w);
        const std::size_t end =
            std::min(first + kBandRows * std::size_t(w), std::size_t(w) * std::size_t(h));
        const std::uint32_t* p = picture.Bits();
        std::uint32_t* o = out.Bits();
        if (grid && frames) {
            const std::uint32_t* g = grid->Bits();
            const std::uint32_t* f = frames->Bits();
            for (std::size_t i = first; i < end; ++i)
                o[i] = p[i] & g[i] & f[i];
        } else {
            std::copy(p + first, p + end, o + first);
        }
    });
}

template <typename Work> void CLiveColour::InBands(int bands, bool allThreads, const Work& work)
{
    std::atomic<int> next{0};
    const auto take = [&](int) {
        for (int band; (band = next++) < bands;)
            work(band);
    };
    CWorkerThreads workers;
    if (allThreads)
        workers.StartUpTo(std::min(m_nThreads, bands), take);
    take(0);
}

void CLiveColour::RefineRounds()
{
    const CThreadTeam::Use team(m_team);
    CExportProgress& progress = *m_pRefinement;
    // Each round adds as many points as the picture has, so that it shows a visible step.
    while (m_nPoints < m_nMostPoints) {
        if (!Draw(std::min(m_nPoints, m_nMostPoints - m_nPoints), progress))
            break;
        // Only this thread changes which picture is in front while it runs.
        const int back = 1 - m_nFront;
        bool changed = false;
        if (!Paint(m_pictures[std::size_t(back)], m_pictures[std::size_t(m_nFront)], changed,
                   progress))
            break;
        {
            const std::lock_guard lock(m_mutex);
            m_nFront = back;
        }
        m_nShownPoints = m_nPoints;
        emit refined();
        if (!changed)
            break;
    }
    m_bRefined = true;
    m_bRefining = false;
}
