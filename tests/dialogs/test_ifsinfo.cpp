#include "AppStart.h"
#include "CScriptedUiServices.h"
#include "FrameCommands.h"
#include "MouseMove.h"
#include "ProgramRun.h"
#include "base/CommandIds.h"
#include "canvas/CTamselView.h"
#include "dialogs/CIfsInfoDlg.h"
#include "model/CIfsInfo.h"
#include "model/CTamselDoc.h"
#include "render/CBoxDimension.h"
#include "render/CExportProgress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Coefficients = CCopyPage::Coefficients;
using Maps = std::vector<Coefficients>;

// A similarity of ratio r turning by `degrees`, then moved by (e, f).
Coefficients Similarity(double r, double degrees, double e, double f)
{
    const double t = degrees * std::numbers::pi / 180;
    return {r * std::cos(t), -r * std::sin(t), r * std::sin(t), r * std::cos(t), e, f};
}

Maps Triangle()
{
    return {Similarity(0.5, 0, 0, 0), Similarity(0.5, 0, 0.5, 0), Similarity(0.5, 0, 0.25, 0.5)};
}

// The maps of ratio r onto the cells (i, j) of a grid of 1/r cells a side.
Maps GridCells(double r, const std::vector<std::pair<int, int>>& cells)
{
    Maps maps;
    for (const auto& [i, j] : cells)
        maps.push_back(Similarity(r, 0, i * r, j * r));
    return maps;
}

Maps Carpet()
{
    return GridCells(1.0 / 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
}

Maps Vicsek()
{
    return GridCells(1.0 / 3, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}});
}

Maps CantorDust()
{
    return GridCells(1.0 / 3, {{0, 0}, {2, 0}, {0, 2}, {2, 2}});
}

// The Koch curve from (0, 0) to (1, 0): four thirds, the middle two turned by 60 degrees.
Maps Koch()
{
    const double third = 1.0 / 3;
    return {Similarity(third, 0, 0, 0), Similarity(third, 60, third, 0),
            Similarity(third, -60, 0.5, std::sqrt(3.0) / 6), Similarity(third, 0, 2 * third, 0)};
}

// The Sierpinski pentagon: five copies of ratio (3 - sqrt 5) / 2 towards the corners of a
// regular pentagon.
Maps Pentagon()
{
    const double r = (3 - std::sqrt(5.0)) / 2;
    Maps maps;
    for (int k = 0; k < 5; ++k) {
        const double angle = std::numbers::pi / 2 + 2 * std::numbers::pi * k / 5;
        maps.push_back(Similarity(r, 0, (1 - r) * std::cos(angle), (1 - r) * std::sin(angle)));
    }
    return maps;
}

double Measured(const Maps& maps)
{
    const CIfsInfo info(maps);
    const auto bounds = info.BoundingBox();
    CExportProgress progress;
    CBoxDimension::Result result;
    if (!bounds || !CBoxDimension::Measure(maps, *bounds, 2, progress, result) ||
        !result.fit.IsValid())
        return std::nan("");
    return result.fit.dimension;
}

} // namespace

Q_DECLARE_METATYPE(Maps)
Q_DECLARE_METATYPE(CIfsInfo::Contraction)

class TestIfsInfo : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CScriptedUiServices> m_ui;
    std::unique_ptr<CTamselApp> m_app;
    QTemporaryDir m_dir;

    CMainFrame* Main() const { return m_app->GetMainWnd(); }
    CTamselDoc* Doc() const { return Main()->GetActiveDocument(); }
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
    static QString Run(const QStringList& arguments, int& status)
    {
        const ProgramRun run = RunProgram(QStringLiteral(TAMSEL_BINARY), arguments,
                                          ProgramOptions().WithDisplay().Timeout(60000));
        status = run.exitCode;
        return QString::fromUtf8(run.out);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        QSettings(u"应用程序向导生成的本地应用程序"_s, u"Tamsel"_s).clear();
        g_fCanvasZoom = 1.0f;
        m_ui = std::make_unique<CScriptedUiServices>();
    }
    void cleanup()
    {
        m_app.reset();
        m_ui.reset();
    }

    // Published dimensions: log N / log(1 / r) for N pieces of ratio r.
    void similarityDimensionOfKnownFractals_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<double>("expected");
        QTest::newRow("Sierpinski triangle") << Triangle() << std::log(3.0) / std::log(2.0);
        QTest::newRow("Sierpinski carpet") << Carpet() << std::log(8.0) / std::log(3.0);
        QTest::newRow("Koch curve") << Koch() << std::log(4.0) / std::log(3.0);
        QTest::newRow("Sierpinski pentagon")
            << Pentagon() << std::log(5.0) / std::log((3 + std::sqrt(5.0)) / 2);
        QTest::newRow("Vicsek fractal") << Vicsek() << std::log(5.0) / std::log(3.0);
        QTest::newRow("Cantor dust") << CantorDust() << std::log(4.0) / std::log(3.0);
        // Unequal ratios: 1/2 and 1/4 give D with x + x^2 = 1 for x = 2^-D, the golden ratio.
        QTest::newRow("ratios 1/2 and 1/4")
            << Maps{Similarity(0.5, 0, 0, 0), Similarity(0.25, 0, 0.5, 0)}
            << std::log((1 + std::sqrt(5.0)) / 2) / std::log(2.0);
    }
    void similarityDimensionOfKnownFractals()
    {
        QFETCH(Maps, maps);
        QFETCH(double, expected);
        const CIfsInfo info(maps);
        QCOMPARE(info.GetContraction(), CIfsInfo::Contraction::Contracting);
        for (const CIfsInfo::Map& map : info.Maps())
            QVERIFY(map.similarity);
        QVERIFY(info.SimilarityDimension().has_value());
        QVERIFY2(std::abs(*info.SimilarityDimension() - expected) < 1e-9,
                 qPrintable(QString::number(*info.SimilarityDimension(), 'g', 17)));
    }

    void boxCountingMatchesTheory_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<double>("expected");
        QTest::newRow("Sierpinski triangle") << Triangle() << std::log(3.0) / std::log(2.0);
        QTest::newRow("Sierpinski carpet") << Carpet() << std::log(8.0) / std::log(3.0);
        QTest::newRow("Koch curve") << Koch() << std::log(4.0) / std::log(3.0);
        // A square filled by four quarters: dimension 2.
        QTest::newRow("square") << GridCells(0.5, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}) << 2.0;
    }
    void boxCountingMatchesTheory()
    {
        QFETCH(Maps, maps);
        QFETCH(double, expected);
        const double measured = Measured(maps);
        QVERIFY2(std::abs(measured - expected) < 0.03,
                 qPrintable(u"%1 against %2"_s.arg(measured).arg(expected)));
    }

    void boxCountingIsCancelled()
    {
        const Maps maps = Carpet();
        CExportProgress progress;
        progress.Cancel();
        CBoxDimension::Result result;
        QVERIFY(!CBoxDimension::Measure(maps, *CIfsInfo(maps).BoundingBox(), 2, progress, result));
        QVERIFY(!result.fit.IsValid());
    }

    // The straight part of a curve that bends at both ends: undersampled small boxes count too
    // few, and the largest boxes all count one.
    void fitTakesTheStraightPart()
    {
        std::vector<CBoxDimension::Count> counts;
        for (int k = 0; k <= 12; ++k) {
            const int box = 1 << k;
            // N = (4096 / box)^1.5 between 8 and 256 pixels, flattened outside.
            const double exact = std::pow(4096.0 / box, 1.5);
            const double n = k < 3   ? exact * 0.5 * (1 + k / 3.0)
                             : k > 8 ? std::max(1.0, exact / 3)
                                     : exact;
            counts.push_back({box, static_cast<long long>(std::llround(n))});
        }
        const CBoxDimension::Fit fit = CBoxDimension::FitStraight(counts);
        QVERIFY(fit.straight);
        QCOMPARE(counts[std::size_t(fit.first)].boxPixels, 8);
        QCOMPARE(counts[std::size_t(fit.last)].boxPixels, 256);
        QVERIFY(std::abs(fit.dimension - 1.5) < 1e-4);
        QVERIFY(fit.residual < 1e-3);
    }

    void mapFigures()
    {
        // [[1, 2], [3, 4]]: determinant -2, largest singular value the root of the larger
        // eigenvalue of A^T A, (30 + sqrt(884)) / 2.
        const CIfsInfo general(Maps{{1, 2, 3, 4, 1, 1}});
        const CIfsInfo::Map& map = general.Maps()[0];
        QCOMPARE(map.determinant, -2.0);
        QVERIFY(std::abs(map.ratio - std::sqrt((30 + std::sqrt(884.0)) / 2)) < 1e-12);
        QVERIFY(!map.similarity);
        QVERIFY(!map.Contracts());
        // (I - A) x = t: [[0, -2], [-3, -3]] x = (1, 1) gives x = (1/6, -1/2).
        QVERIFY(map.fixedPoint);
        QVERIFY(std::abs((*map.fixedPoint)[0] - 1.0 / 6) < 1e-15);
        QVERIFY(std::abs((*map.fixedPoint)[1] + 0.5) < 1e-15);

        // A quarter turn at half the size about the point (0.2, 0.4): t = p - A p.
        const CIfsInfo turn(Maps{{0, -0.5, 0.5, 0, 0.4, 0.3}});
        QVERIFY(turn.Maps()[0].similarity);
        QVERIFY(!turn.Maps()[0].reflection);
        QCOMPARE(turn.Maps()[0].ratio, 0.5);
        QCOMPARE(turn.Maps()[0].rotation, 90.0);
        QVERIFY(std::abs((*turn.Maps()[0].fixedPoint)[0] - 0.2) < 1e-15);
        QVERIFY(std::abs((*turn.Maps()[0].fixedPoint)[1] - 0.4) < 1e-15);

        // A mirror in the x axis at a third of the size.
        const CIfsInfo mirror(Maps{{1.0 / 3, 0, 0, -1.0 / 3, 0, 0}});
        QVERIFY(mirror.Maps()[0].similarity);
        QVERIFY(mirror.Maps()[0].reflection);

        // A shift and a shear have no fixed point: I - A is singular.
        const CIfsInfo shifts(Maps{{1, 0, 0, 1, 0.5, 0}, {1, 1, 0, 1, 0, 0.5}});
        QVERIFY(!shifts.Maps()[0].fixedPoint);
        QVERIFY(!shifts.Maps()[1].fixedPoint);
    }

    void contractionVerdicts_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<CIfsInfo::Contraction>("verdict");
        QTest::addColumn<bool>("bounded");
        QTest::newRow("triangle") << Triangle() << CIfsInfo::Contraction::Contracting << true;
        // ln 1.2 + ln 0.5 < 0: the chaos game still settles. A map of ratio 1.2 whose square
        // is 0.36 I keeps the attractor bounded; one that enlarges by 1.2 in every direction
        // carries points ever further out.
        QTest::newRow("ratio 1.2 contracting in two steps")
            << Maps{{0, 1.2, 0.3, 0, 0, 0}, Similarity(0.5, 0, 0.5, 0)}
            << CIfsInfo::Contraction::OnAverage << true;
        QTest::newRow("ratio 1.2 enlarging")
            << Maps{Similarity(1.2, 0, 0, 0), Similarity(0.5, 0, 0.5, 0)}
            << CIfsInfo::Contraction::OnAverage << false;
        // On average, yet the doublings carry points ever further out.
        QTest::newRow("ratio 2 with 0.1") << Maps{Similarity(2, 0, 0, 0), Similarity(0.1, 0, 1, 0)}
                                          << CIfsInfo::Contraction::OnAverage << false;
        QTest::newRow("ratio 1.2 twice")
            << Maps{Similarity(1.2, 0, 0, 0), Similarity(1.2, 0, 0.5, 0)}
            << CIfsInfo::Contraction::NotContracting << false;
        QTest::newRow("one page") << Maps{Similarity(0.5, 0, 0, 0)}
                                  << CIfsInfo::Contraction::NoPicture << false;
    }
    void contractionVerdicts()
    {
        QFETCH(Maps, maps);
        QFETCH(CIfsInfo::Contraction, verdict);
        QFETCH(bool, bounded);
        const CIfsInfo info(maps);
        QCOMPARE(info.GetContraction(), verdict);
        QCOMPARE(info.BoundingBox().has_value(), bounded);
        if (verdict != CIfsInfo::Contraction::Contracting)
            QVERIFY(!info.SimilarityDimension());
    }

    void nonSimilarityHasNoSimilarityDimension()
    {
        const CIfsInfo info(Maps{{0.5, 0, 0, 0.3, 0, 0}, Similarity(0.5, 0, 0.5, 0)});
        QCOMPARE(info.GetContraction(), CIfsInfo::Contraction::Contracting);
        QVERIFY(!info.Maps()[0].similarity);
        QVERIFY(!info.SimilarityDimension());
    }

    void boundingBoxOfKnownAttractors_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<QRectF>("expected"); // x, y, width, height
        QTest::newRow("triangle") << Triangle() << QRectF(0, 0, 1, 1);
        QTest::newRow("Koch curve") << Koch() << QRectF(0, 0, 1, std::sqrt(3.0) / 6);
        // The hull is the pentagon of the fixed points, corners at 90 + 72 k degrees on the
        // unit circle.
        QTest::newRow("pentagon") << Pentagon()
                                  << QRectF(-std::cos(std::numbers::pi / 10),
                                            -std::cos(std::numbers::pi / 5),
                                            2 * std::cos(std::numbers::pi / 10),
                                            1 + std::cos(std::numbers::pi / 5));
    }
    void boundingBoxOfKnownAttractors()
    {
        QFETCH(Maps, maps);
        QFETCH(QRectF, expected);
        const auto bounds = CIfsInfo(maps).BoundingBox();
        QVERIFY(bounds);
        QVERIFY(std::abs(bounds->xMin - expected.left()) < 1e-9);
        QVERIFY(std::abs(bounds->yMin - expected.top()) < 1e-9);
        QVERIFY(std::abs(bounds->xMax - expected.right()) < 1e-9);
        QVERIFY(std::abs(bounds->yMax - expected.bottom()) < 1e-9);
    }

    // The window from the View menu follows the pages: added ones, a drag while it goes on.
    void windowFollowsTheDocument()
    {
        StartApp(m_app);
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
        QCOMPARE(window->BoundsText(), u"x 从 0 到 1，y 从 0 到 1（宽 1，高 1，画布单位）"_s);

        // The box-counting dimension arrives from its thread.
        QSignalSpy shown(window, &CIfsInfoDlg::boxDimensionShown);
        if (window->IsMeasuring())
            QVERIFY(shown.wait(20000));
        const double box = window->BoxDimensionText().section(u'（', 0, 0).toDouble();
        QVERIFY2(std::abs(box - std::log(3.0) / std::log(2.0)) < 0.03,
                 qPrintable(window->BoxDimensionText()));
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
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(680, 420));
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

    void commandLinePrintsTheFigures()
    {
        const QString ifs = WriteTestFile(m_dir, u"triangle.ifs"_s,
                                          "0.5,0,0,0.5,0,0;\r\n0.5,0,0,0.5,0.5,0;\r\n"
                                          "0.5,0,0,0.5,0.25,0.5;\r\n1.2,0,0,1.2,0,0;\r\n");
        int status = -1;
        const QString text = Run({u"--info"_s, ifs}, status);
        QCOMPARE(status, 0);
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(u"pages: 4"_s));
        QVERIFY(lines.contains(u"contraction: on-average"_s));
        QVERIFY(lines.contains(u"similarity_dimension: none"_s));
        QCOMPARE(lines.filter(u"page: "_s).size(), 4);
        // The file's last line is the head of the page list, page 4.
        QVERIFY(lines.filter(u"page: 4 "_s).value(0).contains(u"ratio=1.2 contracts=no"_s));

        const QString doc = WriteTestFile(m_dir, u"carpet.ifst"_s, [] {
            QByteArray bytes;
            for (const Coefficients& k : Carpet())
                bytes +=
                    QByteArray::number(k[0], 'g', 17) + ',' + QByteArray::number(k[1], 'g', 17) +
                    ',' + QByteArray::number(k[2], 'g', 17) + ',' +
                    QByteArray::number(k[3], 'g', 17) + ',' + QByteArray::number(k[4], 'g', 17) +
                    ',' + QByteArray::number(k[5], 'g', 17) + '\n';
            return bytes;
        }());
        const QString json = Run({u"--info"_s, doc, u"--json"_s}, status);
        QCOMPARE(status, 0);
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
        QCOMPARE(object.value(u"pages"_s).toInt(), 8);
        QCOMPARE(object.value(u"contraction"_s).toString(), u"contracting"_s);
        QVERIFY(std::abs(object.value(u"similarity_dimension"_s).toDouble() -
                         std::log(8.0) / std::log(3.0)) < 1e-9);
        const double box =
            object.value(u"box_dimension"_s).toObject().value(u"dimension"_s).toDouble();
        QVERIFY(std::abs(box - std::log(8.0) / std::log(3.0)) < 0.03);
        QCOMPARE(object.value(u"page_list"_s).toArray().size(), 8);

        Run({u"--info"_s, m_dir.filePath(u"missing.ifs"_s)}, status);
        QCOMPARE(status, 1);
        Run({u"--info"_s}, status);
        QCOMPARE(status, 2);
        QVERIFY(Run({u"--help"_s}, status).contains(u"--info"_s));
    }
};

QTEST_MAIN(TestIfsInfo)
#include "test_ifsinfo.moc"
