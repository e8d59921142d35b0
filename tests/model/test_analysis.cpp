#include "KnownAttractors.h"
#include "TestMain.h"
#include "model/CAttractorBox.h"
#include "model/CIfsInfo.h"

#include <QRectF>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;
using namespace KnownAttractors;

namespace {

constexpr double kHuge = std::numeric_limits<double>::max();

} // namespace

Q_DECLARE_METATYPE(Maps)
Q_DECLARE_METATYPE(CIfsInfo::Contraction)
Q_DECLARE_METATYPE(CAttractorBox::Verdict)

// The figures of IFS 信息 against theory: similarity dimensions, boxes and verdicts of known
// attractors.
class TestAnalysis : public QObject
{
    Q_OBJECT

private slots:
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

    void mapFigures()
    {
        // [[1, 2], [3, 4]]: determinant -2, largest singular value the root of the larger
        // eigenvalue of A^T A, (30 + sqrt(884)) / 2.
        const CIfsInfo general(Maps{{1, 2, 3, 4, 1, 1}});
        const CIfsInfo::Map& map = general.Maps()[0];
        QCOMPARE(double(map.determinant), -2.0);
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
        QCOMPARE(double(turn.Maps()[0].ratio), 0.5);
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
        QCOMPARE(CAttractorBox(info.FiniteDrawnMaps()).IsBounded(), bounded);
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
        QTest::addColumn<double>("tolerance");
        QTest::newRow("triangle") << Triangle() << QRectF(0, 0, 1, 1) << 1e-9;
        QTest::newRow("Koch curve") << Koch() << QRectF(0, 0, 1, std::sqrt(3.0) / 6) << 1e-9;
        // The hull is the pentagon of the fixed points, corners at 90 + 72 k degrees on the
        // unit circle.
        QTest::newRow("pentagon") << Pentagon()
                                  << QRectF(-std::cos(std::numbers::pi / 10),
                                            -std::cos(std::numbers::pi / 5),
                                            2 * std::cos(std::numbers::pi / 10),
                                            1 + std::cos(std::numbers::pi / 5))
                                  << 1e-9;
        // The dragon from (0, 0) to (1, 0) lies in [-1/3, 7/6] x [-1/3, 2/3].
        QTest::newRow("Heighway dragon")
            << Dragon() << QRectF(-1.0 / 3, -1.0 / 3, 1.5, 1.0) << 1e-9;
        QTest::newRow("segment from a map of no area")
            << SegmentWithSingularMap() << QRectF(0, 0, 1, 0) << 1e-9;
        // Its hull keeps growing long after its box seems to have stopped.
        QTest::newRow("fern") << Fern() << QRectF(-2.1819, 0, 2.6558 + 2.1819, 9.9983) << 1e-4;
        // A millionth of the triangle, where a double has about 1e-13 to spare.
        QTest::newRow("triangle of 1e-6 at (1000, 1000)")
            << Moved(Triangle(), 1e-6, 1000, 1000) << QRectF(1000, 1000, 1e-6, 1e-6) << 1e-12;
    }
    void boundingBoxOfKnownAttractors()
    {
        QFETCH(Maps, maps);
        QFETCH(QRectF, expected);
        QFETCH(double, tolerance);
        const CAttractorBox box(maps);
        QVERIFY(box.IsBounded());
        const CAttractorBox::Bounds& inner = box.Inner();
        QVERIFY2(std::abs(inner.xMin - expected.left()) < tolerance &&
                     std::abs(inner.yMin - expected.top()) < tolerance &&
                     std::abs(inner.xMax - expected.right()) < tolerance &&
                     std::abs(inner.yMax - expected.bottom()) < tolerance,
                 qPrintable(u"%1 %2 %3 %4"_s.arg(inner.xMin, 0, 'g', 12)
                                .arg(inner.yMin, 0, 'g', 12)
                                .arg(inner.xMax, 0, 'g', 12)
                                .arg(inner.yMax, 0, 'g', 12)));
        // The stated accuracy: a billionth of the box's size.
        const double size = std::max(inner.Width(), inner.Height());
        QVERIFY2(box.Error() <= 2 * CAttractorBox::kBoxAccuracy * size,
                 qPrintable(QString::number(box.Error())));
    }

    // The box against points of the attractor drawn by a chaos game of its own generator: every
    // point inside. For the fern and the maple leaf, whose hulls
    // have ever more corners, the points also come close to every side; the random IFS are 200
    // contracting ones of four maps, one in 200 of which once took seconds and gigabytes.
    void boxHoldsTheChaosGame_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<bool>("sidesReached");
        QTest::newRow("maple leaf") << MapleLeaf() << true;
        QTest::newRow("fern") << Fern() << true;
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> linear(-0.7, 0.7), shift(-2, 2);
        for (int n = 0; n < 200;) {
            Maps maps;
            for (int k = 0; k < 4; ++k)
                maps.push_back({linear(random), linear(random), linear(random), linear(random),
                                shift(random), shift(random)});
            if (CIfsInfo(maps).GetContraction() == CIfsInfo::Contraction::Contracting)
                QTest::addRow("random %d", n++) << maps << false;
        }
    }
    void boxHoldsTheChaosGame()
    {
        QFETCH(Maps, maps);
        QFETCH(bool, sidesReached);
        const CAttractorBox box(maps);
        QVERIFY(box.IsBounded());
        const CAttractorBox::Bounds inner = box.Inner(), outer = box.Outer();
        const double size = std::max(inner.Width(), inner.Height());
        // Half the chances by area, half equal: stems of no area are walked along too.
        std::vector<double> areas;
        double total = 0;
        for (const Coefficients& k : maps)
            total += areas.emplace_back(std::abs(k[0] * k[3] - k[1] * k[2]));
        for (double& area : areas)
            area = area / total + 1.0 / double(maps.size());
        std::mt19937_64 random(11);
        std::discrete_distribution<std::size_t> choose(areas.begin(), areas.end());
        double x = 0, y = 0;
        CAttractorBox::Bounds reached{kHuge, kHuge, -kHuge, -kHuge};
        for (int i = -100; i < (sidesReached ? 1000000 : 100000); ++i) {
            const Coefficients& k = maps[choose(random)];
            const double nx = k[0] * x + k[1] * y + k[4];
            y = k[2] * x + k[3] * y + k[5];
            x = nx;
            if (i < 0)
                continue;
            reached = {std::min(reached.xMin, x), std::min(reached.yMin, y),
                       std::max(reached.xMax, x), std::max(reached.yMax, y)};
        }
        const QString text = u"%1 %2 %3 %4"_s.arg(reached.xMin)
                                 .arg(reached.yMin)
                                 .arg(reached.xMax)
                                 .arg(reached.yMax);
        const double slack = 1e-12 * size;
        QVERIFY2(reached.xMin >= outer.xMin - slack && reached.yMin >= outer.yMin - slack &&
                     reached.xMax <= outer.xMax + slack && reached.yMax <= outer.yMax + slack,
                 qPrintable(text));
        // A chaos game reaches the tips of the leaves only rarely.
        const double near = 0.05 * size;
        if (sidesReached)
            QVERIFY2(reached.xMin < inner.xMin + near && reached.yMin < inner.yMin + near &&
                         reached.xMax > inner.xMax - near && reached.yMax > inner.yMax - near,
                     qPrintable(text));
    }

    void boxVerdicts_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<CAttractorBox::Verdict>("verdict");
        QTest::addColumn<int>("steps");
        QTest::newRow("triangle") << Triangle() << CAttractorBox::Verdict::Bounded << 1;
        // A ratio of 1.2, but the square of the map is 0.36 I.
        QTest::newRow("contracting in two steps")
            << Maps{{0, 1.2, 0.3, 0, 0, 0}, Similarity(0.5, 0, 0.5, 0)}
            << CAttractorBox::Verdict::Bounded << 2;
        QTest::newRow("a rotation") << Maps{Similarity(1, 30, 0, 0), Similarity(0.5, 0, 1, 0)}
                                    << CAttractorBox::Verdict::Unbounded << 0;
        // Its n-th power is 0.5^n [[1, 2e6 n], [0, 1]]: contracting only after some 40 steps.
        QTest::newRow("a shear of 1e6") << Maps{{0.5, 1e6, 0, 0.5, 0, 0}, Similarity(0.5, 0, 1, 0)}
                                        << CAttractorBox::Verdict::Undecided << 0;
        // Between -2e308 and 2e308.
        QTest::newRow("beyond the doubles")
            << Maps{Similarity(0.5, 0, 1e308, 0), Similarity(0.5, 0, -1e308, 0)}
            << CAttractorBox::Verdict::OutOfRange << 1;
        QTest::newRow("no maps") << Maps{} << CAttractorBox::Verdict::NoMaps << 0;
    }
    void boxVerdicts()
    {
        QFETCH(Maps, maps);
        QFETCH(CAttractorBox::Verdict, verdict);
        QFETCH(int, steps);
        const CAttractorBox box(maps);
        QCOMPARE(box.GetVerdict(), verdict);
        QCOMPARE(box.ContractingSteps(), steps);
    }

    // Pages of nan or inf are named and left out; the others keep their figures.
    void nonFinitePagesAreLeftOut()
    {
        const double nan = std::nan("");
        const CIfsInfo enlarging(
            Maps{{0.5, 0, 0, 0.5, 0, 0}, {1.5, 0, 0, 1.5, 0.5, 0}, {nan, 0, 0, 0.5, 0, 0}});
        QCOMPARE(enlarging.NonFinitePages(), std::vector<int>{3});
        QVERIFY(!enlarging.Maps()[2].finite);
        QCOMPARE(enlarging.FiniteDrawnMaps().size(), std::size_t(2));
        // ln 0.5 + ln 1.5 < 0.
        QCOMPARE(enlarging.GetContraction(), CIfsInfo::Contraction::OnAverage);
        QCOMPARE(CAttractorBox(enlarging.FiniteDrawnMaps()).GetVerdict(),
                 CAttractorBox::Verdict::Unbounded);

        Maps triangle = Triangle();
        triangle.push_back({0.5, 0, 0, std::numeric_limits<double>::infinity(), 0, 0});
        const CIfsInfo info(triangle);
        QCOMPARE(info.NonFinitePages(), std::vector<int>{4});
        QVERIFY(std::abs(*info.SimilarityDimension() - std::log(3.0) / std::log(2.0)) < 1e-9);
        const CAttractorBox box(info.FiniteDrawnMaps());
        QVERIFY(box.IsBounded());
        QCOMPARE(box.Inner().xMax, 1.0);
    }

    // Huge but finite coefficients give the finite figures that exist.
    // By probability the drawn pages are those of a probability above 0, wherever they lie in
    // the list, and the mean of the ratios' logarithms is weighed by the probabilities.
    void drawnPagesFollowTheChoice()
    {
        // 20 pages of ratio 1/2 (a 0.5), the third of probability 0, the last of ratio 1/4.
        std::vector<CCopyPage> pages;
        for (int i = 0; i < 20; ++i)
            pages.emplace_back(i + 1, CCopyPage::Coefficients{i == 19 ? 0.25 : 0.5, 0, 0,
                                                              i == 19 ? 0.25 : 0.5, 0.01 * i, 0});
        pages[2].SetProbability(0);
        pages[19].SetProbability(19);
        for (std::size_t i = 0; i + 1 < pages.size(); ++i)
            pages[i].m_pNext = &pages[i + 1];

        const CIfsInfo equal(&pages[0]);
        QCOMPARE(equal.DrawnCount(), CIfsInfo::kMaxDrawnMaps);
        QVERIFY(equal.Maps()[2].drawn);
        QVERIFY(!equal.Maps()[19].drawn);
        QCOMPARE(equal.MeanLogRatio(), std::log(0.5));

        const CIfsInfo chosen(&pages[0], CIfsInfo::Extent::AllPages,
                              CIfsInfo::Choice::ByProbability);
        QCOMPARE(chosen.DrawnCount(), 19);
        QVERIFY(!chosen.Maps()[2].drawn);
        QVERIFY(chosen.Maps()[19].drawn);
        QCOMPARE(chosen.FiniteDrawnMaps().size(), std::size_t(19));
        // 18 pages of weight 1 and ratio 1/2, one of weight 19 and ratio 1/4.
        QVERIFY(std::abs(chosen.MeanLogRatio() - (18 * std::log(0.5) + 19 * std::log(0.25)) / 37) <
                1e-12);
        const CIfsInfo drawnOnly(&pages[0], CIfsInfo::Extent::DrawnPages,
                                 CIfsInfo::Choice::ByProbability);
        QCOMPARE(int(drawnOnly.Maps().size()), 19);
        QCOMPARE(drawnOnly.DrawnCount(), 19);
    }

    void extremeNumbers()
    {
        const CIfsInfo::Map huge =
            CIfsInfo::AnalyseMap(CCopyPage(1, {1e300, 0, 0, 1e300, 1e308, 0}));
        QVERIFY(std::abs(huge.determinant / 1e600L - 1) < 1e-15L);
        QCOMPARE(double(huge.ratio), 1e300);
        // x = 1e300 x + 1e308 at x = -1e308 / (1e300 - 1).
        QVERIFY(huge.fixedPoint);
        QVERIFY(std::abs((*huge.fixedPoint)[0] + 1e8) < 1e-6);
        QCOMPARE((*huge.fixedPoint)[1], 0.0);
        QVERIFY(!std::signbit((*huge.fixedPoint)[1]));
        // x = 0.5 x + 1.5e308 at x = 3e308, beyond the doubles.
        const CIfsInfo::Map beyond =
            CIfsInfo::AnalyseMap(CCopyPage(3, {0.5, 0, 0, 0.5, 1.5e308, 0}));
        QVERIFY(!beyond.fixedPoint);
        QVERIFY(beyond.fixedPointOutOfRange);
        // The largest doubles: their products need the wider type too.
        const double max = std::numeric_limits<double>::max();
        const CIfsInfo::Map largest =
            CIfsInfo::AnalyseMap(CCopyPage(2, {max, max, max, max, 0, 0}));
        QVERIFY(std::isfinite(largest.ratio) && largest.ratio > max);
        QCOMPARE(largest.determinant, 0.0L);
    }
};

TAMSEL_TEST_MAIN(TestAnalysis)
#include "test_analysis.moc"
