#pragma once

#include "CCopyPage.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

// What the mathematics of the page maps says about the picture: per map its determinant, its
// contraction ratio (the largest singular value of the 2 x 2 matrix), whether it is a
// similarity and its fixed point; for the maps the picture draws whether they contract and
// their similarity dimension. Plain numbers, no widgets: the info window and `tamsel --info`
// show the same object. Drawn pages whose coefficients are not all finite are named and left
// out of the figures of the system, which they would turn into nan.
//
// The attractor's box (CAttractorBox) takes longer: callers compute it apart, off the window's
// thread, from FiniteDrawnMaps().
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
    // When the document chooses maps by probability: the first 256 pages whose probability is
    // finite and above 0, each weighed by it (the renderer's map tables hold that many).
    static constexpr int kMaxChosenMaps = 256;
    enum class Choice
    {
        EqualChances,
        ByProbability,
    };
    // Whether a page of probability `p` is among those drawn by probability, as long as fewer
    // than kMaxChosenMaps came before it.
    static bool IsChosen(double p) { return std::isfinite(p) && p > 0; }

    struct Map
    {
        int nId = 0;
        CCopyPage::Coefficients k{};
        bool finite = true; // every coefficient a finite number
        // In the wider type, where the product of two finite coefficients always fits: a map
        // of 1e300 x has the determinant 1e600, not inf.
        long double determinant = 0;
        long double ratio = 0;    // largest singular value
        long double minRatio = 0; // smallest singular value
        bool similarity = false;
        bool reflection = false; // a similarity that mirrors (negative determinant)
        // Direction of the image of the x axis, degrees in [0, 360), as the page editor's
        // "X旋转" shows it.
        double rotation = 0;
        // None when I - A is singular, or when the point lies beyond the range of a double
        // (fixedPointOutOfRange).
        std::optional<std::array<double, 2>> fixedPoint;
        bool fixedPointOutOfRange = false;
        bool drawn = false; // one of the pages the picture is drawn from
        double probability = CCopyPage::kDefaultProbability;

        bool Contracts() const { return ratio < 1; }
    };

    enum class Contraction
    {
        NoPicture,   // fewer than two pages: nothing is drawn
        Contracting, // every ratio < 1
        OnAverage,   // the mean of the logarithms of the ratios < 0
        NotContracting,
    };

    enum class Extent
    {
        AllPages,   // Maps() holds every page
        DrawnPages, // Maps() holds the pages a picture is drawn from, for callers that go
                    // through the others themselves (AnalyseMap); by probability only the
                    // chosen ones
    };

    // The figures of the maps of the page list `head` (head first), drawn by `choice`.
    explicit CIfsInfo(const CCopyPage* head, Extent extent = Extent::AllPages,
                      Choice choice = Choice::EqualChances);
    // The same from coefficient rows, numbered 1, 2, ... in that order.
    explicit CIfsInfo(const std::vector<CCopyPage::Coefficients>& rows);

    static Map AnalyseMap(const CCopyPage& page);
    // The fixed point of x -> A x + t; none when I - A is singular or the point lies beyond
    // the range of a double.
    static std::optional<std::array<double, 2>> FixedPoint(const CCopyPage::Coefficients& k);

    const std::vector<Map>& Maps() const { return m_maps; }
    int DrawnCount() const { return m_nDrawn; }
    Choice GetChoice() const { return m_choice; }
    // The numbers of the drawn pages left out of the figures: a coefficient nan or infinite.
    const std::vector<int>& NonFinitePages() const { return m_nonFinitePages; }
    Contraction GetContraction() const { return m_contraction; }
    // The mean of ln(ratio) over the finite drawn maps, each weighed by how often the chaos
    // game picks it; -inf when one of them maps onto a point.
    double MeanLogRatio() const { return m_dMeanLogRatio; }
    // D with sum r_i^D = 1, when every finite drawn map is a contracting similarity.
    std::optional<double> SimilarityDimension() const { return m_similarityDimension; }
    // The coefficients of the drawn maps that are all finite, in drawing order: the maps the
    // figures of the system are of.
    std::vector<CCopyPage::Coefficients> FiniteDrawnMaps() const;

    // Solves sum r_i^D = 1 for ratios in [0, 1); nothing when a ratio is 1 or more.
    static std::optional<double> SolveSimilarityDimension(const std::vector<double>& ratios);

private:
    void Summarise(Choice choice = Choice::EqualChances);

    std::vector<Map> m_maps;
    Choice m_choice = Choice::EqualChances;
    std::vector<int> m_nonFinitePages;
    int m_nDrawn = 0;
    Contraction m_contraction = Contraction::NoPicture;
    double m_dMeanLogRatio = 0;
    std::optional<double> m_similarityDimension;
};
