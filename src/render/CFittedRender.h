#pragma once

#include "CMapTable.h"
#include "base/Random.h"
#include "model/CAttractorBox.h"
#include "model/CCopyPage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class CExportProgress;
class CHitMask;

// The attractor drawn into a square hit mask with its bounding box fitted in, for the pictures
// that show an attractor whole at a size of their own (the library's thumbnails, the box count)
// rather than at the document's zooms. The points are drawn in chunks of kChunkPoints, each from
// an orbit of its own that starts in the middle of the box and is brought onto the attractor by
// kWarmUpSteps undrawn steps: the threads take chunks in turn, and the mask is the same on any
// number of them.
class CFittedRender
{
public:
    static constexpr long long kChunkPoints = 1 << 16;
    static constexpr int kWarmUpSteps = 64;

    // How the box lies in the mask: its larger side `span` pixels long, its top left corner
    // `corner` pixels right of and below the mask's, or with no corner in the middle of the mask.
    struct Fit
    {
        double span;
        std::optional<double> corner;
    };

    // Draws `points` points of the attractor of `maps` (finite coefficients, each value of a
    // draw choosing mapOf[value]) from the generator state `seed` into the square `mask`, with
    // `bounds` fitted in by `fit`, on up to `threads` threads; a point off the mask is left out.
    // A box of no size or of none that a double holds puts every point on one pixel. False when
    // `progress` was cancelled.
    static bool Draw(CHitMask& mask, const CAttractorBox::Bounds& bounds, const Fit& fit,
                     const std::vector<CCopyPage::Coefficients>& maps, const CMapTable& mapOf,
                     Random::State seed, long long points, int threads, CExportProgress& progress);

private:
    // Where a point lands in the mask. Halves of the coordinates, so that no difference
    // overflows for a box reaching across the whole range of a double; the difference taken
    // before scaling, so that a tiny box far from the origin keeps its digits.
    CFittedRender(CHitMask& mask, const CAttractorBox::Bounds& bounds, const Fit& fit);
    // Sets the pixel of (x, y), if it lies on the mask; safe from several threads at once.
    void Set(double x, double y) const;
    // The `count` points of chunk `chunk` into the mask.
    void DrawChunk(const std::vector<CCopyPage::Coefficients>& maps, const CMapTable& mapOf,
                   Random::State seed, long long chunk, long long count) const;

    std::uint64_t* m_pWords;
    std::size_t m_nWordsPerRow;
    double m_fSide;
    double m_fHalfXMin, m_fHalfYMax;
    double m_fPixelsPerHalf;
    double m_fLeft, m_fTop;      // the pixel of the box's top left corner
    double m_fStartX, m_fStartY; // the middle of the box, where the chunks' orbits start
};
