#include "TestMain.h"
#include "base/CAtomicFile.h"
#include "base/CDrawSurface.h"
#include "base/FileReading.h"
#include "base/Random.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

class TestBase : public QObject
{
    Q_OBJECT

private:
    static int CountColor(const CDrawSurface& s, COLORREF c)
    {
        int n = 0;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                n += s.GetPixel(x, y) == c;
        return n;
    }

private slots:
    void rectangleCoversHalfOpenAreaWithPenRing()
    {
        CDrawSurface s;
        QVERIFY(s.Create(6, 5));
        s.SelectPen(CPen{PenStyle::Solid, 1, RGB(255, 0, 0)});
        s.SelectBrush(CBrush{RGB(0, 0, 255)});
        s.Rectangle(0, 0, 4, 3);
        // 4 x 3 = 12 pixels: the ring of 10 in the pen colour, the inner 2 in the brush colour.
        QCOMPARE(CountColor(s, RGB(255, 0, 0)), 10);
        QCOMPARE(CountColor(s, RGB(0, 0, 255)), 2);
        QCOMPARE(s.GetPixel(4, 0), RGB(255, 255, 255));
        QCOMPARE(s.GetPixel(0, 3), RGB(255, 255, 255));
        QCOMPARE(s.GetPixel(1, 1), RGB(0, 0, 255));
    }

    void twoPixelPenIsCentredOnTheEdge()
    {
        CDrawSurface s;
        QVERIFY(s.Create(10, 10));
        s.SelectPen(CPen{PenStyle::Solid, 2, RGB(1, 2, 3)});
        s.SelectBrush(CBrush{RGB(9, 9, 9)});
        s.Rectangle(2, 2, 8, 8);
        QCOMPARE(s.GetPixel(1, 1), RGB(1, 2, 3));
        QCOMPARE(s.GetPixel(2, 2), RGB(1, 2, 3));
        QCOMPARE(s.GetPixel(3, 3), RGB(9, 9, 9));
        QCOMPARE(s.GetPixel(8, 8), RGB(1, 2, 3));
        QCOMPARE(s.GetPixel(9, 9), RGB(255, 255, 255));
    }

    void lineCoversStartButNotEnd_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("horizontal") << QPoint(1, 1) << QPoint(8, 1);
        QTest::newRow("vertical up") << QPoint(3, 8) << QPoint(3, 0);
        QTest::newRow("steep") << QPoint(0, 0) << QPoint(3, 9);
        QTest::newRow("shallow leftwards") << QPoint(9, 2) << QPoint(0, 5);
        QTest::newRow("diagonal") << QPoint(0, 9) << QPoint(9, 0);
    }
    void lineCoversStartButNotEnd()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        CDrawSurface s;
        QVERIFY(s.Create(10, 10));
        s.MoveTo(from.x(), from.y());
        s.LineTo(to.x(), to.y());
        QCOMPARE(s.GetPixel(from.x(), from.y()), RGB(0, 0, 0));
        QCOMPARE(s.GetPixel(to.x(), to.y()), RGB(255, 255, 255));
        const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        QCOMPARE(CountColor(s, RGB(0, 0, 0)), steps);
    }

    void hugeLinesAreClippedNotWalked()
    {
        CDrawSurface s;
        QVERIFY(s.Create(20, 20));
        s.MoveTo(INT_MIN, 10);
        s.LineTo(INT_MAX, 10);
        QCOMPARE(CountColor(s, RGB(0, 0, 0)), 20);
        s.MoveTo(INT_MIN, INT_MIN);
        s.LineTo(INT_MAX, INT_MAX); // passes through the surface on the diagonal
        QVERIFY(CountColor(s, RGB(0, 0, 0)) > 20);
    }

    void dashedPenLeavesGaps()
    {
        CDrawSurface s;
        QVERIFY(s.Create(60, 1));
        s.SelectPen(CPen{PenStyle::Dash, 1, RGB(0, 0, 0)});
        s.MoveTo(0, 0);
        s.LineTo(60, 0);
        QCOMPARE(s.GetPixel(17, 0), RGB(0, 0, 0));
        QCOMPARE(s.GetPixel(18, 0), RGB(255, 255, 255));
        QCOMPARE(s.GetPixel(24, 0), RGB(0, 0, 0));
        QCOMPARE(CountColor(s, RGB(0, 0, 0)), 18 + 18 + 12);
    }

    void ellipseIsInscribed()
    {
        CDrawSurface s;
        QVERIFY(s.Create(12, 12));
        s.SelectBrush(CBrush{RGB(0, 255, 0)});
        s.Ellipse(1, 1, 11, 11);
        QCOMPARE(s.GetPixel(6, 6), RGB(0, 255, 0));
        QCOMPARE(s.GetPixel(1, 6), RGB(0, 0, 0));
        QCOMPARE(s.GetPixel(1, 1), RGB(255, 255, 255)); // corners of the box stay clear
        QCOMPARE(s.GetPixel(11, 6), RGB(255, 255, 255));
    }

    void pixelOutsideChangesNothingAndSelectReturnsPrevious()
    {
        CDrawSurface s;
        QVERIFY(s.Create(3, 3));
        s.SetPixel(-1, 0, RGB(0, 0, 0));
        s.SetPixel(3, 1, RGB(0, 0, 0));
        s.SetPixel(1, INT_MAX, RGB(0, 0, 0));
        QCOMPARE(CountColor(s, RGB(255, 255, 255)), 9);
        const CPen first{PenStyle::Solid, 1, RGB(1, 1, 1)};
        QCOMPARE(s.SelectPen(first).color, RGB(0, 0, 0));
        QCOMPARE(s.SelectPen(CPen{}).color, RGB(1, 1, 1));
        QCOMPARE(s.SelectBrush(CBrush{RGB(5, 5, 5)}).color, RGB(255, 255, 255));
    }

    void andTransferIsBitwise()
    {
        CDrawSurface a, b;
        QVERIFY(a.Create(2, 1));
        QVERIFY(b.Create(2, 1));
        a.SetPixel(0, 0, RGB(0xF0, 0x0F, 0xAA));
        b.SetPixel(0, 0, RGB(0x3C, 0xFF, 0x0F));
        a.AndFrom(b);
        QCOMPARE(a.GetPixel(0, 0), RGB(0x30, 0x0F, 0x0A));
        QCOMPARE(a.GetPixel(1, 0), RGB(255, 255, 255)); // white is neutral
        a.CopyFrom(b);
        QCOMPARE(a.GetPixel(0, 0), RGB(0x3C, 0xFF, 0x0F));
    }

    void combinedTransferEqualsCopyThenAnds_data()
    {
        QTest::addColumn<QSize>("secondSize");
        QTest::newRow("same sizes") << QSize(37, 11);
        QTest::newRow("a smaller layer") << QSize(20, 5);
    }
    void combinedTransferEqualsCopyThenAnds()
    {
        QFETCH(QSize, secondSize);
        Random::Seed(9);
        CDrawSurface layers[4], combined;
        for (CDrawSurface& layer : layers) {
            const QSize size = &layer == &layers[1] ? secondSize : QSize(37, 11);
            QVERIFY(layer.Create(size.width(), size.height()));
            for (int y = 0; y < layer.Height(); ++y)
                for (int x = 0; x < layer.Width(); ++x)
                    layer.SetPixel(x, y, RGB(Random::Next(), Random::Next(), Random::Next()));
        }
        QVERIFY(combined.Create(37, 11));
        combined.SetPixel(30, 10, RGB(1, 2, 3));
        combined.CopyAndFrom(layers[0], layers[1], layers[2], layers[3]);
        // Pixel by pixel: the AND of the layers that cover the pixel; a smaller layer leaves the
        // pixels beyond it as the others make them.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x) {
                COLORREF want = RGB(255, 255, 255);
                for (const CDrawSurface& layer : layers)
                    if (x < layer.Width() && y < layer.Height())
                        want &= layer.GetPixel(x, y);
                QCOMPARE(combined.GetPixel(x, y), want);
            }
    }

    void andTransferCoversTheCommonArea_data()
    {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("source");
        QTest::newRow("same, whole groups of four") << QSize(8, 2) << QSize(8, 2);
        QTest::newRow("same, with a rest") << QSize(13, 3) << QSize(13, 3);
        QTest::newRow("narrower source") << QSize(11, 3) << QSize(6, 4);
        QTest::newRow("wider source") << QSize(5, 2) << QSize(10, 3);
    }
    void andTransferCoversTheCommonArea()
    {
        QFETCH(QSize, target);
        QFETCH(QSize, source);
        CDrawSurface a, b;
        QVERIFY(a.Create(target.width(), target.height()));
        QVERIFY(b.Create(source.width(), source.height()));
        const auto colourOf = [](int x, int y, int salt) {
            return COLORREF((x * 2654435761u + y * 40503u + salt * 977u) & 0xFFFFFF);
        };
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 13; ++x) {
                a.SetPixel(x, y, colourOf(x, y, 1));
                b.SetPixel(x, y, colourOf(x, y, 2));
            }
        a.AndFrom(b);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const bool common = x < source.width() && y < source.height();
                QCOMPARE(a.GetPixel(x, y),
                         common ? colourOf(x, y, 1) & colourOf(x, y, 2) : colourOf(x, y, 1));
            }
    }

    void drawnAreaHoldsEveryDrawnPixel()
    {
        CDrawSurface s;
        QVERIFY(s.Create(50, 40));
        QVERIFY(s.DrawnArea().isEmpty());
        s.SetPixel(60, 5, RGB(0, 0, 0)); // outside: nothing drawn
        QVERIFY(s.DrawnArea().isEmpty());
        s.SetPixel(3, 4, RGB(0, 0, 0));
        QCOMPARE(s.DrawnArea(), QRect(3, 4, 1, 1));
        s.MoveTo(10, 20);
        s.LineTo(20, 20); // the end is not drawn
        QCOMPARE(s.DrawnArea(), QRect(QPoint(3, 4), QPoint(19, 20)));
        s.Ellipse(40, 30, 60, 50); // clipped to the surface
        QCOMPARE(s.DrawnArea(), QRect(QPoint(3, 4), QPoint(49, 39)));
        s.ResetDrawnArea();
        QVERIFY(s.DrawnArea().isEmpty());
        s.Rectangle(-5, -5, 2, 3);
        QCOMPARE(s.DrawnArea(), QRect(0, 0, 2, 3));
        s.Release();
        QVERIFY(s.DrawnArea().isEmpty());
    }

    void impossibleSizesAreRefused()
    {
        CDrawSurface s;
        QVERIFY(!s.Create(0, 10));
        QVERIFY(!s.Create(-5, 10));
        QVERIFY(!s.Create(2000000000, 2000000000));
        QVERIFY(s.IsNull());
        s.Rectangle(0, 0, 5, 5); // drawing on an empty surface does nothing
    }

    void generatorIsTheTopOfA64BitState()
    {
        Random::Seed(1);
        // state = state * 6364136223846793005 + 1442695040888963407 mod 2^64, result state >> 49:
        // the first values after seeding with 1, worked out with arbitrary-precision integers.
        QCOMPARE(Random::Next(), 13867);
        QCOMPARE(Random::Next(), 16692);
        QCOMPARE(Random::Next(), 21245);
        Random::Seed(12345);
        const int first = Random::Next();
        Random::Seed(12345);
        QCOMPARE(Random::Next(), first);
        int low = Random::kMax, high = 0;
        for (int i = 0; i < 100000; ++i) {
            const int v = Random::Next();
            low = std::min(low, v);
            high = std::max(high, v);
        }
        QVERIFY(low >= 0 && low < 10);
        QVERIFY(high <= Random::kMax && high > Random::kMax - 10);
        const auto jump = Random::JumpOf(4);
        const Random::State state = Random::g_nState;
        for (int i = 0; i < 4; ++i)
            Random::Next();
        QCOMPARE(Random::g_nState, jump(state));
    }

    // A map is chosen as r % count. Were the choices to repeat after `period` draws, the
    // orbit would retrace a cycle of that length and never draw the rest of the attractor: the
    // C library's 32-bit formula repeats r % 2 every 2^17 draws and r % 16 every 2^20.
    // Reads and writes that really fail, in a folder holding a file "file" and a folder
    // "folder", give the cause in the program's language.
    void failedFileOperationsNameTheirCause_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QString tooLong(300, u'x');
        for (const bool write : {false, true}) {
            const char* const verb = write ? "write" : "read";
            QTest::addRow("%s, missing", verb)
                << write << u"missing/x"_s << u"文件或文件夹不存在。"_s;
            QTest::addRow("%s, a folder", verb) << write << u"folder"_s << u"这是一个文件夹。"_s;
            QTest::addRow("%s, below a file", verb)
                << write << u"file/x"_s << u"路径中有一部分不是文件夹。"_s;
            QTest::addRow("%s, name too long", verb) << write << tooLong << u"文件名太长。"_s;
        }
    }
    void failedFileOperationsNameTheirCause()
    {
        QFETCH(bool, write);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
        QFile file(dir.filePath(u"file"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString path = dir.filePath(name);
        if (write) {
            CAtomicFile target(path);
            QVERIFY(!(target.Open() && target.Write("x") && target.Commit()));
            QCOMPARE(target.Reason(), reason);
        } else {
            QByteArray bytes;
            QString error;
            QCOMPARE(FileReading::ReadWhole(path, bytes, error), FileReading::Result::NotOpened);
            QCOMPARE(error, reason);
        }
    }

    void mapChoicesDoNotRepeat_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("period");
        QTest::newRow("2 maps, 2^17") << 2 << (1 << 17);
        QTest::newRow("4 maps, 2^18") << 4 << (1 << 18);
        QTest::newRow("8 maps, 2^19") << 8 << (1 << 19);
        QTest::newRow("16 maps, 2^20") << 16 << (1 << 20);
        QTest::newRow("6 maps, 2^17") << 6 << (1 << 17);
    }
    void mapChoicesDoNotRepeat()
    {
        QFETCH(int, count);
        QFETCH(int, period);
        for (const Random::State seed : {1u, 2u, 1765432109u}) {
            Random::Seed(seed);
            std::vector<int> choices(2 * std::size_t(period));
            for (int& choice : choices)
                choice = Random::Next() % count;
            // Independent choices agree with those `period` draws later once in `count` times.
            int same = 0;
            for (int i = 0; i < period; ++i)
                same += choices[std::size_t(i)] == choices[std::size_t(i + period)];
            QVERIFY2(std::abs(double(same) / period - 1.0 / count) < 0.01,
                     qPrintable(u"%1 of %2 choices repeat"_s.arg(same).arg(period)));
        }
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestBase)
#include "test_base.moc"
