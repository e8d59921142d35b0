#pragma once

#include <QPoint>

#include <array>
#include <memory>
#include <vector>

class CTamselDoc;
class CTamselView;
class QApplication;

// One repaint of the canvas as a mouse movement asks for it: frames, preview (and the effect
// when shown), composition and the copy into the window's backing store, through a real
// CTamselView of 1920 x 1080 pixels on the offscreen platform, the page editor open beside it.
// Makes the QApplication it needs when the program has none.
class CRepaintProbe
{
public:
    using Map = std::array<double, 6>; // a, b, c, d, e, f

    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    // A document whose page list holds `maps` in list order, in a view on screen.
    explicit CRepaintProbe(const std::vector<Map>& maps);
    ~CRepaintProbe();
    CRepaintProbe(const CRepaintProbe&) = delete;
    CRepaintProbe& operator=(const CRepaintProbe&) = delete;

    void Repaint(bool showEffect);
    // The next movement of a drag that moves the head page back and forth, with the left button
    // held, sent through Qt's event system.
    void DragStep(bool showEffect);
    // Runs what the last events left queued: the page editor's repaint after a drag step.
    void RunQueued();

private:
    std::unique_ptr<QApplication> m_pApp;
    std::unique_ptr<CTamselDoc> m_pDoc;
    std::unique_ptr<CTamselView> m_pView;
    QPoint m_ptDrag;
    int m_nDragStep = 2;
};
