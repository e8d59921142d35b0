#include "CRepaintProbe.h"

#include "canvas/CTamselView.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"

#include <QApplication>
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
    m_pDoc = std::make_unique<CTamselDoc>();
    for (auto map = maps.rbegin(); map != maps.rend(); ++map) {
        auto* page = new CCopyPage;
        page->m_a = (*map)[0];
        page->m_b = (*map)[1];
        page->m_c = (*map)[2];
        page->m_d = (*map)[3];
        page->m_e = (*map)[4];
        page->m_f = (*map)[5];
        m_pDoc->AddPage(page);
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
}

CRepaintProbe::~CRepaintProbe() = default;

void CRepaintProbe::Repaint(bool showEffect)
{
    m_pView->m_bShowEffect = showEffect ? 1 : 0;
    m_pView->RedrawNow();
}
