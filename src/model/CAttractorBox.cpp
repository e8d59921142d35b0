#include "CAttractorBox.h"

#include "CIfsInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <queue>

namespace {

using Coefficients = CCopyPage::Coefficients;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Point
{
    double x, y;
    bool operator==(const Point& other) const = default;
};

double Dot(const Point& u, const Point& p)
{
    return u.x * p.x + u.y * p.y;
}

double Cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Point Apply(const Coefficients& m, const Point& p)
{
    return {m[0] * p.x + m[1] * p.y + m[4], m[2] * p.x + m[3] * p.y + m[5]};
}

// The corners of the convex hull of finite points, counter-clockwise (Andrew's monotone chain).
std::vector<Point> ConvexHull(std::vector<Point> points)
{
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

bool AllFinite(const std::vector<Point>& points)
{
    return std::all_of(points.begin(), points.end(),
                       [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// The images of `points` under every map.
std::vector<Point> Images(const std::vector<Coefficients>& maps, const std::vector<Point>& points)
{
    std::vector<Point> images;
    images.reserve(maps.size() * points.size());
    for (const Coefficients& k : maps)
        for (const Point& p : points)
            images.push_back(Apply(k, p));
    return images;
}

// The 2 x 2 linear part of a map, or of a word of maps.
struct Matrix
{
    double a, b, c, d;

    Matrix operator*(const Matrix& r) const
    {
        return {a * r.a + b * r.c, a * r.b + b * r.d, c * r.a + d * r.c, c * r.b + d * r.d};
    }
    double Largest() const
    {
        return std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
    }
    // The largest singular value: with q the length of the rotation part and r that of the
    // mirror part, q + r. Halved before adding, so that no sum overflows.
    double Norm() const
    {
        return std::hypot(a / 2 + d / 2, c / 2 - b / 2) + std::hypot(a / 2 - d / 2, c / 2 + b / 2);
    }
    // The largest size of an eigenvalue, of the matrix divided by its largest entry and scaled
    // back; nan when an entry is not finite.
    double SpectralRadius() const
    {
        const double s = Largest();
        if (!(s > 0) || !std::isfinite(s))
            return s == 0 ? 0 : std::nan("");
        const double half = (a / s + d / s) / 2;
        const double det = (a / s) * (d / s) - (b / s) * (c / s);
        const double disc = half * half - det;
        return s * (disc >= 0 ? std::abs(half) + std::sqrt(disc) : std::sqrt(det));
    }
};

Matrix LinearPart(const Coefficients& k)
{
    return {k[0], k[1], k[2], k[3]};
}

struct ContractionFound
{
    CAttractorBox::Verdict verdict;
    int steps = 0;
    double factor = 0; // the largest singular value of a word of `steps` maps
};

// The shortest length at which every word of maps contracts, trying at most kMaxProducts
// products. A word whose matrix has an eigenvalue of size 1 or more shows that the maps have
// no bounded attractor (its joint spectral radius is at least that).
ContractionFound FindContraction(const std::vector<Coefficients>& maps)
{
    std::vector<Matrix> base, level, next;
    for (const Coefficients& k : maps)
        base.push_back(LinearPart(k));
    level = base;
    std::size_t products = level.size();
    for (int steps = 1;; ++steps) {
        double largest = 0;
        for (const Matrix& m : level) {
            if (m.SpectralRadius() >= 1)
                return {CAttractorBox::Verdict::Unbounded};
            const double norm = m.Norm();
            largest = norm < 1 ? std::max(largest, norm) : kInfinity;
        }
        if (largest < 1)
            return {CAttractorBox::Verdict::Bounded, steps, largest};
        if (products + level.size() * base.size() > std::size_t(CAttractorBox::kMaxProducts))
            return {CAttractorBox::Verdict::Undecided};
        next.clear();
        for (const Matrix& m : level)
            for (const Matrix& k : base)
                next.push_back(m * k);
        products += next.size();
        level.swap(next);
    }
}

// The directions in which the hull's corners are kept, evenly round the circle; the four axis
// directions exactly.
std::vector<Point> HullDirections()
{
    std::vector<Point> directions(CAttractorBox::kHullCorners);
    for (int j = 0; j < CAttractorBox::kHullCorners; ++j) {
        const double angle = 2 * std::numbers::pi * j / CAttractorBox::kHullCorners;
        directions[std::size_t(j)] = {std::cos(angle), std::sin(angle)};
    }
    constexpr int kQuarter = CAttractorBox::kHullCorners / 4;
    static_assert(CAttractorBox::kHullCorners % 4 == 0);
    directions[0] = {1, 0};
    directions[kQuarter] = {0, 1};
    directions[2 * kQuarter] = {-1, 0};
    directions[3 * kQuarter] = {0, -1};
    return directions;
}

// For each direction (in order round the circle), the corner of the convex polygon `hull`
// (counter-clockwise) that reaches furthest in it. The corners that do follow the directions
// round, so one walk finds them all.
std::vector<std::size_t> FurthestCorners(const std::vector<Point>& hull,
                                         const std::vector<Point>& directions)
{
    const std::size_t n = hull.size();
    std::size_t i = 0;
    for (std::size_t k = 1; k < n; ++k)
        if (Dot(directions[0], hull[k]) > Dot(directions[0], hull[i]))
            i = k;
    std::vector<std::size_t> corners(directions.size());
    for (std::size_t j = 0; j < directions.size(); ++j) {
        for (std::size_t steps = 0; steps < n; ++steps) {
            const std::size_t following = (i + 1) % n;
            if (!(Dot(directions[j], hull[following]) > Dot(directions[j], hull[i])))
                break;
            i = following;
        }
        corners[j] = i;
    }
    return corners;
}

double SegmentDistance(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double t =
        length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from p to the convex polygon `hull` (counter-clockwise): 0 inside.
double DistanceTo(const Point& p, const std::vector<Point>& hull)
{
    const std::size_t n = hull.size();
    bool inside = n >= 3;
    double nearest = kInfinity;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = hull[i];
        const Point& b = hull[(i + 1) % n];
        inside = inside && Cross(a, b, p) >= 0;
        nearest = std::min(nearest, SegmentDistance(p, a, b));
    }
    return inside ? 0 : nearest;
}

// The Hausdorff distance of two convex polygons: the furthest any corner of one lies from the
// other.
double HausdorffDistance(const std::vector<Point>& p, const std::vector<Point>& q)
{
    double distance = 0;
    for (const Point& corner : p)
        distance = std::max(distance, DistanceTo(corner, q));
    for (const Point& corner : q)
        distance = std::max(distance, DistanceTo(corner, p));
    return distance;
}

double Support(const std::vector<Point>& corners, const Point& v)
{
    double furthest = -kInfinity;
    for (const Point& p : corners)
        furthest = std::max(furthest, Dot(v, p));
    return furthest;
}

// How far the attractor reaches in direction u: between `reached` (a point of the attractor
// reaches it) and reached + gap.
struct Reach
{
    double reached;
    double gap;
};

// The attractor is the union of its images under all words of a prefix-free complete set, so
// its reach in u is the largest over such words w of u . t_w + h(A_w^T u), h its own support
// function. The corners of `hull` (points of the attractor) give h from below; `error` (how far
// the attractor reaches beyond the hull) from above. The words reaching furthest are followed
// first; those that cannot beat the best by more than `tolerance` are dropped.
Reach Refine(const std::vector<Coefficients>& maps, const std::vector<Point>& hull, double error,
             const Point& u, double tolerance)
{
    struct Word
    {
        Matrix m;
        Point t;
        double upper;
        bool operator<(const Word& other) const { return upper < other.upper; }
    };
    double best = Support(hull, u);
    std::priority_queue<Word> words;
    words.push({{1, 0, 0, 1}, {0, 0}, best + error});
    double droppedUpper = best;
    for (int followed = 0; !words.empty() && followed < CAttractorBox::kMaxWords; ++followed) {
        if (words.top().upper <= best + tolerance)
            break;
        const Word word = words.top();
        words.pop();
        for (const Coefficients& k : maps) {
            const Matrix m = word.m * LinearPart(k);
            const Point t{word.m.a * k[4] + word.m.b * k[5] + word.t.x,
                          word.m.c * k[4] + word.m.d * k[5] + word.t.y};
            const Point v{m.a * u.x + m.c * u.y, m.b * u.x + m.d * u.y};
            const double lower = Dot(u, t) + Support(hull, v);
            const double upper = lower + std::hypot(v.x, v.y) * error;
            best = std::max(best, lower);
            if (upper > best + tolerance)
                words.push({m, t, upper});
            else
                droppedUpper = std::max(droppedUpper, upper);
        }
    }
    const double open = words.empty() ? best : words.top().upper;
    return {best, std::max({open, droppedUpper, best}) - best};
}

struct GrownHull
{
    std::vector<Point> corners; // counter-clockwise, points of the attractor
    double size;                // the larger side of their box
};

// Every word of maps contracts, so each map's fixed point exists and lies on the attractor, and
// so does every image of a point of it: the hull of the images grows towards the attractor's
// hull from inside. Its corners are capped at the furthest in kHullCorners directions, whose
// reach never shrinks from round to round. Nothing when a point is beyond the range of a double.
std::optional<GrownHull> GrowHull(const std::vector<Coefficients>& maps)
{
    std::vector<Point> hull;
    for (const Coefficients& k : maps)
        if (const auto fixed = CIfsInfo::FixedPoint(k))
            hull.push_back({(*fixed)[0], (*fixed)[1]});
    if (hull.empty())
        return std::nullopt;
    hull = ConvexHull(std::move(hull));
    const std::vector<Point> directions = HullDirections();
    constexpr std::size_t kQuarter = CAttractorBox::kHullCorners / 4;
    std::vector<double> reach(directions.size(), -kInfinity);
    double size = 0;
    for (int round = 0, calmRounds = 0; round < CAttractorBox::kMaxHullRounds && calmRounds < 3;
         ++round) {
        std::vector<Point> candidates = Images(maps, hull);
        candidates.insert(candidates.end(), hull.begin(), hull.end());
        if (!AllFinite(candidates))
            return std::nullopt;
        const std::vector<Point> grown = ConvexHull(std::move(candidates));
        const std::vector<std::size_t> furthest = FurthestCorners(grown, directions);
        double growth = 0;
        for (std::size_t j = 0; j < directions.size(); ++j) {
            const double now = Dot(directions[j], grown[furthest[j]]);
            growth = std::max(growth, now - reach[j]);
            reach[j] = now;
        }
        if (grown.size() <= directions.size()) {
            hull = grown;
        } else {
            hull.clear();
            for (std::size_t corner : furthest)
                if (hull.empty() || !(grown[corner] == hull.back()))
                    hull.push_back(grown[corner]);
            if (hull.size() > 1 && hull.front() == hull.back())
                hull.pop_back();
        }
        size = std::max(reach[0] + reach[2 * kQuarter], reach[kQuarter] + reach[3 * kQuarter]);
        calmRounds = growth <= 1e-3 * CAttractorBox::kBoxAccuracy * size ? calmRounds + 1 : 0;
    }
    return GrownHull{std::move(hull), size};
}

// How far the attractor can reach beyond the hull C: with Phi(C) the hull of C's images,
// d(C, attractor) <= d(C, Phi^n(C)) / (1 - rho_n) for words of n maps contracting by rho_n, and
// d(C, Phi^n(C)) <= d(C, Phi(C)) (1 + r + ... + r^(n-1)) for maps enlarging by r at most. Plus
// the rounding of the points, a few units in the last place of their size.
std::optional<double> ReachBeyond(const std::vector<Coefficients>& maps,
                                  const std::vector<Point>& hull,
                                  const ContractionFound& contraction)
{
    const std::vector<Point> stepped = Images(maps, hull);
    if (!AllFinite(stepped))
        return std::nullopt;
    double largestRatio = 0;
    for (const Coefficients& k : maps)
        largestRatio = std::max(largestRatio, LinearPart(k).Norm());
    double steps = 0;
    for (int n = 0; n < contraction.steps; ++n)
        steps += std::pow(largestRatio, n);
    double magnitude = 0;
    for (const Point& p : hull)
        magnitude = std::max({magnitude, std::abs(p.x), std::abs(p.y)});
    return (HausdorffDistance(hull, ConvexHull(stepped)) * steps +
            64 * std::numeric_limits<double>::epsilon() * magnitude) /
           (1 - contraction.factor);
}

} // namespace

CAttractorBox::CAttractorBox(const std::vector<CCopyPage::Coefficients>& maps)
{
    if (maps.empty())
        return;
    const ContractionFound contraction = FindContraction(maps);
    m_verdict = contraction.verdict;
    if (m_verdict != Verdict::Bounded)
        return;
    m_nContractingSteps = contraction.steps;
    m_verdict = Verdict::OutOfRange;
    const std::optional<GrownHull> grown = GrowHull(maps);
    if (!grown)
        return;
    const std::optional<double> error = ReachBeyond(maps, grown->corners, contraction);
    if (!error)
        return;
    const double tolerance =
        kBoxAccuracy * std::max(grown->size, std::numeric_limits<double>::min());
    const Reach right = Refine(maps, grown->corners, *error, {1, 0}, tolerance);
    const Reach top = Refine(maps, grown->corners, *error, {0, 1}, tolerance);
    const Reach left = Refine(maps, grown->corners, *error, {-1, 0}, tolerance);
    const Reach bottom = Refine(maps, grown->corners, *error, {0, -1}, tolerance);
    // Adding zero turns a negative zero into zero.
    m_inner = {-left.reached + 0.0, -bottom.reached + 0.0, right.reached + 0.0, top.reached + 0.0};
    m_dError = std::max({right.gap, top.gap, left.gap, bottom.gap});
    if (std::isfinite(m_inner.Width()) && std::isfinite(m_inner.Height()) &&
        std::isfinite(m_dError))
        m_verdict = Verdict::Bounded;
}

CAttractorBox::Bounds CAttractorBox::Outer() const
{
    return {m_inner.xMin - m_dError, m_inner.yMin - m_dError, m_inner.xMax + m_dError,
            m_inner.yMax + m_dError};
}
