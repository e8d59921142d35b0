#pragma once

#include "platform/Colour.h"

class CCopyPage;
class CDrawSurface;
class CTamselDoc;

// The chaos game: one orbit point moved again and again by a randomly chosen page map, every
// position after a 20-step warm-up set as one pixel. Three variants differ only in surface,
// fill, count, colour and pixel mapping. Nothing is allocated and nothing is cached between
// calls; the maps are collected afresh from the page list in every call.
class CAttractorRenderer
{
public:
    static constexpr int kMaxMaps = 16;
    static constexpr int kPreviewPoints = 200000;
    static constexpr int kEffectPoints = 1000000;
    static constexpr int kWarmUpSteps = 20;

    // Copies the coefficients (a, b, c, d, e, f) of the first 16 pages of the list.
    void CollectMaps(const CCopyPage* head);

    // The green preview on white, over the document's canvas size, at the canvas zoom.
    void RenderPreview(CDrawSurface& layer, const CTamselDoc& doc);
    // The attractor in the pen colour on the background colour; points only when shown.
    void RenderEffect(CDrawSurface& layer, const CTamselDoc& doc, bool showEffect);
    // The exported picture: paper, the background-coloured inner area (left, top, width,
    // height) and, when shown, width * height * density points at the image zoom. Raises a
    // density of 1 or less to exactly 1, as the settings record keeps it.
    void RenderExport(CDrawSurface& surface, const CTamselDoc& doc, bool showEffect, int width,
                      int height, int left, int top, int totalWidth, int totalHeight);

    double m_maps[kMaxMaps][6] = {};
    int m_nMaps = 0;
};
