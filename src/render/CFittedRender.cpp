#include "CFittedRender.h"

#include "CExportProgress.h"
#include "CHitMask.h"
#include "base/CWorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <cmath>

bool CFittedRender::Draw(CHitMask& mask, const CAttractorBox::Bounds& bounds, const Fit& fit,
                         const std::vector<CCopyPage::Coefficients>& maps, const CMapTable& mapOf,
                         Random::State seed, long long points, int threads,
                         CExportProgress& progress)
{
    const CFittedRender render(mask, bounds, fit);
    const long long chunks = (std::max(points, 0LL) + kChunkPoints - 1) / kChunkPoints;
    progress.SetTotal(points);
    std::atomic<long long> nextChunk{0};
    const auto work = [&] {
        for (long long chunk; !progress.IsCancelled() && (chunk = nextChunk++) < chunks;) {
            const long long count = std::min(kChunkPoints, points - chunk * kChunkPoints);
            render.DrawChunk(maps, mapOf, seed, chunk, count);
            progress.Add(count);
        }
    };
    {
        // The chunks go to the threads that can be started, the same mask on any number.
        CWorkerThreads helpers;
        helpers.StartUpTo(int(std::min<long long>(threads, chunks)), [&work](int) { work(); });
        work();
    }
    return !progress.IsCancelled();
}

CFittedRender::CFittedRender(CHitMask& mask, const CAttractorBox::Bounds& bounds, const Fit& fit)
    : m_pWords(mask.Words()), m_nWordsPerRow(mask.WordsPerRow()), m_fSide(mask.Width()),
      m_fHalfXMin(bounds.xMin / 2), m_fHalfYMax(bounds.yMax / 2),
      m_fStartX(bounds.xMin / 2 + bounds.xMax / 2), m_fStartY(bounds.yMin / 2 + bounds.yMax / 2)
{
    const double halfWidth = bounds.xMax / 2 - bounds.xMin / 2;
    const double halfHeight = bounds.yMax / 2 - bounds.yMin / 2;
    const double halfExtent = std::max(halfWidth, halfHeight);
    m_fPixelsPerHalf = halfExtent > 0 ? fit.span / halfExtent : 0;
    if (!std::isfinite(m_fPixelsPerHalf))
        m_fPixelsPerHalf = 0;
    m_fLeft = fit.corner ? *fit.corner : (m_fSide - halfWidth * m_fPixelsPerHalf) / 2;
    m_fTop = fit.corner ? *fit.corner : (m_fSide - halfHeight * m_fPixelsPerHalf) / 2;
}

void CFittedRender::Set(double x, double y) const
{
    const double px = (x / 2 - m_fHalfXMin) * m_fPixelsPerHalf + m_fLeft;
    const double py = (m_fHalfYMax - y / 2) * m_fPixelsPerHalf + m_fTop;
    if (!(px >= 0 && px < m_fSide && py >= 0 && py < m_fSide))
        return;
    const unsigned column = unsigned(px);
    CHitMask::SetShared(m_pWords + std::size_t(py) * m_nWordsPerRow + column / 64,
                        std::uint64_t(1) << (column % 64));
}

void CFittedRender::DrawChunk(const std::vector<CCopyPage::Coefficients>& maps,
                              const CMapTable& mapOf, Random::State seed, long long chunk,
                              long long count) const
{
    // Each chunk its own stretch of the generator's sequence, its orbit from the middle of the
    // box brought onto the attractor by the warm-up.
    Random::State state = Random::JumpOf(chunk * (kChunkPoints + kWarmUpSteps))(seed);
    double x = m_fStartX, y = m_fStartY;
    for (long long i = -kWarmUpSteps; i < count; ++i) {
        state = state * Random::kMultiplier + Random::kIncrement;
        const double* m = maps[mapOf[std::uint32_t(Random::ValueOf(state))]].data();
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
        if (i >= 0)
            Set(x, y);
    }
}
