#pragma once

#include "CCopyPage.h"

#include <optional>
#include <vector>

// What the mathematics of the page maps says about the picture: per map its determinant, its
// contraction ratio (the largest singular value of the 2 x 2 matrix), whether it is a
// similarity and its fixed point; for the maps the picture draws whether they contract, their
// similarity dimension and the attractor's bounding box in canvas units. Plain numbers, no
// widgets: the info window and `tamsel --info` show the same object.
class CIfsInfo
{
public:
    // Two singular values closer than this (relative) count as equal: a similarity typed with
    // six or seven digits is still recognised as one.
    static constexpr double kSimilarityTolerance = 1e-6;
    // The pages a picture is drawn from: the first 16 of the list, and none at all with fewer
    // than two (one map has no attractor worth showing). The renderer follows this rule.
    static constexpr int kMaxDrawnMaps = 16;
    static constexpr int kMinDrawnMaps = 2;

    struct Map
    {
        int nId = 0;
        CCopyPage::Coefficients k{};
        double determinant = 0;
        double ratio = 0;    // largest singular value
        double minRatio = 0; // smallest singular value
        bool similarity = false;
        bool reflection = false; // a similarity that mirrors (negative determinant)
        // Direction of the image of the x axis, degrees in [0, 360), as the page editor's
        // "X旋转" shows it.
        double rotation = 0;
        std::optional<std::array<double, 2>> fixedPoint; // none when I - A is singular
        bool drawn = false; // one of the pages the picture is drawn from

        bool Contracts() const { return ratio < 1; }
    };

    enum class Contraction
    {
        NoPicture,   // fewer than two pages: nothing is drawn
        Contracting, // every ratio < 1
        OnAverage,   // the mean of the logarithms of the ratios < 0
        NotContracting,
    };

    struct Bounds
    {
        double xMin, yMin, xMax, yMax;
        double Width() const { return xMax - xMin; }
        double Height() const { return yMax - yMin; }
    };

    // The figures of the maps of the page list `head` (head first).
    explicit CIfsInfo(const CCopyPage* head);
    // The same from coefficient rows, numbered 1, 2, ... in that order.
    explicit CIfsInfo(const std::vector<CCopyPage::Coefficients>& rows);

    static Map AnalyseMap(const CCopyPage& page);

    const std::vector<Map>& Maps() const { return m_maps; }
    int DrawnCount() const { return m_nDrawn; }
    Contraction GetContraction() const { return m_contraction; }
    // The mean of ln(ratio) over the drawn maps (the chaos game picks each equally often).
    double MeanLogRatio() const { return m_dMeanLogRatio; }
    // D with sum r_i^D = 1, when every drawn map is a contracting similarity.
    std::optional<double> SimilarityDimension() const { return m_similarityDimension; }
    // The attractor's bounding box, when the drawn maps have a bounded attractor.
    std::optional<Bounds> BoundingBox() const { return m_bounds; }
    // The coefficients of the drawn maps, in drawing order.
    std::vector<CCopyPage::Coefficients> DrawnMaps() const;

    // Solves sum r_i^D = 1 for ratios in [0, 1); nothing when a ratio is 1 or more.
    static std::optional<double> SolveSimilarityDimension(const std::vector<double>& ratios);
    // The bounding box of the attractor of `maps`, from the convex hulls of the images of the
    // maps' fixed points, grown until it stops growing; nothing when it grows without bound.
    static std::optional<Bounds> AttractorBounds(const std::vector<CCopyPage::Coefficients>& maps);

private:
    void Summarise();

    std::vector<Map> m_maps;
    int m_nDrawn = 0;
    Contraction m_contraction = Contraction::NoPicture;
    double m_dMeanLogRatio = 0;
    std::optional<double> m_similarityDimension;
    std::optional<Bounds> m_bounds;
};
