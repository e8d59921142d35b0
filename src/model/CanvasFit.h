#pragma once

#include "CAttractorBox.h"
#include "CCopyPage.h"

#include <QList>

#include <optional>

// The canvas zoom that fits an attractor's box into the unit square's frame with a margin.
// The canvas keeps the world origin fixed at the middle of the frame's bottom edge, so the zoom
// alone must bring every side of the box in: at zoom z the frame spans x from -z/2 to z/2 and y
// from 0 to z, and below the origin the canvas shows z/3 more (200 of its pixels). Every side of
// the box keeps kMarginPixels from those edges; the zoom is never below 1, the frame's own
// scale, so that a small attractor is not blown up (the page frames and handles would outgrow
// the canvas).
namespace CanvasFit {

constexpr double kMarginPixels = 30; // a twentieth of the frame's side
constexpr double kBelowPixels = 200; // of the canvas's drawing area under the origin
constexpr int kMaxFittedMaps = 32;   // the box of more maps may take more than half a second

// The zoom for a box of finite bounds, at most the largest float.
float ZoomOf(const CAttractorBox::Bounds& box);

// ZoomOf() the box of the attractor of `maps`, when that box is known: at most kMaxFittedMaps
// maps, all finite, with a bounded attractor; none otherwise.
std::optional<float> ZoomOf(const QList<CCopyPage::Coefficients>& maps);

} // namespace CanvasFit
