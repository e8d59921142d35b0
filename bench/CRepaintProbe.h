#pragma once

#include "dialogs/CDialogEditors.h"
#include "model/CCopyPage.h"

#include <QPoint>

#include <array>
#include <memory>
#include <vector>

class CIfsInfoDlg;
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
    using Map = CCopyPage::Coefficients;

    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    // A document whose page list holds `maps` in list order, in a view on screen. With maps, the
    // head page is pressed inside its frame, ready for a drag.
    explicit CRepaintProbe(const std::vector<Map>& maps);
    ~CRepaintProbe();
    CRepaintProbe(const CRepaintProbe&) = delete;
    CRepaintProbe& operator=(const CRepaintProbe&) = delete;

    CTamselDoc& Document() const { return *m_pDoc; }

    void Repaint(bool showEffect);
    // The canvas with the coloured picture (彩色预览) or the plain preview.
    void SetColourPreview(bool on);
    // The repaint after the document's update notice: every frame is drawn anew.
    void Update();
    // A movement over the canvas with no button held, back and forth.
    void Move();
    // The next movement of a drag that moves the head page back and forth, with the left button
    // held, sent through Qt's event system.
    void DragStep(bool showEffect);
    // Runs what the last events left queued: the page editor's repaint after a drag step.
    void RunQueued();
    // An IFS 信息 window on the document, following every change as in the program, and its
    // end, which stops the figures it computes in the background.
    void OpenInfoWindow();
    void CloseInfoWindow();

private:
    // The next movement of `point` by `step` within [left, left + 100], with `buttons` held.
    void SendMove(QPoint& point, int& step, int left, Qt::MouseButtons buttons);

    std::unique_ptr<QApplication> m_pApp;
    // The drag keeps the page editor up to date, as in the program.
    CDialogEditors m_editors;
    std::unique_ptr<CTamselDoc> m_pDoc;
    std::unique_ptr<CTamselView> m_pView;
    std::unique_ptr<CIfsInfoDlg> m_pInfo;
    QPoint m_ptDrag;
    int m_nDragStep = 2;
    QPoint m_ptMove{300, 300};
    int m_nMoveStep = 2;
};
