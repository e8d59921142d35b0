#include "CIfsInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

static_assert(std::numeric_limits<long double>::max_exponent >
                  2 * std::numeric_limits<double>::max_exponent,
              "a product of two doubles must fit in a long double");

namespace {

bool IsFinite(const CCopyPage::Coefficients& k)
{
    return std::all_of(k.begin(), k.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

CIfsInfo::CIfsInfo(const CCopyPage* head, Extent extent, Choice choice)
{
    const bool byProbability = choice == Choice::ByProbability;
    const std::size_t most = extent == Extent::AllPages ? std::numeric_limits<std::size_t>::max()
                             : byProbability            ? std::size_t(kMaxChosenMaps)
                                                        : std::size_t(kMaxDrawnMaps);
    for (const CCopyPage* page = head; page && m_maps.size() < most; page = page->m_pNext) {
        // By probability the drawn pages can lie anywhere in the list.
        if (extent == Extent::DrawnPages && byProbability && !IsChosen(page->GetProbability()))
            continue;
        m_maps.push_back(AnalyseMap(*page));
        m_maps.back().probability = page->GetProbability();
    }
    Summarise(choice);
}

CIfsInfo::CIfsInfo(const std::vector<CCopyPage::Coefficients>& rows)
{
    int number = 0;
    for (const CCopyPage::Coefficients& k : rows)
        m_maps.push_back(AnalyseMap(CCopyPage(++number, k)));
    Summarise();
}

namespace {

// (I - A) x = t divided by its largest entry, so that neither the determinant nor the products
// overflow for huge coefficients; `singular` when it has no unique solution.
struct FixedPointSystem
{
    double p, q, r, s, e, f, det;
    bool singular;

    explicit FixedPointSystem(const CCopyPage::Coefficients& k)
    {
        const double largest =
            std::max({std::abs(1 - k[0]), std::abs(k[1]), std::abs(k[2]), std::abs(1 - k[3])});
        singular = !(largest > 0) || !std::isfinite(largest);
        if (singular)
            return;
        p = (1 - k[0]) / largest, q = -k[1] / largest, r = -k[2] / largest;
        s = (1 - k[3]) / largest, e = k[4] / largest, f = k[5] / largest;
        det = p * s - q * r;
        singular = !std::isfinite(det) ||
                   std::abs(det) <= 1e-14 * std::max(std::abs(p * s), std::abs(q * r));
    }
};

} // namespace

std::optional<std::array<double, 2>> CIfsInfo::FixedPoint(const CCopyPage::Coefficients& k)
{
    const FixedPointSystem system(k);
    if (system.singular)
        return std::nullopt;
    // By Cramer's rule. Adding zero turns a negative zero into zero: a fixed point at (0, -0)
    // is at (0, 0).
    const double x = (system.e * system.s - system.q * system.f) / system.det + 0.0;
    const double y = (system.p * system.f - system.r * system.e) / system.det + 0.0;
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return std::array<double, 2>{x, y};
}

CIfsInfo::Map CIfsInfo::AnalyseMap(const CCopyPage& page)
{
    Map map;
    map.nId = page.m_nId;
    map.k = page.GetCoefficients();
    map.finite = IsFinite(map.k);
    const long double a = map.k[0], b = map.k[1], c = map.k[2], d = map.k[3];
    map.determinant = a * d - b * c + 0.0L;
    // The singular values in closed form: with q the length of the rotation part
    // ((a + d) / 2, (c - b) / 2) and r that of the mirror part ((a - d) / 2, (c + b) / 2), they
    // are q + r and |q - r|; the smaller one as |det| / (q + r), which keeps its digits when the
    // two parts are nearly equal.
    const long double q = std::hypot((a + d) / 2, (c - b) / 2);
    const long double r = std::hypot((a - d) / 2, (c + b) / 2);
    map.ratio = q + r;
    map.minRatio = map.ratio > 0 ? std::abs(map.determinant) / map.ratio : 0;
    // Equal singular values: a rotation (r = 0) or a mirror (q = 0), times the ratio.
    map.similarity = std::min(q, r) <= kSimilarityTolerance * map.ratio;
    map.reflection = map.similarity && r > q;
    map.rotation = page.GetXAngle() + 0.0;
    map.fixedPoint = FixedPoint(map.k);
    map.fixedPointOutOfRange = !map.fixedPoint && !FixedPointSystem(map.k).singular;
    return map;
}

void CIfsInfo::Summarise(Choice choice)
{
    m_choice = choice;
    const bool byProbability = choice == Choice::ByProbability;
    std::vector<std::size_t> drawn;
    for (std::size_t i = 0; i < m_maps.size(); ++i) {
        if (byProbability ? IsChosen(m_maps[i].probability) && drawn.size() < kMaxChosenMaps
                          : i < std::size_t(kMaxDrawnMaps))
            drawn.push_back(i);
    }
    if (drawn.size() < std::size_t(kMinDrawnMaps))
        drawn.clear();
    m_nDrawn = int(drawn.size());
    std::vector<double> ratios;
    bool allSimilar = true;
    long double logSum = 0, weightSum = 0;
    for (const std::size_t i : drawn) {
        Map& map = m_maps[i];
        map.drawn = true;
        if (!map.finite) {
            m_nonFinitePages.push_back(map.nId);
            continue;
        }
        ratios.push_back(double(map.ratio));
        allSimilar = allSimilar && map.similarity;
        // With equal chances every weight is 1, and the mean is the plain one.
        const long double weight = byProbability ? map.probability : 1;
        logSum += weight * std::log(map.ratio);
        weightSum += weight;
    }
    if (ratios.empty())
        return;
    m_dMeanLogRatio = double(logSum / weightSum);
    const bool every = std::all_of(ratios.begin(), ratios.end(), [](double r) { return r < 1; });
    m_contraction = every                   ? Contraction::Contracting
                    : m_dMeanLogRatio < 0.0 ? Contraction::OnAverage
                                            : Contraction::NotContracting;
    if (allSimilar)
        m_similarityDimension = SolveSimilarityDimension(ratios);
}

std::vector<CCopyPage::Coefficients> CIfsInfo::FiniteDrawnMaps() const
{
    std::vector<CCopyPage::Coefficients> maps;
    for (const Map& map : m_maps)
        if (map.drawn && map.finite)
            maps.push_back(map.k);
    return maps;
}

std::optional<double> CIfsInfo::SolveSimilarityDimension(const std::vector<double>& ratios)
{
    std::vector<double> positive;
    for (double r : ratios) {
        if (!(r >= 0 && r < 1))
            return std::nullopt;
        if (r > 0)
            positive.push_back(r);
    }
    // A map onto a point adds no dimension: 0^D = 0 for every D > 0.
    if (positive.size() <= 1)
        return 0.0;
    const auto [smallest, largest] = std::minmax_element(positive.begin(), positive.end());
    const double n = double(positive.size());
    // n * rmax^D = 1 and n * rmin^D = 1 bracket the root of the decreasing sum.
    double low = std::log(n) / -std::log(*smallest);
    double high = std::log(n) / -std::log(*largest);
    double d = (low + high) / 2;
    for (int i = 0; i < 200 && high - low > 0; ++i) {
        double sum = -1, slope = 0;
        for (double r : positive) {
            const double term = std::pow(r, d);
            sum += term;
            slope += term * std::log(r);
        }
        if (sum > 0)
            low = d;
        else if (sum < 0)
            high = d;
        else
            return d;
        // Newton's step where it stays inside the bracket, halving otherwise.
        const double newton = slope < 0 ? d - sum / slope : low - 1;
        const double next = newton > low && newton < high ? newton : (low + high) / 2;
        if (next == d)
            break;
        d = next;
    }
    return d;
}
