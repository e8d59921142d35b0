#include "CRepaintProbe.h"

#include "canvas/CTamselView.h"
#include "dialogs/CDialogEditors.h"
#include "model/CCopyPage.h"
#include "model/CPageEditor.h"
#include "model/CTamselDoc.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

CRepaintProbe::CRepaintProbe(const std::vector<Map>& maps)
{
    if (!QCoreApplication::instance()) {
        // Measured without a display, the same on every machine.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tamsel-bench";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    // The drag keeps the page editor up to date, as in the program.
    CDialogEditors::Install();
    m_pDoc = std::make_unique<CTamselDoc>();
    for (auto map = maps.rbegin(); map != maps.rend(); ++map) {
        m_pDoc->AddPageWith(*map);
    }
    m_pView = std::make_unique<CTamselView>(m_pDoc.get());
    m_pView->resize(kWidth, kHeight);
    m_pView->show();
    for (int i = 0; i < 100 && !m_pView->windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (!m_pView->windowHandle()->isExposed() || m_pView->m_dcCompose.Width() != kWidth ||
        m_pView->m_dcCompose.Height() != kHeight) {
        std::fprintf(stderr, "tamsel-bench: the canvas view is not on screen at %dx%d\n", kWidth,
                     kHeight);
        std::exit(1);
    }
    m_pDoc->m_pPageEditor->OpenEditor();
    // Inside the head page's frame, on none of its handles: the drag moves the whole page.
    m_ptDrag = QPoint(440, 540);
    QMouseEvent press(QEvent::MouseButtonPress, m_ptDrag, m_pView->mapToGlobal(m_ptDrag),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView.get(), &press);
    QCoreApplication::processEvents();
    if (m_pView->m_nDragHit != HIT_INSIDE) {
        std::fprintf(stderr, "tamsel-bench: the drag does not start inside the head page\n");
        std::exit(1);
    }
}

CRepaintProbe::~CRepaintProbe() = default;

void CRepaintProbe::Repaint(bool showEffect)
{
    m_pView->m_bShowEffect = showEffect ? 1 : 0;
    m_pView->RedrawNow();
}

void CRepaintProbe::DragStep(bool showEffect)
{
    m_pView->m_bShowEffect = showEffect ? 1 : 0;
    // Back and forth over 100 pixels, 2 pixels a movement.
    if (m_ptDrag.x() + m_nDragStep < 400 || m_ptDrag.x() + m_nDragStep > 500)
        m_nDragStep = -m_nDragStep;
    m_ptDrag.rx() += m_nDragStep;
    QMouseEvent move(QEvent::MouseMove, m_ptDrag, m_pView->mapToGlobal(m_ptDrag), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView.get(), &move);
}

void CRepaintProbe::RunQueued()
{
    QCoreApplication::processEvents();
}
