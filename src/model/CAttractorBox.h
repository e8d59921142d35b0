#pragma once

#include "CCopyPage.h"

#include <vector>

// The bounding box of the attractor of affine maps, as far as it can be known, in time and
// memory bounded by the number of maps, whatever their shape:
// - whether the maps have an attractor at all: every word of some length contracts (at most
//   kMaxProducts products of matrices are tried);
// - points of the attractor: a convex hull of images of the fixed points, its corners capped
//   at kHullCorners;
// - how far the attractor can reach beyond that hull, from how far one more step of the maps
//   moves it (the collage bound), narrowed in the four directions of the box by following the
//   words of maps that reach furthest, up to kBoxAccuracy of the box's size or kMaxWords words.
class CAttractorBox
{
public:
    enum class Verdict
    {
        Bounded,    // Bounds() holds the attractor's box
        NoMaps,     // no map
        Unbounded,  // a word of maps enlarges: its matrix has an eigenvalue of size 1 or more
        Undecided,  // no length of words up to kMaxProducts products was found to contract
        OutOfRange, // the attractor reaches beyond the range of a double
    };

    struct Bounds
    {
        double xMin, yMin, xMax, yMax;
        double Width() const { return xMax - xMin; }
        double Height() const { return yMax - yMin; }
    };

    static constexpr int kMaxProducts = 1 << 16;
    static constexpr int kHullCorners = 256;
    static constexpr int kMaxHullRounds = 400;
    static constexpr int kMaxWords = 4096; // words followed in each direction of the box
    static constexpr double kBoxAccuracy = 1e-9;

    // `maps`: coefficients a..f, all finite.
    explicit CAttractorBox(const std::vector<CCopyPage::Coefficients>& maps);

    Verdict GetVerdict() const { return m_verdict; }
    bool IsBounded() const { return m_verdict == Verdict::Bounded; }
    // The box of the points of the attractor found (when bounded).
    const Bounds& Inner() const { return m_inner; }
    // The attractor reaches at most this far beyond Inner() on each side.
    double Error() const { return m_dError; }
    // Inner() grown by Error() on every side: the attractor lies inside.
    Bounds Outer() const;
    // Every word of this many maps contracts (0 when none was found).
    int ContractingSteps() const { return m_nContractingSteps; }

private:
    Verdict m_verdict = Verdict::NoMaps;
    Bounds m_inner{};
    double m_dError = 0;
    int m_nContractingSteps = 0;
};
