#include "CAppFixture.h"
#include "CPaintCounter.h"
#include "CScriptedUiServices.h"
#include "FrameCommands.h"
#include "KnownAttractors.h"
#include "MouseMove.h"
#include "TestMain.h"
#include "base/CommandIds.h"
#include "canvas/CTamselView.h"
#include "dialogs/CIfsInfoDlg.h"
#include "model/CAttractorBox.h"
#include "model/CTamselDoc.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;
using namespace KnownAttractors;

namespace {

const QString kComputing = u"计算中…"_s;

struct Box
{
    double xMin, xMax, yMin, yMax, error;
};

// The figures of the bounds text, or nothing when it is not a box.
std::optional<Box> ParseBounds(const QString& text)
{
    static const QRegularExpression pattern(
        u"^x 从 (%1) 到 (%1)，y 从 (%1) 到 (%1)（宽 (%1)，高 (%1)，画布单位(?:，误差不超过 (%1))?）$"_s
            .arg(u"[-+.0-9e]+"_s));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto at = [&](int i) { return match.captured(i).toDouble(); };
    return Box{at(1), at(2), at(3), at(4), match.captured(7).isEmpty() ? 0 : at(7)};
}

// Where a million points of the chaos game of `maps` fall, every map as often: the attractor's
// box seen from inside, found without the window's way of finding it.
Box CloudOf(const Maps& maps)
{
    std::mt19937 random(7);
    constexpr double inf = std::numeric_limits<double>::infinity();
    Box box{inf, -inf, inf, -inf, 0};
    double x = 0, y = 0;
    for (int i = 0; i < 1000000; ++i) {
        const Coefficients& m = maps[random() % maps.size()];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
        if (i < 100) // on its way to the attractor
            continue;
        box = {std::min(box.xMin, x), std::max(box.xMax, x), std::min(box.yMin, y),
               std::max(box.yMax, y), 0};
    }
    return box;
}

// The contrast ratio of two colours by their relative luminances, as WCAG 2 defines it.
double ContrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A palette of `base` and `text` for views, `window` and `windowText` for the rest.
QPalette PaletteOf(QColor window, QColor windowText, QColor base, QColor text)
{
    QPalette palette(windowText, window, window.lighter(), window.darker(), window.darker(150),
                     text, windowText, base, window);
    palette.setColor(QPalette::AlternateBase, base.lighter(110));
    return palette;
}

} // namespace

Q_DECLARE_METATYPE(Maps)

class TestIfsInfo : public QObject, private CAppFixture
{
    Q_OBJECT

private:
    std::vector<const CCopyPage*> m_pages; // as OpenInfoOn added them

    CIfsInfoDlg* OpenInfo()
    {
        Choose(Main(), ID_VIEW_IFS_INFO);
        auto* window = Main()->findChild<CIfsInfoDlg*>();
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }
    static QString Cell(const CIfsInfoDlg* window, int row, int column)
    {
        const QTableWidgetItem* item = window->PageTable()->item(row, column);
        return item ? item->text() : QString();
    }
    // The row of page `id`.
    static int RowOf(const CIfsInfoDlg* window, int id)
    {
        for (int row = 0; row < window->PageTable()->rowCount(); ++row)
            if (Cell(window, row, CIfsInfoDlg::ColPage) == QString::number(id))
                return row;
        return -1;
    }
    // True once the bounds have come from the window's worker.
    static bool BoundsArrive(CIfsInfoDlg* window)
    {
        QSignalSpy shown(window, &CIfsInfoDlg::boundsShown);
        return window->BoundsText() != kComputing || shown.wait(20000);
    }
    // Pages of `maps` added in that order, in the window from the View menu.
    CIfsInfoDlg* OpenInfoOn(const Maps& maps)
    {
        Start();
        m_pages.clear();
        for (const Coefficients& k : maps)
            m_pages.push_back(Doc()->AddPageWith(k));
        Doc()->UpdateAllViews();
        return OpenInfo();
    }
    // The table row of the page of maps[i].
    int RowOfMap(const CIfsInfoDlg* window, int i) const
    {
        return RowOf(window, m_pages[std::size_t(i)]->m_nId);
    }

private slots:
    void init() { InitApp(); }
    void cleanup() { CleanupApp(); }

    // IFS 信息 opens at the lower right corner of its frame and on the screen, not centred over
    // the canvas where the pages are; closed and opened again, it is where the user put it.
    void opensBesideTheCanvas()
    {
        Start();
        CIfsInfoDlg* window = OpenInfo();
        QVERIFY(window);
        const QRect available = Main()->screen()->availableGeometry();
        const QRect outer = window->frameGeometry();
        QVERIFY2(available.contains(outer), qPrintable(u"%1,%2 %3x%4"_s.arg(outer.x())
                                                           .arg(outer.y())
                                                           .arg(outer.width())
                                                           .arg(outer.height())));
        const QRect frame = Main()->frameGeometry() & available;
        QCOMPARE(outer.right(), frame.right());
        QCOMPARE(outer.bottom(), frame.bottom());

        const QPoint put = available.topLeft() + QPoint(10, 20);
        window->move(put);
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(OpenInfo(), window);
        QCOMPARE(window->pos(), put);
    }

    // The similarity and the note of a page, which may be cut short in their columns, are read
    // whole in the tip over their cells.
    void longTextsAreReadInTheirTips_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("map");
        QTest::addColumn<QString>("text");
        QTest::newRow("相似变换") << int(CIfsInfoDlg::ColSimilarity) << 0
                                  << u"否（两个方向的伸缩 0.5 和 0.25 不同）"_s;
        QTest::newRow("说明") << int(CIfsInfoDlg::ColNote) << 1
                              << u"不压缩：压缩比 2 ≥ 1，这一页把图形放大，它的点不会收拢"_s;
    }
    void longTextsAreReadInTheirTips()
    {
        QFETCH(int, column);
        QFETCH(int, map);
        QFETCH(QString, text);
        CIfsInfoDlg* window = OpenInfoOn({{0.5, 0, 0, 0.25, 0, 0}, {2, 0, 0, 2, 0, 0}});
        QVERIFY(window);
        QTableWidget* table = window->PageTable();
        const QTableWidgetItem* cell = table->item(RowOfMap(window, map), column);
        QVERIFY(cell);
        QCOMPARE(cell->text(), text);
        table->scrollToItem(cell);
        const QPoint at = table->visualItemRect(cell).center();
        QHelpEvent tip(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &tip);
        QTRY_COMPARE(QToolTip::text(), text);
        QToolTip::hideText();
    }

    // The window from the View menu follows the pages: added ones, a drag while it goes on.
    void windowFollowsTheDocument()
    {
        Start();
        CTamselDoc* doc = Doc();
        const Maps triangle = Triangle();
        for (const Coefficients& k : triangle)
            doc->AddPageWith(k);
        doc->UpdateAllViews();

        QAction* item = ItemOf(Main(), ID_VIEW_IFS_INFO);
        QVERIFY(item);
        QCOMPARE(item->text(), u"IFS 信息(&I)..."_s);
        CIfsInfoDlg* window = OpenInfo();
        QVERIFY(window);
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), u"IFS 信息"_s);
        QCOMPARE(window->PageTable()->rowCount(), 3);
        QVERIFY(window->ContractionText().startsWith(u"压缩"_s));
        QVERIFY(window->SimilarityDimensionText().startsWith(u"1.584962501"_s));
        QVERIFY(BoundsArrive(window));
        QCOMPARE(window->BoundsText(), u"x 从 0 到 1，y 从 0 到 1（宽 1，高 1，画布单位）"_s);

        // The box-counting dimension arrives from its thread.
        QSignalSpy shown(window, &CIfsInfoDlg::boxDimensionShown);
        if (window->IsMeasuring())
            QVERIFY(shown.wait(20000));
        const double box = window->BoxDimensionText().section(u'（', 0, 0).toDouble();
        QVERIFY2(std::abs(box - std::log(3.0) / std::log(2.0)) < 0.03,
                 qPrintable(window->BoxDimensionText()));
        QVERIFY(window->BoxDimensionText().contains(u"选择映射"_s));
        QVERIFY(window->BoxDimensionText().contains(u"拟合残差"_s));

        // The first page (e = f = 0) covers canvas x 550..850, y 350..650; (620, 420) is
        // inside it, away from its handles and from the other frames. Dragged 60 pixels to
        // the right, it moves by 0.1 and its fixed point from (0, 0) to (0.2, 0): shown before
        // the button is let go.
        const CCopyPage* first = doc->GetPageHead()->m_pNext->m_pNext;
        const int row = RowOf(window, first->m_nId);
        QVERIFY(row >= 0);
        QCOMPARE(Cell(window, row, CIfsInfoDlg::ColFixedPoint), u"(0, 0)"_s);
        CTamselView* view = Main()->GetActiveView();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(620, 420));
        SendMouseMove(view, QPoint(650, 420), Qt::LeftButton, Qt::NoModifier);
        SendMouseMove(view, QPoint(680, 420), Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(Cell(window, row, CIfsInfoDlg::ColFixedPoint), u"(0.2, 0)"_s);
        QVERIFY(window->IsMeasuring());
        QCOMPARE(window->BoundsText(), kComputing);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(680, 420));
        QVERIFY(BoundsArrive(window));
        QCOMPARE(window->BoundsText(), u"x 从 0.2 到 1，y 从 0 到 1（宽 0.8，高 1，画布单位）"_s);

        // A page added from the console bar is a row more; a blown-up page is marked.
        ConsoleControl(Main(), IDC_ADD_PAGE)->click();
        QCOMPARE(window->PageTable()->rowCount(), 4);
        doc->AddPageWith(Similarity(1.2, 0, 0, 0));
        QCOMPARE(window->PageTable()->rowCount(), 5);
        const int blownUp = RowOf(window, doc->GetPageHead()->m_nId);
        QVERIFY(
            Cell(window, blownUp, CIfsInfoDlg::ColNote).startsWith(u"不压缩：压缩比 1.2 ≥ 1"_s));
        QCOMPARE(Cell(window, blownUp, CIfsInfoDlg::ColRatio), u"1.2"_s);
        QVERIFY(window->PageTable()->item(blownUp, CIfsInfoDlg::ColPage)->background().style() !=
                Qt::NoBrush);
        QVERIFY(Cell(window, RowOf(window, first->m_nId), CIfsInfoDlg::ColNote).isEmpty());
        QVERIFY(window->SimilarityDimensionText().startsWith(u"无"_s));

        // Chosen again, the item brings back the same window.
        window->close();
        QCOMPARE(OpenInfo(), window);
    }

    // The window names the rule that draws the picture in the words of the frame's status bar,
    // and follows the switch "按概率选择映射" through undo.
    void namesTheRuleOfChoosingMaps_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("byProbability");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("pagesShown");
        const QString equal = u"每个映射机会相同"_s;
        QTest::newRow("2 pages") << 2 << false << equal << u"2 页"_s;
        QTest::newRow("16 pages") << 16 << false << equal << u"16 页"_s;
        QTest::newRow("17 pages") << 17 << false << u"每个映射机会相同，只画前 16 页"_s
                                  << u"17 页，其中前 16 页参与绘图"_s;
        QTest::newRow("2 pages by probability") << 2 << true << u"按概率选择映射"_s << u"2 页"_s;
        // Every page is drawn, the figures are of all of them.
        QTest::newRow("17 pages by probability") << 17 << true << u"按概率选择映射"_s << u"17 页"_s;
    }
    void namesTheRuleOfChoosingMaps()
    {
        QFETCH(int, pages);
        QFETCH(bool, byProbability);
        QFETCH(QString, rule);
        QFETCH(QString, pagesShown);
        CIfsInfoDlg* window = OpenInfoOn(Maps(std::size_t(pages), Similarity(0.25, 0, 0.1, 0.2)));
        QVERIFY(window);
        const QString before = window->MapRuleShown();
        if (byProbability)
            Choose(Main(), ID_EDIT_USE_PROBABILITIES);
        QCOMPARE(window->MapRuleShown(), rule);
        QCOMPARE(window->PagesText(), pagesShown);
        QCOMPARE(Main()->findChild<QLabel*>(u"mapRule"_s)->text(), rule);
        // Undone: the switch goes off, or the last page goes.
        Choose(Main(), ID_EDIT_UNDO);
        QCOMPARE(window->PageTable()->rowCount(), byProbability ? pages : pages - 1);
        QCOMPARE(window->MapRuleShown(), byProbability ? before : u"每个映射机会相同"_s);
    }

    // Every step of a drag on the maple leaf is answered before the next event: the canvas
    // repainted, the moved page's figures shown; the box follows from the worker.
    void dragStepsAreAnsweredAtOnce()
    {
        CIfsInfoDlg* window = OpenInfoOn(MapleLeaf());
        QVERIFY(window);
        QVERIFY(BoundsArrive(window));
        const std::optional<Box> before = ParseBounds(window->BoundsText());
        QVERIFY2(before, qPrintable(window->BoundsText()));

        // Page 2's frame, the image of [-0.5, 0.5] x [0, 1], holds the image of (0.25, 0.75),
        // world (-0.36, 0.7725), pixel (484, 186), away from its handles and the other frames.
        // Each step moves it by 30 pixels, 0.05 to the right: e = -0.75 + 0.05 k, its fixed point
        // (I - A)^-1 (e, 0.51) = ((0.5 e + 0.2652) / 0.734, (0.51 - 0.45 e) / 0.734).
        const int row = RowOfMap(window, 1);
        QCOMPARE(Cell(window, row, CIfsInfoDlg::ColFixedPoint), u"(-0.149591, 1.15463)"_s);
        const QString fixedPoints[] = {u"(-0.115531, 1.12398)"_s, u"(-0.0814714, 1.09332)"_s,
                                       u"(-0.0474114, 1.06267)"_s};
        CTamselView* view = Main()->GetActiveView();
        CPaintCounter paints;
        view->installEventFilter(&paints);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(484, 186));
        QCOMPARE(view->GetDragHit(), int(HIT_INSIDE));
        for (int step = 1; step <= 3; ++step) {
            const int painted = paints.count;
            SendMouseMove(view, QPoint(484 + 30 * step, 186), Qt::LeftButton, Qt::NoModifier);
            QVERIFY(paints.count > painted);
            QCOMPARE(Cell(window, row, CIfsInfoDlg::ColFixedPoint), fixedPoints[step - 1]);
            QCOMPARE(window->BoundsText(), kComputing);
            QCOMPARE(window->BoxDimensionText(), kComputing);
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(574, 186));

        // The box of the pages as they are now: around every point the chaos game reaches, and
        // close to the furthest ones.
        QVERIFY(BoundsArrive(window));
        const std::optional<Box> after = ParseBounds(window->BoundsText());
        QVERIFY2(after, qPrintable(window->BoundsText()));
        Maps moved = MapleLeaf();
        moved[1] = m_pages[1]->GetCoefficients();
        QVERIFY(std::abs(moved[1][4] - -0.6) < 1e-12);
        const Box cloud = CloudOf(moved);
        const double size = std::max(after->xMax - after->xMin, after->yMax - after->yMin);
        const double slack = after->error + 1e-6 * size; // the six digits shown
        const double near = 0.01 * size;
        QVERIFY(after->xMin - slack <= cloud.xMin && cloud.xMin <= after->xMin + near);
        QVERIFY(after->yMin - slack <= cloud.yMin && cloud.yMin <= after->yMin + near);
        QVERIFY(cloud.xMax <= after->xMax + slack && after->xMax - near <= cloud.xMax);
        QVERIFY(cloud.yMax <= after->yMax + slack && after->yMax - near <= cloud.yMax);
        QVERIFY(after->xMin != before->xMin || after->yMax != before->yMax);
    }

    // A page with a coefficient nan is named and left out; the other pages keep their figures.
    void nonFinitePageIsLeftOut()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        CIfsInfoDlg* window =
            OpenInfoOn({{0.5, 0, 0, 0.5, 0, 0}, {1.5, 0, 0, 1.5, 0.5, 0}, {nan, 0, 0, 0.5, 0, 0}});
        QVERIFY(window);
        QCOMPARE(window->PagesText(),
                 u"3 页；第 %1 页的系数不是有限数，不计入各项数字"_s.arg(m_pages[2]->m_nId));
        QCOMPARE(Cell(window, RowOfMap(window, 2), CIfsInfoDlg::ColNote),
                 u"系数不是有限数，不计入各项数字"_s);
        const int first = RowOfMap(window, 0), second = RowOfMap(window, 1);
        QCOMPARE(Cell(window, first, CIfsInfoDlg::ColDeterminant), u"0.25"_s);
        QCOMPARE(Cell(window, first, CIfsInfoDlg::ColFixedPoint), u"(0, 0)"_s);
        QVERIFY(Cell(window, first, CIfsInfoDlg::ColNote).isEmpty());
        // (1 - 1.5) x = 0.5: x = -1.
        QCOMPARE(Cell(window, second, CIfsInfoDlg::ColFixedPoint), u"(-1, 0)"_s);
        QVERIFY(Cell(window, second, CIfsInfoDlg::ColNote).startsWith(u"不压缩：压缩比 1.5 ≥ 1"_s));
        // (ln 0.5 + ln 1.5) / 2 = ln 0.75 / 2.
        QCOMPARE(
            window->ContractionText(),
            u"平均压缩：有的页不压缩，但压缩比对数的平均值 -0.143841 小于 0，混沌游戏仍会收拢"_s);
        QVERIFY(BoundsArrive(window));
        QCOMPARE(window->BoundsText(), u"无：吸引子无界"_s);
        QCOMPARE(window->BoxDimensionText(), u"无：吸引子无界"_s);
    }

    // The rows that warn (a page that enlarges, one that is not finite) stand out from the
    // others and stay readable in a light style and in dark ones: their text keeps a contrast
    // of at least 4.5:1 to their background.
    void warningRowsReadInLightAndDarkStyles_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << PaletteOf(QColor(239, 239, 239), Qt::black, Qt::white, Qt::black);
        QTest::newRow("dark") << PaletteOf(QColor(53, 53, 53), Qt::white, QColor(42, 42, 42),
                                           Qt::white);
        QTest::newRow("dark, grey text") << PaletteOf(QColor(49, 54, 59), QColor(239, 240, 241),
                                                      QColor(35, 38, 41), QColor(239, 240, 241));
        QTest::newRow("dark, dim text") << PaletteOf(QColor(30, 30, 30), QColor(160, 160, 160),
                                                     QColor(20, 20, 20), QColor(160, 160, 160));
    }
    void warningRowsReadInLightAndDarkStyles()
    {
        QFETCH(QPalette, palette);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        CIfsInfoDlg* window =
            OpenInfoOn({{0.5, 0, 0, 0.5, 0, 0}, {2, 0, 0, 2, 0.5, 0}, {nan, 0, 0, 0.5, 0, 0}});
        QVERIFY(window);
        window->setPalette(palette);
        const QTableWidget* table = window->PageTable();
        const QColor base = table->palette().color(QPalette::Base);
        QCOMPARE(base, palette.color(QPalette::Base));
        for (int map : {1, 2}) {
            const int row = RowOfMap(window, map);
            for (int column = 0; column < CIfsInfoDlg::ColCount; ++column) {
                const QTableWidgetItem* cell = table->item(row, column);
                QVERIFY(cell->background().style() != Qt::NoBrush);
                const QColor background = cell->background().color();
                const QColor text = cell->foreground().style() == Qt::NoBrush
                                        ? table->palette().color(QPalette::Text)
                                        : cell->foreground().color();
                QVERIFY2(background != base, qPrintable(background.name()));
                const double contrast = ContrastRatio(text, background);
                QVERIFY2(contrast >= 4.5,
                         qPrintable(
                             u"%1 on %2: %3"_s.arg(text.name(), background.name()).arg(contrast)));
            }
        }
        // The other rows are the table's own.
        const QTableWidgetItem* plain = table->item(RowOfMap(window, 0), CIfsInfoDlg::ColPage);
        QCOMPARE(plain->background().style(), Qt::NoBrush);
        QCOMPARE(plain->foreground().style(), Qt::NoBrush);
    }

    // Figures at the edges of the number range are shown as numbers: no "-0", no "inf" for a
    // finite figure, "−∞" for an infinite one.
    void extremeFiguresAsShown_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<int>("column"); // of the first page
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("contraction");
        QTest::addColumn<QString>("bounds");
        const QString contracting = u"压缩：每一页的压缩比都小于 1"_s;
        QTest::newRow("negative zeros")
            << Maps{{0.5, -0.0, -0.0, 0.5, -0.0, -0.0},
                    {0.5, 0, 0, 0.5, 0.5, 0},
                    {0.5, 0, 0, 0.5, 0.25, 0.5}}
            << int(CIfsInfoDlg::ColFixedPoint) << u"(0, 0)"_s << contracting
            << u"x 从 0 到 1，y 从 0 到 1（宽 1，高 1，画布单位）"_s;
        QTest::newRow("onto a point")
            << Maps{{0, 0, 0, 0, 0.3, 0.3}, {1.5, 0, 0, 1.5, 0, 0}}
            << int(CIfsInfoDlg::ColDeterminant) << u"0"_s
            << u"平均压缩：有的页不压缩，但压缩比对数的平均值 −∞ 小于 0，混沌游戏仍会收拢"_s
            << u"无：吸引子无界"_s;
        // 1e300 squared, beyond a double; (ln 1e300 + ln 0.5) / 2 = 345.041.
        QTest::newRow("determinant 1e600")
            << Maps{{1e300, 0, 0, 1e300, 0, 0}, {0.5, 0, 0, 0.5, 0, 0}}
            << int(CIfsInfoDlg::ColDeterminant) << u"1e+600"_s
            << u"不压缩：压缩比对数的平均值 345.041 不小于 0，图形会发散成一团或消失"_s
            << u"无：吸引子无界"_s;
        // Its n-th power is 0.5^n [[1, 2e6 n], [0, 1]]; (ln 1e6 + ln 0.5) / 2 = 6.56118.
        QTest::newRow("a shear of 1e6")
            << Maps{{0.5, 1e6, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 1, 0}} << int(CIfsInfoDlg::ColRatio)
            << u"1e+06"_s
            << u"不压缩：压缩比对数的平均值 6.56118 不小于 0，图形会发散成一团或消失"_s
            << u"无：在 %1 个映射的乘积之内找不到压缩"_s.arg(CAttractorBox::kMaxProducts);
        // Fixed points at -3e308 and 3e308.
        QTest::newRow("beyond the doubles")
            << Maps{{0.5, 0, 0, 0.5, -1.5e308, 0}, {0.5, 0, 0, 0.5, 1.5e308, 0}}
            << int(CIfsInfoDlg::ColFixedPoint) << u"无（超出浮点数的范围）"_s << contracting
            << u"无：吸引子超出浮点数的范围"_s;
    }
    void extremeFiguresAsShown()
    {
        QFETCH(Maps, maps);
        QFETCH(int, column);
        QFETCH(QString, cell);
        QFETCH(QString, contraction);
        QFETCH(QString, bounds);
        CIfsInfoDlg* window = OpenInfoOn(maps);
        QVERIFY(window);
        QCOMPARE(Cell(window, RowOfMap(window, 0), column), cell);
        QCOMPARE(window->ContractionText(), contraction);
        QVERIFY(BoundsArrive(window));
        QCOMPARE(window->BoundsText(), bounds);
        if (!ParseBounds(bounds))
            QCOMPARE(window->BoxDimensionText(), bounds);
    }
};

TAMSEL_TEST_MAIN(TestIfsInfo)
#include "test_ifsinfo.moc"
