#include "CanvasFit.h"

#include "CanvasMapping.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace CanvasFit {

float ZoomOf(const CAttractorBox::Bounds& box)
{
    using CanvasMapping::kUnit;
    // A side reaching r from the origin, with p pixels for it there, needs a zoom of kUnit r / p.
    const double side = kUnit / 2 - kMarginPixels;
    const double perPixel =
        std::max({box.xMax / side, -box.xMin / side, box.yMax / (kUnit - kMarginPixels),
                  -box.yMin / (kBelowPixels - kMarginPixels)});
    const double zoom = std::max(1.0, kUnit * perPixel);
    return float(std::min(zoom, double(FLT_MAX)));
}

std::optional<float> ZoomOf(const QList<CCopyPage::Coefficients>& maps)
{
    if (maps.size() > kMaxFittedMaps)
        return std::nullopt;
    for (const CCopyPage::Coefficients& k : maps)
        if (!std::all_of(k.cbegin(), k.cend(), [](double v) { return std::isfinite(v); }))
            return std::nullopt;
    const CAttractorBox box(std::vector<CCopyPage::Coefficients>(maps.cbegin(), maps.cend()));
    if (!box.IsBounded())
        return std::nullopt;
    const CAttractorBox::Bounds outer = box.Outer();
    if (!std::isfinite(outer.Width()) || !std::isfinite(outer.Height()))
        return std::nullopt;
    return ZoomOf(outer);
}

} // namespace CanvasFit
