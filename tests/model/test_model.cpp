#include "CScriptedDocumentHost.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "TestMain.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Checks both directions of the list links.
bool LinksConsistent(const CTamselDoc& doc)
{
    // Starts as null, so a head page whose m_pPrev is set also fails. An empty list passes.
    const CCopyPage* prev = nullptr;
    for (const CCopyPage* p = doc.GetPageHead(); p; p = p->m_pNext) {
        if (p->m_pPrev != prev)
            return false;
        prev = p;
    }
    return true;
}

} // namespace

class TestModel : public QObject
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private slots:
    // Qt Test calls this before each test function and each data row. Without the reset, a zoom of
    // 0 from a hitTest row would leak into later tests, and g_pHighlightPage could still hold the
    // address of a local page that has gone out of scope.
    void init()
    {
        g_fCanvasZoom = 1.0f;
        g_pHighlightPage = nullptr;
        Random::Seed(42);
    }

    void newPagesNumberOnwardsWithRandomValues()
    {
        CCopyPage first;
        CCopyPage second;
        QCOMPARE(second.m_nId, first.m_nId + 1);
        QVERIFY(!first.m_pNext && !first.m_pPrev);
        QCOMPARE(first.m_nHitCode, int(HIT_NONE));
        // The values are random, so the ranges are checked over many pages; the fixed seed makes a
        // failure repeatable.
        for (int i = 0; i < 2000; ++i) {
            const CCopyPage page;
            QVERIFY(page.m_e >= 0 && page.m_e <= 0.5);
            QVERIFY(page.m_f >= 0 && page.m_f <= 0.5);
            QCOMPARE(page.m_c, -page.m_b);
            // The largest remainder of a draw modulo 600 is 599 and a cosine is at most 1 in size,
            // so the bound is 0.5 * 599 / 600, about 0.499. The limits on m_e and m_f include 0.5
            // because a draw of 32767 gives exactly that.
            QVERIFY(std::abs(page.m_a) <= 0.5 * 599 / 600 && std::abs(page.m_d) <= 0.5 * 599 / 600);
        }
    }

    void newPageFollowsTheFiveDraws()
    {
        Random::Seed(7);
        // The declarators are evaluated from left to right, so r1 to r5 hold the draws in the
        // order the constructor takes them. Reseeding with the same number then lets the page
        // consume the same five values.
        const int r1 = Random::Next(), r2 = Random::Next(), r3 = Random::Next();
        const int r4 = Random::Next(), r5 = Random::Next();
        Random::Seed(7);
        const CCopyPage page;
        // The shortened pi is part of the expected result. M_PI would move theta by up to about
        // 1e-7, far more than the relative 1e-12 that QCOMPARE tolerates for doubles.
        const double theta = (r1 % 360) / 180.0 * 3.1415926;
        QCOMPARE(page.m_e, r4 * 0.5 / 32767.0);
        QCOMPARE(page.m_f, r5 * 0.5 / 32767.0);
        // The same cosine scales both m_a and m_d; only the draws differ, r2 for one and r3 for
        // the other.
        QCOMPARE(page.m_a, (r2 % 600) * (0.5 * std::cos(theta)) / 600.0);
        QCOMPARE(page.m_d, (r3 % 600) * (0.5 * std::cos(theta)) / 600.0);
        QCOMPARE(page.m_c, std::sin(theta));
    }

    // At zoom 1 one unit is 600 pixels, the origin lies at (700, 650) and y grows upwards, so the
    // unit page covers x 400 to 1000 and y 50 to 650. Zoom divides the lengths: at 2 the left
    // corner is at 700 - 300 / 2 = 550 and the top edge at 650 - 600 / 2 = 350.
    void hitTest_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<CCopyPage::Coefficients>("coefficients");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("code");
        QTest::newRow("bottom edge") << 1.0f << kUnit << QPoint(500, 650) << int(HIT_INSIDE);
        QTest::newRow("below the edge") << 1.0f << kUnit << QPoint(500, 651) << int(HIT_NONE);
        QTest::newRow("origin") << 1.0f << kUnit << QPoint(700, 650) << int(HIT_ORIGIN);
        QTest::newRow("centre") << 1.0f << kUnit << QPoint(700, 350) << int(HIT_CENTER);
        QTest::newRow("top middle") << 1.0f << kUnit << QPoint(700, 50) << int(HIT_TOP_MIDDLE);
        // Handles reach less than 20 pixels: 1019 is 19 away from the corner at x = 1000 and still
        // hits, although it lies outside the square, while 1020 misses.
        QTest::newRow("corner 19 px")
            << 1.0f << kUnit << QPoint(1019, 650) << int(HIT_BOTTOM_RIGHT);
        QTest::newRow("corner 20 px") << 1.0f << kUnit << QPoint(1020, 650) << int(HIT_NONE);
        QTest::newRow("bottom left") << 1.0f << kUnit << QPoint(400, 650) << int(HIT_BOTTOM_LEFT);
        QTest::newRow("top right") << 1.0f << kUnit << QPoint(1000, 50) << int(HIT_TOP_RIGHT);
        QTest::newRow("top left") << 1.0f << kUnit << QPoint(400, 50) << int(HIT_TOP_LEFT);
        QTest::newRow("zoom 2 bottom left")
            << 2.0f << kUnit << QPoint(550, 650) << int(HIT_BOTTOM_LEFT);
        QTest::newRow("zoom 2 top right")
            << 2.0f << kUnit << QPoint(850, 350) << int(HIT_TOP_RIGHT);
        // A zoom of 0 leaves no usable scale, so even the origin must not be hit.
        QTest::newRow("zoom 0") << 0.0f << kUnit << QPoint(700, 650) << int(HIT_NONE);
        // A page without area: all seven marked points on pixel (760, 530), or a quarter-length
        // bottom edge from (925, 650) to (1075, 650) whose line runs through the unit page's
        // bottom-left corner (400, 650). They are met on their point or segment only.
        const CCopyPage::Coefficients point{0, 0, 0, 0, 0.1, 0.2};
        // The edge is 0.25 * 600 = 150 pixels long and centred at 700 + 300 = 1000, hence 925 to
        // 1075.
        const CCopyPage::Coefficients line{0.25, 0, 0, 0, 0.5, 0};
        QTest::newRow("point, far away") << 1.0f << point << QPoint(100, 100) << int(HIT_NONE);
        // All the marked points coincide here, so this row also fixes which code wins: the bottom
        // left one.
        QTest::newRow("point, on it") << 1.0f << point << QPoint(760, 530) << int(HIT_BOTTOM_LEFT);
        QTest::newRow("point, 20 px") << 1.0f << point << QPoint(780, 530) << int(HIT_NONE);
        QTest::newRow("point, on another page's handle")
            << 1.0f << point << QPoint(400, 650) << int(HIT_NONE);
        QTest::newRow("line, far away") << 1.0f << line << QPoint(100, 100) << int(HIT_NONE);
        // x = 960 is 35 pixels from the left end and 40 from the middle, beyond the reach of
        // either handle, so only the edge itself can answer.
        QTest::newRow("line, on the segment")
            << 1.0f << line << QPoint(960, 650) << int(HIT_INSIDE);
        QTest::newRow("line, beside the segment")
            << 1.0f << line << QPoint(960, 651) << int(HIT_NONE);
        QTest::newRow("line, on its line beyond the segment")
            << 1.0f << line << QPoint(1200, 650) << int(HIT_NONE);
        QTest::newRow("line, on another page's handle")
            << 1.0f << line << QPoint(400, 650) << int(HIT_NONE);
    }
    void hitTest()
    {
        QFETCH(float, zoom);
        QFETCH(CCopyPage::Coefficients, coefficients);
        QFETCH(QPoint, point);
        QFETCH(int, code);
        g_fCanvasZoom = zoom;
        CCopyPage page;
        page.SetCoefficients(coefficients);
        QCOMPARE(page.HitTest(point.x(), point.y()), code != HIT_NONE);
        // HitTest() leaves its detailed result in m_nHitCode, so this is read after the call; the
        // return value only tells whether it differs from HIT_NONE.
        QCOMPARE(page.m_nHitCode, code);
    }

    void hugeCoefficientsNeitherCrashNorHit()
    {
        CCopyPage page;
        // Infinity, NaN and values like 1e300 have no defined conversion to int, so neither hit
        // testing nor drawing may turn them into pixel positions unchecked.
        page.SetCoefficients({1e300, -1e300, INFINITY, NAN, 1e20, -1e20});
        QVERIFY(!page.HitTest(700, 650));
        CDrawSurface surface;
        QVERIFY(surface.Create(50, 50));
        page.Draw(surface); // must stay defined and finish
    }

    void angles_data()
    {
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("k");
        QTest::addColumn<double>("xAngle");
        QTest::newRow("right") << 1.0 << 0.0 << 0.0;
        QTest::newRow("up") << 0.0 << 1.0 << 90.0;
        QTest::newRow("left") << -1.0 << 0.0 << 180.0;
        QTest::newRow("down") << 0.0 << -1.0 << 270.0;
        QTest::newRow("zero") << 0.0 << 0.0 << 0.0;
        QTest::newRow("2,1") << 2.0 << 1.0 << 26.565051630228922;
        // The excess over 45 comes from converting radians with 3.1415926 instead of full pi: 45 *
        // pi / 3.1415926. The row "2,1" carries the same factor, whereas the axis directions are
        // expected to be exact.
        QTest::newRow("diagonal") << 1.0 << 1.0 << 45.00000076761726;
    }
    void angles()
    {
        QFETCH(double, h);
        QFETCH(double, k);
        QFETCH(double, xAngle);
        CCopyPage page;
        // The x vector (a, c) = (h, k); the y vector is the x vector turned by a right angle,
        // (b, d) = (-k, h), so both angles agree.
        page.SetCoefficients({h, -k, k, h, 0.3, -0.2});
        QCOMPARE(page.GetXAngle(), xAngle);
        QCOMPARE(page.GetYAngle(), xAngle);
    }

    void fixedPointMarkAndHighlightPen()
    {
        CCopyPage page;
        // The mark sits where the map sends a point to itself: x = 0.3x + 0.17y + 0.05 and y =
        // -0.11x + 0.41y - 0.07 give about (0.0408, -0.1262). At 600 pixels per unit that is about
        // (724.5, 725.7), so pixel (724, 725).
        page.SetCoefficients({0.3, 0.17, -0.11, 0.41, 0.05, -0.07});
        CDrawSurface plain, highlighted;
        QVERIFY(plain.Create(1400, 900));
        QVERIFY(highlighted.Create(1400, 900));
        page.Draw(plain);
        // Highlighting goes by the page's address, so the same page can be drawn both ways with
        // identical geometry.
        g_pHighlightPage = &page;
        page.Draw(highlighted);
        // The cross of the mark is centred on (724, 725); its circle is filled white.
        QCOMPARE(plain.GetPixel(724 - 10, 725), RGB(19, 19, 170));
        QCOMPARE(plain.GetPixel(724 + 9, 725), RGB(19, 19, 170));
        QCOMPARE(plain.GetPixel(724, 725 - 10), RGB(19, 19, 170));
        // Each differing pixel must be normal pen colour on one surface and highlight colour on
        // the other, which shows that highlighting changes the pen and moves nothing. The minimum
        // count keeps two equal or blank drawings from passing.
        int differing = 0;
        for (int y = 0; y < 900; ++y)
            for (int x = 0; x < 1400; ++x) {
                const COLORREF p = plain.GetPixel(x, y), h = highlighted.GetPixel(x, y);
                if (p != h) {
                    ++differing;
                    QCOMPARE(p, RGB(19, 19, 170));
                    QCOMPARE(h, RGB(255, 125, 66));
                }
            }
        QVERIFY(differing > 100);
    }

    void unitPageFramesTheSquare()
    {
        CCopyPage page;
        page.SetCoefficients(kUnit);
        CDrawSurface s;
        QVERIFY(s.Create(1200, 850));
        page.Draw(s);
        const COLORREF pen = RGB(19, 19, 170);
        QCOMPARE(s.GetPixel(400, 650), pen);
        QCOMPARE(s.GetPixel(999, 650), pen);
        QCOMPARE(s.GetPixel(1000, 649), pen);
        QCOMPARE(s.GetPixel(500, 50), pen);
        QCOMPARE(s.GetPixel(400, 300), pen);
        // A point well within the frame stays white: the page is outlined, not filled.
        QCOMPARE(s.GetPixel(500, 300), RGB(255, 255, 255));
    }

    void documentAddsAtTheHead()
    {
        CScriptedDocumentHost ui;
        CTamselDoc doc(ui);
        QSignalSpy updates(&doc, &CTamselDoc::viewsUpdateRequested);
        for (int i = 0; i < 3; ++i) {
            const qsizetype before = updates.size();
            doc.OnAddPage();
            QVERIFY(updates.size() > before); // each new page is shown
        }
        // With three pages, two steps from the head reach the tail, which is the page added first
        // and has the lowest id.
        const int first = doc.GetPageHead()->m_pNext->m_pNext->m_nId;
        QCOMPARE(IdsFromHead(doc), (QList<int>{first + 2, first + 1, first}));
        QVERIFY(LinksConsistent(doc));
        // Adding a page does not select it, so deletion needs a SelectPage() call first.
        QVERIFY(!doc.GetCurPage());
        QVERIFY(doc.IsModified());
    }

    void deletePrefersTheNewerNeighbour_data()
    {
        QTest::addColumn<int>("current"); // position from the head
        QTest::addColumn<QList<int>>("remaining");
        QTest::addColumn<int>("newCurrent");
        // Ids run 3, 2, 1 from the head. Deleting 2 selects 3, the neighbour towards the head;
        // only when the head itself goes does the selection fall to the older side, here 2.
        QTest::newRow("middle") << 1 << QList<int>{3, 1} << 3;
        QTest::newRow("head") << 0 << QList<int>{2, 1} << 2;
        QTest::newRow("tail") << 2 << QList<int>{3, 2} << 2;
    }
    void deletePrefersTheNewerNeighbour()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, remaining);
        QFETCH(int, newCurrent);
        // The host is declared before the document that refers to it, so it is destroyed after it.
        CScriptedDocumentHost ui;
        CTamselDoc doc(ui);
        for (int i = 0; i < 3; ++i)
            doc.OnAddPage();
        const int base = doc.GetPageHead()->m_nId - 3; // ids relative to the first page: 1, 2, 3
        CCopyPage* page = doc.GetPageHead();
        for (int i = 0; i < current; ++i)
            page = page->m_pNext;
        doc.SelectPage(page);
        // Highlights the page about to be deleted, to check that deletion clears the global
        // pointer rather than leaving it on a removed page.
        g_pHighlightPage = page;
        doc.OnDeletePage();
        QList<int> ids;
        for (int id : IdsFromHead(doc))
            ids << id - base;
        QCOMPARE(ids, remaining);
        QVERIFY(LinksConsistent(doc));
        QCOMPARE(doc.GetCurPage()->m_nId - base, newCurrent);
        QVERIFY(!g_pHighlightPage);
        QVERIFY(ui.messages.isEmpty());
    }

    void deletingTheLastPageThenAgainWarns()
    {
        CScriptedDocumentHost ui;
        CTamselDoc doc(ui);
        doc.OnAddPage();
        doc.SelectPage(doc.GetPageHead());
        doc.OnDeletePage();
        QVERIFY(!doc.GetPageHead() && !doc.GetCurPage());
        // A successful deletion is silent, so the single message expected below can only come from
        // the second call, which finds nothing selected.
        QVERIFY(ui.messages.isEmpty());
        doc.OnDeletePage();
        QCOMPARE(ui.messages, QStringList{u"删除失败，原因是未选中任何页，无法删除。"_s});
        QCOMPARE(ui.messageButtons.first(), CDocumentHost::Buttons::Ok);
    }

    // Each document reports through the host it was made with, whatever other documents exist.
    void eachDocumentReportsThroughItsOwnHost()
    {
        CScriptedDocumentHost first, second;
        CTamselDoc one(first), two(second);
        // A new document has no current page, so this call produces the warning without any setup.
        one.OnDeletePage();
        QCOMPARE(first.messages, QStringList{u"删除失败，原因是未选中任何页，无法删除。"_s});
        QVERIFY(second.messages.isEmpty());
    }

    void separateDocumentsShareTheCounter()
    {
        CTamselDoc one, two;
        one.OnAddPage();
        two.OnAddPage();
        // Adding alternately interleaves the ids: if the first is n, one holds n + 2 and n, and
        // two holds n + 1.
        one.OnAddPage();
        QCOMPARE(IdsFromHead(one).size(), 2);
        QCOMPARE(IdsFromHead(two).size(), 1);
        QVERIFY(IdsFromHead(one).first() > IdsFromHead(two).first());
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
