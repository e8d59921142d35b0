#include "CFrameLayerCache.h"

#include "model/CTamselDoc.h"

#include <cstring>

namespace {

// Compared as stored, so that a coefficient that is not a number still equals itself.
bool SameBits(const CCopyPage::Coefficients& a, const CCopyPage::Coefficients& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

} // namespace

CFrameLayerCache::Drawn CFrameLayerCache::Snapshot(const CCopyPage* page)
{
    return {page, page->GetCoefficients(), page == g_pHighlightPage};
}

void CFrameLayerCache::Invalidate()
{
    m_bValid = false;
    m_nPivot = -1;
}

void CFrameLayerCache::Refresh(CDrawSurface& layer, const CCopyPage* head, const CCopyPage* pivot,
                               const ClearFn& clear)
{
    // One pass over the pages finds what changed since they were drawn; it costs a small
    // fraction of drawing them.
    bool sameList = m_bValid && m_fZoom == g_fCanvasZoom;
    long long changed = -1;
    std::size_t i = 0;
    for (const CCopyPage* page = head; page && sameList; page = page->m_pNext, ++i) {
        if (i == m_drawn.size() || m_drawn[i].page != page ||
            m_drawn[i].highlight != (page == g_pHighlightPage)) {
            sameList = false;
        } else if (!SameBits(m_drawn[i].coefficients, page->GetCoefficients())) {
            if (changed >= 0)
                sameList = false; // a second page changed
            changed = static_cast<long long>(i);
        }
    }
    if (sameList && i != m_drawn.size())
        sameList = false;
    if (!sameList) {
        RedrawAll(layer, head, pivot, clear);
        return;
    }
    if (changed < 0)
        return;
    if (changed != m_nPivot) {
        // Another page than the expected one changed: the next steps of its drag are cheap.
        RedrawAll(layer, head, m_drawn[std::size_t(changed)].page, clear);
        return;
    }
    m_drawn[std::size_t(changed)] = Snapshot(m_drawn[std::size_t(changed)].page);
    RedrawPivot(layer, m_drawn[std::size_t(changed)]);
}

void CFrameLayerCache::RedrawAll(CDrawSurface& layer, const CCopyPage* head, const CCopyPage* pivot,
                                 const ClearFn& clear)
{
    m_drawn.clear();
    for (const CCopyPage* page = head; page; page = page->m_pNext)
        m_drawn.push_back(Snapshot(page));
    m_fZoom = g_fCanvasZoom;
    m_bValid = true;
    m_nPivot = -1;
    for (std::size_t k = 0; k < m_drawn.size() && pivot; ++k)
        if (m_drawn[k].page == pivot)
            m_nPivot = static_cast<long long>(k);

    if (m_nPivot < 0) {
        clear(layer);
        for (const Drawn& drawn : m_drawn)
            drawn.page->Draw(layer);
        return;
    }
    const int w = layer.Width(), h = layer.Height();
    if (m_dcBelow.Width() != w || m_dcBelow.Height() != h || m_dcAbove.Width() != w ||
        m_dcAbove.Height() != h) {
        if (!m_dcBelow.Create(w, h) || !m_dcAbove.Create(w, h)) {
            // Without the memory for the cached layers every change draws everything.
            m_dcBelow.Release();
            m_dcAbove.Release();
            m_nPivot = -1;
            RedrawAll(layer, head, nullptr, clear);
            return;
        }
    }
    clear(m_dcBelow);
    m_dcAbove.MakeTransparent();
    for (std::size_t k = 0; k < m_drawn.size(); ++k) {
        if (k < std::size_t(m_nPivot))
            m_drawn[k].page->Draw(m_dcBelow);
        else if (k > std::size_t(m_nPivot))
            m_drawn[k].page->Draw(m_dcAbove);
    }
    const QRect all(0, 0, w, h);
    layer.CopyFrom(m_dcBelow, all);
    layer.ResetDrawnArea();
    m_drawn[std::size_t(m_nPivot)].page->Draw(layer);
    m_rcPivot = layer.DrawnArea();
    layer.OverlayFrom(m_dcAbove, all);
}

void CFrameLayerCache::RedrawPivot(CDrawSurface& layer, const Drawn& now)
{
    // Where the page was: the pages before it, then those after it. Where it is now: those
    // before it (already there or restored), the page, then those after it over it.
    layer.CopyFrom(m_dcBelow, m_rcPivot);
    layer.OverlayFrom(m_dcAbove, m_rcPivot);
    const QRect stale = layer.DrawnArea();
    layer.ResetDrawnArea();
    now.page->Draw(layer);
    const QRect drawn = layer.DrawnArea();
    layer.OverlayFrom(m_dcAbove, drawn);
    m_rcPivot = drawn;
    // The layer's drawn area stays a bound of everything drawn since it was last cleared.
    layer.ExtendDrawnArea(stale);
}
