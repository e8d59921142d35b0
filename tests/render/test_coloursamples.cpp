#include "TestMain.h"
#include "render/CColourSamples.h"

#include <QTest>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

// The samples of a coloured picture as memory: what is given back and what is kept.
class TestColourSamples : public QObject
{
    Q_OBJECT

private slots:
    // Rows given back read 0 on the pages that lie wholly inside them, the last page to the
    // end of the samples; every other sample keeps its hits.
    void releasedRowsReadZero_data()
    {
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("middle") << 10 << 20;
        QTest::newRow("to the end") << 25 << 15;
        QTest::newRow("one row") << 5 << 1;
        QTest::newRow("past both ends") << -3 << 100;
    }
    void releasedRowsReadZero()
    {
        QFETCH(int, firstRow);
        QFETCH(int, rowCount);
        // Rows of not quite two pages: some pages hold the ends of two rows.
        constexpr int kWidth = 1000, kHeight = 40;
        CColourSamples samples;
        QVERIFY(samples.Create(kWidth, kHeight));
        std::uint64_t* const raw = samples.Samples();
        const auto hitOf = [](std::size_t i) {
            return CColourSamples::Hit(std::uint32_t(i % 251));
        };
        for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
            samples.NoteHit(i);
            raw[i] = hitOf(i);
        }
        samples.ReleaseRows(firstRow, rowCount);
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE)), rowBytes = 8 * kWidth;
        const std::size_t from = std::size_t(std::clamp(firstRow, 0, kHeight)) * rowBytes;
        const std::size_t to = std::size_t(std::clamp(firstRow + rowCount, 0, kHeight)) * rowBytes;
        int released = 0, wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = std::size_t(y) * kWidth + std::size_t(x);
                const std::size_t pageStart = 8 * i / page * page;
                const bool gone =
                    pageStart >= from && std::min(pageStart + page, rowBytes * kHeight) <= to;
                const std::uint64_t expected = gone ? 0 : hitOf(i);
                wrong += samples.Sample(x, y) != expected || raw[i] != expected;
                released += gone;
            }
        QCOMPARE(wrong, 0);
        QVERIFY(released > 0);
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestColourSamples)
#include "test_coloursamples.moc"
