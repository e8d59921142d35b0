#include "CRepaintProbe.h"

#include "canvas/CTamselView.h"
#include "dialogs/CIfsInfoDlg.h"
#include "model/CCopyPage.h"
#include "model/CDocumentHost.h"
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
        // The bench prints its figures alone: the offscreen platform's notes on what it does
        // not support (raising a window, size hints) are dropped, errors still shown.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        // Static because QApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "tamsel-bench";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<QApplication>(argc, argv);
    }
    m_pDoc = std::make_unique<CTamselDoc>(CDocumentHost::Console(), &m_editors);
    // Added back to front, so that the first map ends up as the head page.
    for (auto map = maps.rbegin(); map != maps.rend(); ++map) {
        m_pDoc->AddPageWith(*map);
    }
    m_pView = std::make_unique<CTamselView>(m_pDoc.get());
    m_pView->resize(kWidth, kHeight);
    m_pView->show();
    // Exposure arrives through the event loop; the bound of 100 turns keeps a window that never
    // shows from hanging the program.
    for (int i = 0; i < 100 && !m_pView->windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (!m_pView->windowHandle()->isExposed() ||
        m_pView->GetLayer(CTamselView::Layer::Composition).Width() != kWidth ||
        m_pView->GetLayer(CTamselView::Layer::Composition).Height() != kHeight) {
        std::fprintf(stderr, "tamsel-bench: the canvas view is not on screen at %dx%d\n", kWidth,
                     kHeight);
        std::exit(1);
    }
    m_pDoc->m_pPageEditor->OpenEditor();
    if (maps.empty())
        return;
    // Inside the head page's frame, on none of its handles: the drag moves the whole page.
    m_ptDrag = QPoint(440, 540);
    // No release follows, so the drag stays open for DragStep.
    QMouseEvent press(QEvent::MouseButtonPress, m_ptDrag, m_pView->mapToGlobal(m_ptDrag),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView.get(), &press);
    QCoreApplication::processEvents();
    if (m_pView->GetDragHit() != HIT_INSIDE) {
        std::fprintf(stderr, "tamsel-bench: the drag does not start inside the head page\n");
        std::exit(1);
    }
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
CRepaintProbe::~CRepaintProbe() = default;

void CRepaintProbe::Repaint(bool showEffect)
{
    m_pView->SetEffectShown(showEffect);
    m_pView->RedrawNow();
}

void CRepaintProbe::SetColourPreview(bool on)
{
    m_pView->SetColourPreview(on);
}

void CRepaintProbe::Update()
{
    m_pView->SetEffectShown(false);
    m_pView->OnUpdate();
}

void CRepaintProbe::Move()
{
    m_pView->SetEffectShown(false);
    SendMove(m_ptMove, m_nMoveStep, 300, Qt::NoButton);
}

void CRepaintProbe::DragStep(bool showEffect)
{
    m_pView->SetEffectShown(showEffect);
    SendMove(m_ptDrag, m_nDragStep, 400, Qt::LeftButton);
}

void CRepaintProbe::SendMove(QPoint& point, int& step, int left, Qt::MouseButtons buttons)
{
    // Back and forth over 100 pixels, 2 pixels a movement.
    if (point.x() + step < left || point.x() + step > left + 100)
        step = -step;
    // Both references carry over to the next call. With left 300, x 400 and step 2, 402 would pass
    // the end, so the step becomes -2 and x 398.
    point.rx() += step;
    QMouseEvent move(QEvent::MouseMove, point, m_pView->mapToGlobal(point), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView.get(), &move);
}

void CRepaintProbe::RunQueued()
{
    QCoreApplication::processEvents();
}

void CRepaintProbe::OpenInfoWindow()
{
    m_pInfo = std::make_unique<CIfsInfoDlg>(*m_pDoc, nullptr);
    m_pInfo->show();
    QCoreApplication::processEvents();
}

void CRepaintProbe::CloseInfoWindow()
{
    m_pInfo.reset();
}
