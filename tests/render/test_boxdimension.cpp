#include "KnownAttractors.h"
#include "TestMain.h"
#include "model/CAttractorBox.h"
#include "render/CBoxDimension.h"
#include "render/CExportProgress.h"

#include <QTest>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;
using namespace KnownAttractors;

namespace {

double Measured(const Maps& maps)
{
    const CAttractorBox box(maps);
    CExportProgress progress;
    CBoxDimension::Result result;
    if (!box.IsBounded() || !CBoxDimension::Measure(maps, box.Outer(), 2, progress, result) ||
        !result.fit.IsValid())
        return std::nan("");
    return result.fit.dimension;
}

} // namespace

Q_DECLARE_METATYPE(Maps)

// The box-counting dimension of IFS 信息 against theory and published measurements.
class TestBoxDimension : public QObject
{
    Q_OBJECT

private slots:
    void boxCountingMatchesTheory_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("Sierpinski triangle") << Triangle() << std::log(3.0) / std::log(2.0) << 0.03;
        QTest::newRow("Sierpinski carpet") << Carpet() << std::log(8.0) / std::log(3.0) << 0.03;
        QTest::newRow("Koch curve") << Koch() << std::log(4.0) / std::log(3.0) << 0.03;
        // A square filled by four quarters: dimension 2.
        QTest::newRow("square") << GridCells(0.5, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}) << 2.0 << 0.03;
        // Drawn with equal chances, the part inside the large map is hardly reached.
        QTest::newRow("one large map, seven tiny") << LargeAndTiny() << 2.0 << 0.03;
        QTest::newRow("segment from a map of no area") << SegmentWithSingularMap() << 1.0 << 0.03;
        QTest::newRow("triangle of 1e-6 at (1000, 1000)")
            << Moved(Triangle(), 1e-6, 1000, 1000) << std::log(3.0) / std::log(2.0) << 0.03;
        QTest::newRow("Cantor dust") << CantorDust() << std::log(4.0) / std::log(3.0) << 0.05;
        // Measured by an independent box count of the fern drawn with its published chances.
        QTest::newRow("fern") << Fern() << 1.80 << 0.05;
        // Of positive area, but its boundary (dimension 1.52) still counts at 4096 pixels: the
        // slopes climb towards 2 only slowly, 1.95 between the smallest boxes.
        QTest::newRow("Heighway dragon") << Dragon() << 2.0 << 0.1;
    }
    void boxCountingMatchesTheory()
    {
        QFETCH(Maps, maps);
        QFETCH(double, expected);
        QFETCH(double, tolerance);
        const double measured = Measured(maps);
        QVERIFY2(std::abs(measured - expected) < tolerance,
                 qPrintable(u"%1 against %2"_s.arg(measured).arg(expected)));
    }

    void boxCountingIsCancelled()
    {
        const Maps maps = Carpet();
        CExportProgress progress;
        progress.Cancel();
        CBoxDimension::Result result;
        QVERIFY(!CBoxDimension::Measure(maps, CAttractorBox(maps).Outer(), 2, progress, result));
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
};

TAMSEL_TEST_MAIN(TestBoxDimension)
#include "test_boxdimension.moc"
