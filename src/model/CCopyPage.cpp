#include "CCopyPage.h"

#include "CSettingsRecord.h"
#include "CanvasMapping.h"
#include "base/CDrawSurface.h"
#include "base/CSelectionGuard.h"
#include "base/Random.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

int g_nPageCounter = 0;
const CCopyPage* g_pHighlightPage = nullptr;

namespace {

constexpr COLORREF kPenPlain = RGB(19, 19, 170);
constexpr COLORREF kPenHighlight = RGB(255, 125, 66);
constexpr int kCrossArm = 10;
constexpr int kMarkRadius = 5;
constexpr double kHandleRadiusSquared = 20.0 * 20.0;

struct CanvasPoint
{
    int x;
    int y;
};

// A position saturated at the int range (huge coefficients) stays saturated when an arm or a
// radius is added, instead of overflowing.
int Shifted(int position, int offset)
{
    return int(std::clamp<long long>(static_cast<long long>(position) + offset, INT_MIN, INT_MAX));
}

void DrawCross(CDrawSurface& surface, int x, int y)
{
    surface.MoveTo(Shifted(x, -kCrossArm), y);
    surface.LineTo(Shifted(x, kCrossArm), y);
    surface.MoveTo(x, Shifted(y, -kCrossArm));
    surface.LineTo(x, Shifted(y, kCrossArm));
}

double TriangleArea(CanvasPoint p, CanvasPoint q, CanvasPoint r)
{
    const double px = p.x, py = p.y, qx = q.x, qy = q.y, rx = r.x, ry = r.y;
    return ((px * qy + qx * ry + rx * py) - (qx * py + rx * qy + px * ry)) / 2;
}

// Whether m lies on the segment from p to q, ends included, in exact integer arithmetic (the
// products of two coordinate differences need more than 64 bits).
bool OnSegment(CanvasPoint p, CanvasPoint q, CanvasPoint m)
{
    const long long ux = static_cast<long long>(q.x) - p.x, uy = static_cast<long long>(q.y) - p.y;
    const long long vx = static_cast<long long>(m.x) - p.x, vy = static_cast<long long>(m.y) - p.y;
    if (__int128(ux) * vy != __int128(uy) * vx)
        return false;
    return m.x >= std::min(p.x, q.x) && m.x <= std::max(p.x, q.x) && m.y >= std::min(p.y, q.y) &&
           m.y <= std::max(p.y, q.y);
}

double DirectionDegrees(double h, double k)
{
    if (k == 0)
        return h < 0 ? 180 : 0;
    if (h == 0)
        return k < 0 ? 270 : 90;
    const double t = std::atan(k / h);
    if (t < 0)
        return k > 0 ? (t + kPi) * 180 / kPi : (t + kTwoPi) * 180 / kPi;
    return k < 0 ? (t + kPi) * 180 / kPi : t * 180 / kPi;
}

} // namespace

CCopyPage::CCopyPage() : m_nId(++g_nPageCounter)
{
    const int r1 = Random::Next();
    const int r2 = Random::Next();
    const int r3 = Random::Next();
    const int r4 = Random::Next();
    const int r5 = Random::Next();
    const double theta = (r1 % 360) / 180.0 * kPi;
    const int s1 = r2 % 600;
    const int s2 = r3 % 600;
    m_e = r4 * 0.5 / 32767.0;
    m_f = r5 * 0.5 / 32767.0;
    const double k = 0.5 * std::cos(theta);
    m_a = s1 * k / CanvasMapping::kUnit;
    m_d = s2 * k / CanvasMapping::kUnit;
    m_c = std::sin(theta);
    m_b = -std::sin(theta);
}

CCopyPage::CCopyPage(int nId, const Coefficients& k) : m_nId(nId)
{
    SetCoefficients(k);
}

void CCopyPage::SetCoefficients(const Coefficients& k)
{
    m_a = k[0];
    m_b = k[1];
    m_c = k[2];
    m_d = k[3];
    m_e = k[4];
    m_f = k[5];
}

bool CCopyPage::IsProbability(double p)
{
    return std::isfinite(p) && p >= 0;
}

bool CCopyPage::CarriesProbabilities(const CCopyPage* head, bool usesProbabilities)
{
    if (usesProbabilities)
        return true;
    for (const CCopyPage* page = head; page; page = page->m_pNext)
        if (page->m_fProbability != kDefaultProbability)
            return true;
    return false;
}

void CCopyPage::MapToCanvas(double u, double v, int& x, int& y) const
{
    using namespace CanvasMapping;
    const double z = g_fCanvasZoom;
    x = PixelX(kUnit * m_a * u + kUnit * m_b * v + kUnit * m_e, z);
    y = PixelY(kUnit * m_c * u + kUnit * m_d * v + kUnit * m_f, z);
}

void CCopyPage::Draw(CDrawSurface& surface) const
{
    CSelectionGuard guard(
        surface, CPen{PenStyle::Solid, 1, this == g_pHighlightPage ? kPenHighlight : kPenPlain});

    const std::array<std::array<double, 2>, 5> outline{
        {{-0.5, 0}, {0.5, 0}, {0.5, 1}, {-0.5, 1}, {-0.5, 0}}};
    int x = 0, y = 0;
    MapToCanvas(outline[0][0], outline[0][1], x, y);
    surface.MoveTo(x, y);
    for (std::size_t i = 1; i < outline.size(); ++i) {
        MapToCanvas(outline[i][0], outline[i][1], x, y);
        surface.LineTo(x, y);
    }

    const std::array<std::array<double, 2>, 4> handles{{{0.5, 0}, {0, 0.5}, {0, 0}, {0, 1}}};
    for (const auto& handle : handles) {
        MapToCanvas(handle[0], handle[1], x, y);
        DrawCross(surface, x, y);
    }

    // Twenty steps of the map from the origin approach its fixed point (for a contraction).
    double fx = 0, fy = 0;
    for (int i = 0; i < 20; ++i) {
        fx = m_a * fx + m_b * fy + m_e;
        fy = m_c * fx + m_d * fy + m_f;
    }
    const double z = g_fCanvasZoom;
    const int mx = CanvasMapping::PixelX(CanvasMapping::kUnit * fx, z);
    const int my = CanvasMapping::PixelY(CanvasMapping::kUnit * fy, z);
    DrawCross(surface, mx, my);
    surface.Ellipse(Shifted(mx, -kMarkRadius), Shifted(my, -kMarkRadius), Shifted(mx, kMarkRadius),
                    Shifted(my, kMarkRadius));
}

bool CCopyPage::HitTest(int x, int y)
{
    m_nHitCode = HIT_NONE;
    struct Handle
    {
        double u, v;
        int code;
    };
    static constexpr std::array<Handle, 7> kHandles{{{-0.5, 0, HIT_BOTTOM_LEFT},
                                                     {0.5, 0, HIT_BOTTOM_RIGHT},
                                                     {0.5, 1, HIT_TOP_RIGHT},
                                                     {-0.5, 1, HIT_TOP_LEFT},
                                                     {0, 0, HIT_ORIGIN},
                                                     {0, 0.5, HIT_CENTER},
                                                     {0, 1, HIT_TOP_MIDDLE}}};
    std::array<CanvasPoint, 7> points{};
    for (std::size_t i = 0; i < kHandles.size(); ++i)
        MapToCanvas(kHandles[i].u, kHandles[i].v, points[i].x, points[i].y);
    for (std::size_t i = 0; i < kHandles.size(); ++i) {
        const double dx = double(points[i].x) - x, dy = double(points[i].y) - y;
        if (dx * dx + dy * dy < kHandleRadiusSquared) {
            m_nHitCode = kHandles[i].code;
            return true;
        }
    }

    const CanvasPoint q1 = points[0], q2 = points[1], q3 = points[2], q4 = points[3];
    const CanvasPoint m{x, y};
    const double frame = std::abs(TriangleArea(q1, q3, q4)) + std::abs(TriangleArea(q1, q2, q3));
    if (frame == 0) {
        // A frame without area (a point or a line) would contain every point whose triangles
        // have no area either: the whole line through it, or the whole canvas for a point.
        // It is met only on its outline.
        if (OnSegment(q1, q2, m) || OnSegment(q2, q3, m) || OnSegment(q3, q4, m) ||
            OnSegment(q4, q1, m))
            m_nHitCode = HIT_INSIDE;
        return m_nHitCode != HIT_NONE;
    }
    const double sum = std::abs(TriangleArea(q3, q4, m)) + std::abs(TriangleArea(q2, q3, m)) +
                       std::abs(TriangleArea(q4, q1, m)) + std::abs(TriangleArea(q1, q2, m));
    if (frame >= sum)
        m_nHitCode = HIT_INSIDE;
    return m_nHitCode != HIT_NONE;
}

CCopyPage::Vector CCopyPage::ImageOfUnitX() const
{
    // Differences of the images of (1, 0) and (0, 0), as the canvas would measure them.
    return {(m_a + 0 * m_b + m_e) - (0 * m_a + 0 * m_b + m_e),
            (m_c + 0 * m_d + m_f) - (0 * m_c + 0 * m_d + m_f)};
}

CCopyPage::Vector CCopyPage::ImageOfUnitY() const
{
    return {(0 * m_a + m_b + m_e) - (0 * m_a + 0 * m_b + m_e),
            (0 * m_c + m_d + m_f) - (0 * m_c + 0 * m_d + m_f)};
}

double CCopyPage::GetXAngle() const
{
    const Vector v = ImageOfUnitX();
    return DirectionDegrees(v.h, v.k);
}

double CCopyPage::GetYAngle() const
{
    // The unit y vector's image turned clockwise by a right angle: 0 degrees means straight up.
    const Vector v = ImageOfUnitY();
    return DirectionDegrees(v.k, -v.h);
}

double CCopyPage::GetXLength() const
{
    const Vector v = ImageOfUnitX();
    return std::sqrt(v.h * v.h + v.k * v.k);
}

double CCopyPage::GetYLength() const
{
    const Vector v = ImageOfUnitY();
    return std::sqrt(v.h * v.h + v.k * v.k);
}
