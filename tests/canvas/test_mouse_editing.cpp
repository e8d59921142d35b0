#include "CPaintCounter.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "MouseMove.h"
#include "PageEditorOf.h"
#include "TestMain.h"
#include "base/Random.h"
#include "canvas/CTamselView.h"
#include "dialogs/CPageEditorDlg.h"
#include "dialogs/CTSCtrl.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Coefficients = std::array<double, 6>; // a, b, c, d, e, f

constexpr COLORREF kHighlight = RGB(255, 125, 66);

} // namespace

class TestMouseEditing : public QObject
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private:
    std::unique_ptr<CScriptedUiServices> m_ui;
    std::unique_ptr<CTamselDoc> m_doc;
    std::unique_ptr<CTamselView> m_view;
    CCopyPage* m_page = nullptr;

    CTSCtrl& Editor() const { return PageEditorOf(*m_doc); }
    QString Shown(int id) const { return Editor().Window()->Edit(id)->text(); }
    void OpenEditor()
    {
        Editor().OpenEditor();
        QVERIFY(Editor().Window());
        QVERIFY(QTest::qWaitForWindowExposed(Editor().Window()));
    }
    void Move(QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendMouseMove(m_view.get(), pos, buttons, modifiers);
    }
    // The unit page and then `others` linked in with none of them current, as a document file
    // opens its pages; the newest page.
    CCopyPage* PagesWithoutCurrent(std::initializer_list<Coefficients> others)
    {
        m_doc->OnNewDocument();
        m_page = m_doc->AddPageWith(kUnit);
        CCopyPage* newest = m_page;
        for (const Coefficients& page : others)
            newest = m_doc->AddPageWith(page);
        return newest;
    }

private slots:
    void init()
    {
        g_fCanvasZoom = 1.0f;
        g_pHighlightPage = nullptr;
        Random::Seed(5);
        m_ui = std::make_unique<CScriptedUiServices>();
        m_doc = std::make_unique<CTamselDoc>(m_ui->documentHost, &m_ui->editors);
        m_page = m_doc->AddPageWith(kUnit);
        m_doc->SelectPage(m_page);
        m_doc->SetModifiedFlag(false);
        m_view = std::make_unique<CTamselView>(m_doc.get());
        m_view->resize(1300, 900);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup()
    {
        m_view.reset();
        m_doc.reset();
        m_ui.reset();
    }

    void dragFollowsThePointer_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<int>("hit");
        QTest::addColumn<Coefficients>("expected");

        QTest::newRow("corner up") << QPoint(1000, 650) << QList<QPoint>{{1000, 350}}
                                   << int(HIT_BOTTOM_RIGHT) << Coefficients{1, 0, 1, 1, 0, 0};
        QTest::newRow("centre right") << QPoint(700, 350) << QList<QPoint>{{850, 350}}
                                      << int(HIT_CENTER) << Coefficients{1, 0.5, 0, 1, 0, 0};
        QTest::newRow("inside, one event")
            << QPoint(550, 500) << QList<QPoint>{{610, 470}} << int(HIT_INSIDE)
            << Coefficients{1, 0, 0, 1, 0.1, 0.04999999999999999};
        QTest::newRow("inside, several events")
            << QPoint(550, 500) << QList<QPoint>{{560, 497}, {577, 490}, {590, 481}, {610, 470}}
            << int(HIT_INSIDE) << Coefficients{1, 0, 0, 1, 0.1, 0.05};
        QTest::newRow("top left handle")
            << QPoint(400, 50) << QList<QPoint>{{500, 120}} << int(HIT_TOP_LEFT) << kUnit;
        QTest::newRow("origin handle")
            << QPoint(703, 648) << QList<QPoint>{{640, 600}} << int(HIT_ORIGIN) << kUnit;
    }
    void dragFollowsThePointer()
    {
        QFETCH(QPoint, press);
        QFETCH(QList<QPoint>, moves);
        QFETCH(int, hit);
        QFETCH(Coefficients, expected);
        OpenEditor();

        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, press);
        QCOMPARE(m_view->GetDragHit(), hit);
        QCOMPARE(m_view->GetDragPage(), m_page);
        QCOMPARE(m_view->GetLastPoint(), press);
        // Stale values in the editor show whether the drag refreshes it even when it moves
        // nothing.
        Editor().m_dA = Editor().m_dF = 42;
        for (const QPoint& pos : moves)
            QTest::mouseMove(m_view.get(), pos);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, moves.last());

        const Coefficients got = m_page->GetCoefficients();
        for (std::size_t k = 0; k < got.size(); ++k)
            QCOMPARE(got[k], expected[k]);
        if (moves.size() == 1)
            QVERIFY(got == expected); // one event computes exactly these doubles
        QCOMPARE(m_view->GetLastPoint(), moves.last());
        QCOMPARE(m_doc->IsModified(), expected != kUnit);

        const std::array<std::pair<int, double>, 6> shown{{{IDC_A, m_page->m_a},
                                                           {IDC_B, m_page->m_b},
                                                           {IDC_C, m_page->m_c},
                                                           {IDC_D, m_page->m_d},
                                                           {IDC_E, m_page->m_e},
                                                           {IDC_F, m_page->m_f}}};
        for (const auto& [id, value] : shown)
            QCOMPARE(Shown(id), QString::number(value, 'g', 15));
        QCOMPARE(Editor().m_dA, m_page->m_a);
        QCOMPARE(Editor().m_dF, m_page->m_f);
        QCOMPARE(Editor().m_dScaleX, m_page->GetXLength());
        QCOMPARE(Editor().m_dRotY, m_page->GetYAngle());
    }

    void onlyTheLeftButtonAloneDrags_data()
    {
        QTest::addColumn<Qt::MouseButtons>("buttons");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("drags");

        QTest::newRow("left") << Qt::MouseButtons(Qt::LeftButton)
                              << Qt::KeyboardModifiers(Qt::NoModifier) << true;
        QTest::newRow("left with Alt")
            << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
        QTest::newRow("left with Shift") << Qt::MouseButtons(Qt::LeftButton)
                                         << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("left with Ctrl") << Qt::MouseButtons(Qt::LeftButton)
                                        << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("left and right")
            << (Qt::LeftButton | Qt::RightButton) << Qt::KeyboardModifiers(Qt::NoModifier) << false;
        QTest::newRow("no button")
            << Qt::MouseButtons(Qt::NoButton) << Qt::KeyboardModifiers(Qt::NoModifier) << false;
    }
    void onlyTheLeftButtonAloneDrags()
    {
        QFETCH(Qt::MouseButtons, buttons);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, drags);
        QVERIFY(m_view->hasMouseTracking());
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(1000, 650));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(1000, 650));
        CPaintCounter paints;
        m_view->installEventFilter(&paints);

        Move(QPoint(1000, 350), buttons, modifiers);
        QVERIFY(paints.count >= 1); // at once, dragging or not
        QCOMPARE(m_view->GetLastPoint(), QPoint(1000, 350));
        QCOMPARE(m_page->GetCoefficients(), (drags ? Coefficients{1, 0, 1, 1, 0, 0} : kUnit));
        QCOMPARE(m_doc->IsModified(), drags);
    }

    void pressWhileTheEffectIsShownChangesNothing()
    {
        CCopyPage* aside = m_doc->AddPageWith(kAside);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(1000, 650));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(1000, 650));
        m_view->SetEffectShown(true);
        g_pHighlightPage = nullptr;

        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(320, 300));
        QCOMPARE(m_doc->GetCurPage(), m_page);
        QCOMPARE(m_view->GetDragPage(), m_page);
        QCOMPARE(m_view->GetDragHit(), int(HIT_BOTTOM_RIGHT));
        QCOMPARE(m_view->GetLastPoint(), QPoint(1000, 650));
        QCOMPARE(g_pHighlightPage, nullptr);
        QCOMPARE(aside->m_nHitCode, int(HIT_NONE));
        // The drag state of the earlier press still applies.
        QTest::mouseMove(m_view.get(), QPoint(1000, 350));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(1000, 350));
        QCOMPARE(m_page->GetCoefficients(), (Coefficients{1, 0, 1, 1, 0, 0}));
        QCOMPARE(aside->GetCoefficients(), kAside);
    }

    void currentPageWinsWhereOverlapping_data()
    {
        QTest::addColumn<bool>("unitIsCurrent");
        QTest::addColumn<int>("hit");

        QTest::newRow("current underneath") << true << int(HIT_INSIDE);
        QTest::newRow("none current, head first") << false << int(HIT_BOTTOM_RIGHT);
    }
    void currentPageWinsWhereOverlapping()
    {
        QFETCH(bool, unitIsCurrent);
        QFETCH(int, hit);
        // Its bottom-right handle lies at (730, 530), inside the unit page's frame.
        const Coefficients overlapping{0.5, 0, 0, 0.5, -0.2, 0.2};
        CCopyPage* over =
            unitIsCurrent ? m_doc->AddPageWith(overlapping) : PagesWithoutCurrent({overlapping});
        CCopyPage* winner = unitIsCurrent ? m_page : over;

        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(730, 530));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(730, 530));
        QCOMPARE(m_doc->GetCurPage(), winner);
        QCOMPARE(m_view->GetDragPage(), winner);
        QCOMPARE(g_pHighlightPage, winner);
        QCOMPARE(m_view->GetDragHit(), hit);
        QCOMPARE(m_view->GetLastPoint(), QPoint(730, 530));
    }

    void pressOnAnotherPageSelectsIt()
    {
        CCopyPage* aside = m_doc->AddPageWith(kAside);
        OpenEditor();
        Editor().LoadFromPage(*m_page);

        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(320, 300));
        QCOMPARE(m_doc->GetCurPage(), aside);
        QCOMPARE(m_view->GetDragPage(), aside);
        QCOMPARE(g_pHighlightPage, aside);
        QCOMPARE(m_view->GetDragHit(), int(HIT_INSIDE));
        QCOMPARE(Shown(IDC_A), u"0.25"_s);
        QCOMPARE(Shown(IDC_E), u"-0.7"_s);
        QCOMPARE(Shown(IDC_F), u"0.5"_s);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).GetPixel(240, 350), RGB(19, 19, 170));

        // The next movement repaints: the pressed page shows in the highlight colour.
        QTest::mouseMove(m_view.get(), QPoint(320, 300));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(320, 300));
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).GetPixel(240, 350), kHighlight);
        QCOMPARE(aside->GetCoefficients(), kAside);
    }

    void collapsedPageAtTheHeadLeavesOlderPagesPickable_data()
    {
        QTest::addColumn<Coefficients>("collapsed");
        QTest::addColumn<QPoint>("own");
        // On pixel (760, 530); from (925, 650) to (1075, 650), on the line of the unit page's
        // bottom edge.
        QTest::newRow("a point") << Coefficients{0, 0, 0, 0, 0.1, 0.2} << QPoint(760, 530);
        QTest::newRow("a segment") << Coefficients{0.25, 0, 0, 0, 0.5, 0} << QPoint(960, 650);
    }
    void collapsedPageAtTheHeadLeavesOlderPagesPickable()
    {
        QFETCH(Coefficients, collapsed);
        QFETCH(QPoint, own);
        CCopyPage* head = PagesWithoutCurrent({collapsed});

        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(400, 650));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(400, 650));
        QCOMPARE(m_doc->GetCurPage(), m_page);
        QCOMPARE(m_view->GetDragHit(), int(HIT_BOTTOM_LEFT));

        // The collapsed page itself is still picked on its own point or segment.
        head = PagesWithoutCurrent({collapsed});
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, own);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, own);
        QCOMPARE(m_doc->GetCurPage(), head);
    }

    void releaseAndPressOnEmptyCanvasKeepTheCurrentPage()
    {
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(1000, 650));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(1100, 700));
        QCOMPARE(m_view->GetDragHit(), int(HIT_BOTTOM_RIGHT));
        QCOMPARE(m_view->GetDragPage(), m_page);
        QCOMPARE(m_view->GetLastPoint(), QPoint(1000, 650));
        QCOMPARE(m_page->GetCoefficients(), kUnit);

        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(m_doc->GetCurPage(), m_page);
        QCOMPARE(m_view->GetDragPage(), m_page);
        QCOMPARE(g_pHighlightPage, m_page);
        QCOMPARE(m_view->GetDragHit(), int(HIT_NONE));
        QCOMPARE(m_view->GetLastPoint(), QPoint(1000, 650));
        Editor().m_dA = 42;
        QTest::mouseMove(m_view.get(), QPoint(150, 120));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(150, 120));
        QCOMPARE(m_page->GetCoefficients(), kUnit);
        QCOMPARE(Editor().m_dA, 1.0);
        QVERIFY(!m_doc->IsModified());
    }

    // Pressed on the canvas, the drag goes on when the pointer leaves it and ends with the
    // release there: the movements go through the window system as a person's would.
    void dragLeavingTheCanvasEndsCleanly()
    {
        QWidget container;
        container.resize(1500, 1000);
        m_view->setParent(&container);
        m_view->setGeometry(0, 0, 1300, 900);
        const auto giveBack = qScopeGuard([this] { m_view->setParent(nullptr); });
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QWindow* window = container.windowHandle();

        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(1000, 650));
        QTest::mouseMove(window, QPoint(1400, 650));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(1400, 650));
        QCOMPARE(m_page->m_a, 2 * ((1400 - 700) / 600.0));
        QCOMPARE(m_page->m_c, 0.0);

        QTest::mouseMove(window, QPoint(1000, 650));
        QCOMPARE(m_page->m_a, 2 * ((1400 - 700) / 600.0));
    }
};

TAMSEL_TEST_MAIN(TestMouseEditing)
#include "test_mouse_editing.moc"
