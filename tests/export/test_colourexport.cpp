#include "CTemporaryWorkingDir.h"
#include "PixelColour.h"
#include "ProgramRun.h"
#include "RunHere.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "base/Random.h"
#include "export/CColourExport.h"
#include "export/CColourOptions.h"
#include "export/CExportWriter.h"
#include "export/CImageExport.h"
#include "model/CCopyPage.h"
#include "model/CIfsPicture.h"
#include "model/CTamselDoc.h"
#include "render/CColourSamples.h"
#include "render/CColourWords.h"
#include "render/CExportProgress.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The largest count of a sample.
constexpr std::uint32_t kMaxCount = 0xFFFFFFFFu; // 2^32 - 1

// The hue (0..1) of the mean colour of the pixels in `area` that are not `background`.
double MeanHue(const QImage& image, const QRect& area, COLORREF background)
{
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const COLORREF colour = ColorAt(image, x, y);
            if (colour == background)
                continue;
            sum[0] += GetRValue(colour);
            sum[1] += GetGValue(colour);
            sum[2] += GetBValue(colour);
            ++count;
        }
    if (count < 100)
        return -1;
    return QColor::fromRgbF(float(sum[0] / count / 255), float(sum[1] / count / 255),
                            float(sum[2] / count / 255))
        .hueF();
}

} // namespace

class TestColourExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTemporaryWorkingDir> m_pDir;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }

    // The picture of the IFS text `ifs` with `settings` in conf.ini, written to `name`; with
    // `probabilities` (in page-list order) the document chooses its maps by them.
    bool Export(const QByteArray& ifs, const QByteArray& settings, const CColourOptions& options,
                const QString& name, int threads, QString& error,
                const QList<double>& probabilities = {}) const
    {
        if (!WriteBytes(u"conf.ini"_s, settings) || !WriteBytes(Path(u"in.txt"_s), ifs))
            return false;
        CTamselDoc doc;
        if (!doc.ImportIfs(Path(u"in.txt"_s), error))
            return false;
        CCopyPage* page = doc.GetPageHead();
        for (const double probability : probabilities) {
            page->SetProbability(probability);
            page = page->m_pNext;
        }
        doc.SetUsesProbabilities(!probabilities.isEmpty());
        Random::Seed(5);
        return CColourExport::Export(doc, options, Path(name), threads, RunHere, error);
    }

private slots:

    void init()
    {
        m_pDir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_pDir->isValid());
        g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
    }

    void cleanup() { m_pDir.reset(); }

    // ---- the tone map and the colour blend ----

    void brightness_data()
    {
        QTest::addColumn<uint>("count");
        QTest::addColumn<uint>("maxCount");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<double>("expected");
        QTest::newRow("no hits") << 0u << 100u << 2.2 << 0.0;
        QTest::newRow("the most hit") << 100u << 100u << 2.2 << 1.0;
        QTest::newRow("one of one") << 1u << 1u << 1.0 << 1.0;
        // log 4 / log 16 = 1/2; log 8 / log 64 = 1/2; log 2 / log 8 = 1/3.
        QTest::newRow("3 of 15, gamma 1") << 3u << 15u << 1.0 << 0.5;
        QTest::newRow("7 of 63, gamma 2") << 7u << 63u << 2.0 << 0.70710678118654752;
        QTest::newRow("1 of 7, gamma 0.5") << 1u << 7u << 0.5 << 1.0 / 9;
        QTest::newRow("1 of 7, gamma 2.2") << 1u << 7u << 2.2 << 0.6069133665239949;
    }
    void brightness()
    {
        QFETCH(uint, count);
        QFETCH(uint, maxCount);
        QFETCH(double, gamma);
        QFETCH(double, expected);
        QVERIFY(std::abs(CColourExport::Brightness(count, maxCount, gamma) - expected) < 1e-12);
    }

    void blend_data()
    {
        QTest::addColumn<COLORREF>("base");
        QTest::addColumn<COLORREF>("colour");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<COLORREF>("expected");
        QTest::newRow("none") << RGB(255, 228, 225) << RGB(40, 60, 200) << 0.0
                              << RGB(255, 228, 225);
        QTest::newRow("full") << RGB(255, 228, 225) << RGB(40, 60, 200) << 1.0 << RGB(40, 60, 200);
        QTest::newRow("half, rounded") << RGB(0, 0, 0) << RGB(255, 1, 3) << 0.5 << RGB(128, 1, 2);
        QTest::newRow("half, falling") << RGB(3, 255, 1) << RGB(0, 0, 0) << 0.5 << RGB(2, 128, 1);
        QTest::newRow("just below half")
            << RGB(0, 0, 0) << RGB(1, 3, 255) << 0.4999999 << RGB(0, 1, 127);
        QTest::newRow("quarter") << RGB(100, 0, 200) << RGB(200, 100, 0) << 0.25
                                 << RGB(125, 25, 150);
    }
    void blend()
    {
        QFETCH(COLORREF, base);
        QFETCH(COLORREF, colour);
        QFETCH(double, brightness);
        QFETCH(COLORREF, expected);
        QCOMPARE(CColourExport::Blend(base, colour, brightness), expected);
    }

    // At 16 bits a channel the blend keeps what 8 bits round away; its ends are the 8-bit
    // colours x 257.
    void blend16_data()
    {
        QTest::addColumn<COLORREF>("base");
        QTest::addColumn<COLORREF>("colour");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<uint>("red");
        QTest::addColumn<uint>("green");
        QTest::addColumn<uint>("blue");
        QTest::newRow("none") << RGB(255, 228, 225) << RGB(40, 60, 200) << 0.0 << 65535u
                              << 228u * 257 << 225u * 257;
        QTest::newRow("full") << RGB(255, 228, 225) << RGB(40, 60, 200) << 1.0 << 40u * 257
                              << 60u * 257 << 200u * 257;
        QTest::newRow("half, rounded")
            << RGB(0, 0, 0) << RGB(255, 1, 3) << 0.5 << 32768u << 129u << 386u;
        QTest::newRow("a hundredth, falling")
            << RGB(255, 2, 0) << RGB(0, 0, 0) << 0.01 << 64880u << 509u << 0u;
    }
    void blend16()
    {
        QFETCH(COLORREF, base);
        QFETCH(COLORREF, colour);
        QFETCH(double, brightness);
        QFETCH(uint, red);
        QFETCH(uint, green);
        QFETCH(uint, blue);
        const CColourExport::Colour16 blended = CColourExport::Blend16(base, colour, brightness);
        QCOMPARE(uint(blended[0]), red);
        QCOMPARE(uint(blended[1]), green);
        QCOMPARE(uint(blended[2]), blue);
    }

    // A point's colour moves halfway to the colour of each map it passes, so it remembers the
    // last few maps: the most recent one the most.
    void colourMix_data()
    {
        QTest::addColumn<QList<uint>>("mapColours");
        QTest::addColumn<uint>("expected");
        QTest::newRow("one map") << QList<uint>{65535} << 32767u;
        QTest::newRow("same map twice") << QList<uint>{65535, 65535} << 49151u;
        QTest::newRow("back to 0") << QList<uint>{65535, 0} << 16383u;
        QTest::newRow("last one first") << QList<uint>{0, 0, 0, 65535} << 32767u;
        QTest::newRow("four steps") << QList<uint>{40000, 0, 20000, 60000} << 37500u;
    }
    void colourMix()
    {
        QFETCH(QList<uint>, mapColours);
        QFETCH(uint, expected);
        std::uint32_t colour = 0;
        for (const uint mapColour : mapColours)
            colour = CColourWords::Mix(colour, mapColour);
        QCOMPARE(colour, expected);
    }

    // ---- the samples' sums ----

    // A sample's count stops at its largest value, which its brightness then stays at, instead
    // of wrapping round to a dark pixel; its colour sum goes on modulo 2^32, and no carry of the
    // count reaches it.
    void sampleCountStopsAtItsLimit_data()
    {
        QTest::addColumn<uint>("count");
        QTest::addColumn<uint>("colourSum");
        QTest::addColumn<uint>("hitCount");
        QTest::addColumn<uint>("hitColours");
        QTest::addColumn<uint>("expectedCount");
        QTest::addColumn<uint>("expectedColourSum");
        constexpr uint kMax = kMaxCount;
        QTest::newRow("below the limit") << 10u << 2000u << 5u << 700u << 15u << 2700u;
        QTest::newRow("up to the limit") << kMax - 5 << 100u << 5u << 7u << kMax << 107u;
        QTest::newRow("2^32 hits") << kMax << 1000u << 1u << 200u << kMax << 1200u;
        QTest::newRow("a tile past the limit") << kMax - 3 << 0u << 100000u << 5u << kMax << 5u;
        QTest::newRow("colour sum wraps") << 20u << 0xFFFFFF00u << 1u << 0x200u << 21u << 0x100u;
        QTest::newRow("both at once") << kMax - 1 << 0xFFFFFFFFu << 2u << 1u << kMax << 0u;
    }
    void sampleCountStopsAtItsLimit()
    {
        QFETCH(uint, count);
        QFETCH(uint, colourSum);
        QFETCH(uint, hitCount);
        QFETCH(uint, hitColours);
        QFETCH(uint, expectedCount);
        QFETCH(uint, expectedColourSum);
        const auto sampleOf = [](std::uint64_t n, std::uint64_t colours) {
            return colours << 32 | n;
        };
        std::uint64_t sample = sampleOf(count, colourSum);
        const std::uint64_t returned = CColourSamples::Add(sample, sampleOf(hitCount, hitColours));
        QCOMPARE(returned, sample);
        QCOMPARE(CColourSamples::Count(sample), expectedCount);
        QCOMPARE(CColourSamples::ColourSum(sample), expectedColourSum);
        // Once at the limit it stays there.
        if (expectedCount == kMaxCount) {
            CColourSamples::Add(sample, CColourSamples::Hit(3));
            QCOMPARE(CColourSamples::Count(sample), expectedCount);
            QCOMPARE(CColourSamples::ColourSum(sample), expectedColourSum + 3);
        }
    }

    // Threads that add to the same sample at once, past its limit: whichever addition carries
    // the count over, the sums are those of the hits, the count stopped.
    void sampleCountStopsFromManyThreads()
    {
        constexpr int kThreads = 8, kHits = 20000;
        constexpr std::uint32_t kStart = 50000;
        std::uint64_t sample = std::uint64_t(7) << 32 | (kMaxCount - kStart);
        std::uint32_t most[kThreads] = {};
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&sample, &most, t] {
                    for (int i = 0; i < kHits; ++i)
                        most[t] = std::max(most[t], CColourSamples::Count(CColourSamples::Add(
                                                        sample, CColourSamples::Hit(1))));
                });
        }
        QCOMPARE(CColourSamples::Count(sample), kMaxCount);
        QCOMPARE(CColourSamples::ColourSum(sample), 7u + kThreads * kHits);
        QCOMPARE(*std::max_element(std::begin(most), std::end(most)), kMaxCount);
    }

    // ---- pictures ----

    // The three corner triangles come each from one map, and each map has its own colour.
    void sierpinskiCornersInThreeHues()
    {
        CColourOptions options;
        QString error;
        QVERIFY2(Export(kSierpinskiIfs, "TuPianFangSuo:0.5\n", options, u"s.png"_s, 2, error),
                 qPrintable(error));
        const QImage image(Path(u"s.png"_s));
        QCOMPARE(image.size(), QSize(700, 700));
        // The origin at (350, 650), the unit 300 pixels: corners of 150 pixels, their middles.
        const COLORREF paper = RGB(255, 228, 225);
        const double hues[3] = {MeanHue(image, QRect(360, 510, 130, 130), paper),
                                MeanHue(image, QRect(510, 510, 130, 130), paper),
                                MeanHue(image, QRect(435, 360, 130, 130), paper)};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(hues[i] >= 0, qPrintable(QString::number(i)));
            const double apart = std::abs(hues[i] - hues[(i + 1) % 3]);
            QVERIFY2(std::min(apart, 1 - apart) > 0.1,
                     qPrintable(u"%1 %2 %3"_s.arg(hues[0]).arg(hues[1]).arg(hues[2])));
        }
    }

    // Two pages send every point to one place, a third to another: the first place has twice
    // the hits and is the brightest, the second as bright as log(1 + n/3) / log(1 + 2n/3) says.
    void brightnessFollowsTheHits()
    {
        const QByteArray ifs = "0,0,0,0,0.1,0.1;\n0,0,0,0,0.1,0.1;\n0,0,0,0,0.3,0.4;\n";
        CColourOptions options;
        options.palette = u"mono"_s;
        options.weights = CColourOptions::Weights::Equal;
        QString error;
        QVERIFY2(
            Export(ifs, "DiSe:255,255,255\nZhiSe:255,255,255\n", options, u"b.png"_s, 1, error),
            qPrintable(error));
        const QImage image(Path(u"b.png"_s));
        // The maps are taken from the newest page on, their colours 0, 1/2 and 1 of the palette:
        // the lone page's is 0, the others' 1/2 and 1. A point's colour is halfway between the
        // colour before, 1/2 on average, and its map's.
        const double meanTwice = ((0.5 + 0.5) / 2 + (0.5 + 1.0) / 2) / 2;
        const double meanOnce = (0.5 + 0.0) / 2;
        // "mono" runs evenly from grey 40 to grey 200.
        const auto grey = [](double colour) { return 40 + 160 * colour; };
        const double points = 600.0 * 600.0;
        const double once =
            std::pow(std::log(1 + points / 3) / std::log(1 + 2 * points / 3), 1 / 2.2);
        // World (0.1, 0.1) and (0.3, 0.4) at the origin (350, 650), 600 pixels a unit.
        const int twiceHit = qRed(image.pixel(410, 590));
        const int onceHit = qRed(image.pixel(530, 410));
        QVERIFY2(std::abs(twiceHit - grey(meanTwice)) <= 3, qPrintable(QString::number(twiceHit)));
        const double expectedOnce = 255 + (grey(meanOnce) - 255) * once;
        QVERIFY2(std::abs(onceHit - expectedOnce) <= 3,
                 qPrintable(u"%1 %2"_s.arg(onceHit).arg(expectedOnce)));
        QCOMPARE(qRed(image.pixel(100, 100)), 255);
    }

    // Four maps tile the square [-0.5, 0.5] x [0, 1] into a large corner tile of 3/4 x 3/4, two
    // strips and a small corner tile of 1/4 x 1/4. Chosen by area, the points spread evenly
    // over the square: at one point a pixel, 1 - e^-1 of the pixels are hit in every tile.
    // Chosen equally, the small tile gets as many points as the large one on a ninth of its
    // area. By the pages' probabilities as by what they are: the areas, or all the same.
    void weightsDecideTheDensity()
    {
        const QByteArray tiles = "0.75,0,0,0.75,-0.125,0;\n0.25,0,0,0.75,0.375,0;\n"
                                 "0.75,0,0,0.25,-0.125,0.75;\n0.25,0,0,0.25,0.375,0.75;\n";
        const COLORREF paper = RGB(255, 228, 225);
        // The shares of pixels hit inside the large and the small tile, away from their edges
        // (the origin at (350, 650), 600 pixels a unit).
        const auto hitShares = [&](CColourOptions::Weights weights,
                                   const QList<double>& probabilities = {}) {
            CColourOptions options;
            options.weights = weights;
            QString error;
            if (!Export(tiles, "", options, u"w.png"_s, 2, error, probabilities))
                return std::pair{-1.0, -1.0};
            const QImage image(Path(u"w.png"_s));
            const auto share = [&](const QRect& area) {
                int hit = 0;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        hit += ColorAt(image, x, y) != paper;
                return double(hit) / (area.width() * area.height());
            };
            return std::pair{share(QRect(QPoint(80, 230), QPoint(470, 620))),
                             share(QRect(QPoint(512, 62), QPoint(638, 188)))};
        };
        const auto [largeByArea, smallByArea] = hitShares(CColourOptions::Weights::Area);
        const double even = 1 - std::exp(-1.0);
        QVERIFY2(std::abs(largeByArea - even) < 0.05, qPrintable(QString::number(largeByArea)));
        QVERIFY2(std::abs(smallByArea - even) < 0.05, qPrintable(QString::number(smallByArea)));
        const auto [largeEqually, smallEqually] = hitShares(CColourOptions::Weights::Equal);
        QVERIFY2(largeEqually >= 0 && smallEqually > 2 * largeEqually,
                 qPrintable(u"%1 %2"_s.arg(largeEqually).arg(smallEqually)));
        // The pages are the file's lines from the last: the small tile first.
        const auto [largeByAreas, smallByAreas] =
            hitShares(CColourOptions::Weights::Pages, {1, 3, 3, 9});
        QVERIFY2(std::abs(largeByAreas - even) < 0.05, qPrintable(QString::number(largeByAreas)));
        QVERIFY2(std::abs(smallByAreas - even) < 0.05, qPrintable(QString::number(smallByAreas)));
        const auto [largeSame, smallSame] = hitShares(CColourOptions::Weights::Pages, {2, 2, 2, 2});
        QVERIFY2(largeSame >= 0 && smallSame > 2 * largeSame,
                 qPrintable(u"%1 %2"_s.arg(largeSame).arg(smallSame)));
    }

    // The hits are drawn by words of maps, most of them stepped in a frame of their own, yet
    // they fall where the points of the plain picture fall, which another renderer draws from
    // the chain's points themselves: with the same chances and seed, blocks of 10 x 10 pixels
    // hold about as many lit pixels in both, and hardly a pixel is lit in a block that the plain
    // picture leaves dark (a stray hit: some, where the attractor is sparse).
    void litWhereThePlainPictureIs_data()
    {
        QTest::addColumn<QByteArray>("ifs");
        QTest::addColumn<int>("supersample");
        QTest::addColumn<double>("maxDifference");
        QTest::addColumn<double>("maxStray");
        // Eight copies of a third of the square: every word's frame is a square.
        const QByteArray carpet = "0.333333,0,0,0.333333,-0.5,0;\n"
                                  "0.333333,0,0,0.333333,-0.166667,0;\n"
                                  "0.333333,0,0,0.333333,0.166667,0;\n"
                                  "0.333333,0,0,0.333333,-0.5,0.333333;\n"
                                  "0.333333,0,0,0.333333,0.166667,0.333333;\n"
                                  "0.333333,0,0,0.333333,-0.5,0.666667;\n"
                                  "0.333333,0,0,0.333333,-0.166667,0.666667;\n"
                                  "0.333333,0,0,0.333333,0.166667,0.666667;\n";
        QTest::newRow("similar maps") << carpet << 1 << 0.01 << 0.0005;
        // Four times the points on four samples a pixel, which light it when one is hit.
        QTest::newRow("similar maps, 2 x 2 samples") << carpet << 2 << 0.01 << 0.002;
        // The fern's stem: a map without an inverse, so the words that hold it have no frame.
        QTest::newRow("a map without area")
            << QByteArray("-0.15,0.28,0.26,0.24,0,0.044;\n0.2,-0.26,0.23,0.22,0,0.16;\n"
                          "0.85,0.04,-0.04,0.85,0,0.16;\n0,0,0,0.16,0,0;\n")
            << 1 << 0.1 << 0.005;
        // The Heighway dragon's turns and a line: a map so squashed that the frames of its words
        // would turn the rounding of a position into a wild step.
        QTest::newRow("a squashed map")
            << QByteArray("0.5,-0.5,0.5,0.5,-0.01,0.24;\n-0.5,-0.5,0.5,-0.5,0.34,0.47;\n"
                          "0.9,0,0,1e-12,-0.2,0.8;\n")
            << 1 << 0.03 << 0.0005;
    }
    void litWhereThePlainPictureIs()
    {
        QFETCH(QByteArray, ifs);
        QFETCH(int, supersample);
        QFETCH(double, maxDifference);
        QFETCH(double, maxStray);
        const QByteArray settings = "DiSe:0,0,0\nZhiSe:0,0,0\nHuaBi:255,255,255\nMiDu:100\n";
        CColourOptions options;
        options.weights = CColourOptions::Weights::Equal;
        options.supersample = supersample;
        QString error;
        QVERIFY2(Export(ifs, settings, options, u"colour.png"_s, 2, error), qPrintable(error));
        CTamselDoc doc;
        QVERIFY2(doc.ImportIfs(Path(u"in.txt"_s), error), qPrintable(error));
        Random::Seed(5);
        QVERIFY2(CImageExport::Export(doc, true, Path(u"plain.png"_s), 2, RunHere, error),
                 qPrintable(error));
        const QImage colour(Path(u"colour.png"_s)), plain(Path(u"plain.png"_s));
        QCOMPARE(colour.size(), plain.size());
        constexpr int kBlock = 10;
        long long lit = 0, difference = 0, stray = 0;
        for (int top = 0; top < plain.height(); top += kBlock)
            for (int left = 0; left < plain.width(); left += kBlock) {
                int inColour = 0, inPlain = 0;
                for (int y = top; y < std::min(top + kBlock, plain.height()); ++y)
                    for (int x = left; x < std::min(left + kBlock, plain.width()); ++x) {
                        inColour += ColorAt(colour, x, y) != RGB(0, 0, 0);
                        inPlain += ColorAt(plain, x, y) == RGB(255, 255, 255);
                    }
                lit += inPlain;
                difference += std::abs(inColour - inPlain);
                stray += inPlain == 0 ? inColour : 0;
            }
        QVERIFY(lit > 10000);
        QVERIFY2(double(difference) / double(lit) < maxDifference,
                 qPrintable(QString::number(double(difference) / double(lit))));
        QVERIFY2(double(stray) / double(lit) < maxStray, qPrintable(QString::number(stray)));
    }

    // No pages, or a single one, draw no points: the picture is the paper in its outline.
    void pictureWithoutPointsIsPaper_data()
    {
        QTest::addColumn<QByteArray>("ifs");
        QTest::newRow("no pages") << QByteArray();
        QTest::newRow("one page") << QByteArray("0.5,0,0,0.5,0,0;\n");
    }
    void pictureWithoutPointsIsPaper()
    {
        QFETCH(QByteArray, ifs);
        QVERIFY(WriteBytes(Path(u"in.txt"_s), ifs));
        CTamselDoc doc;
        QString error;
        if (!ifs.isEmpty())
            QVERIFY2(doc.ImportIfs(Path(u"in.txt"_s), error), qPrintable(error));
        QVERIFY2(CColourExport::Export(doc, CColourOptions(), Path(u"p.png"_s), 2, RunHere, error),
                 qPrintable(error));
        const QImage image(Path(u"p.png"_s));
        QCOMPARE(image.size(), QSize(700, 700));
        for (int y = 1; y < 699; ++y)
            for (int x = 1; x < 699; ++x)
                QCOMPARE(ColorAt(image, x, y), RGB(255, 228, 225));
    }

    void sameBytesOnAnyNumberOfThreads_data()
    {
        QTest::addColumn<QByteArray>("ifs");
        QTest::addColumn<int>("supersample");
        QTest::addColumn<CColourOptions::Weights>("weights");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("area") << kSierpinskiIfs << 1 << CColourOptions::Weights::Area << 8 << false;
        QTest::newRow("pages") << kSierpinskiIfs << 2 << CColourOptions::Weights::Pages << 8
                               << false;
        QTest::newRow("equal, 2x2 samples")
            << kSierpinskiIfs << 2 << CColourOptions::Weights::Equal << 8 << false;
        // A quarter turn of the square onto itself shrinks nothing: the copies of the picture
        // that contain it stay large, and their hits go straight to the samples from every
        // thread.
        QTest::newRow("a map that does not contract")
            << kSierpinskiIfs + "0,-1,1,0,1,0;\r\n"
            << 2 << CColourOptions::Weights::Area << 8 << false;
        QTest::newRow("16 bits") << kSierpinskiIfs << 1 << CColourOptions::Weights::Area << 16
                                 << false;
        QTest::newRow("transparent, 2x2 samples")
            << kSierpinskiIfs << 2 << CColourOptions::Weights::Area << 8 << true;
        QTest::newRow("16 bits, transparent, 3x3 samples")
            << kSierpinskiIfs << 3 << CColourOptions::Weights::Area << 16 << true;
    }
    void sameBytesOnAnyNumberOfThreads()
    {
        QFETCH(QByteArray, ifs);
        QFETCH(int, supersample);
        QFETCH(CColourOptions::Weights, weights);
        QFETCH(int, depth);
        QFETCH(bool, transparent);
        CColourOptions options;
        options.supersample = supersample;
        options.weights = weights;
        options.depth = depth;
        options.transparent = transparent;
        // Several chunks of the point sequence.
        const QByteArray settings = "MiDu:10\nFangSuo:0.9\nKuan:300\nGao:300\n";
        QString error;
        QVERIFY2(Export(ifs, settings, options, u"serial.png"_s, 1, error), qPrintable(error));
        const QByteArray serial = ReadBytes(Path(u"serial.png"_s));
        QVERIFY(serial.size() > 1000);
        for (const int threads : {2, 5}) {
            QVERIFY2(Export(ifs, settings, options, u"t.png"_s, threads, error), qPrintable(error));
            QVERIFY(ReadBytes(Path(u"t.png"_s)) == serial);
        }
        // Another seed, other points.
        QVERIFY(WriteBytes(Path(u"in.txt"_s), ifs));
        CTamselDoc doc;
        QVERIFY(doc.ImportIfs(Path(u"in.txt"_s), error));
        Random::Seed(6);
        QVERIFY(CColourExport::Export(doc, options, Path(u"other.png"_s), 2, RunHere, error));
        QVERIFY(ReadBytes(Path(u"other.png"_s)) != serial);
    }

    // A picture of several pieces of rows deflated apart: it decodes to its rows and keeps its
    // texts, with the same bytes on any number of threads.
    void rgbPngOfManyPiecesDecodesToItsRows()
    {
        // 4,501 bytes a filtered row: 58 rows a piece, thirteen pieces, the last of six rows.
        const int width = 1500, height = 700;
        const auto pixel = [](int x, int y) {
            return std::array<std::uint8_t, 3>{std::uint8_t(x / 8 + y), std::uint8_t(x ^ y),
                                               std::uint8_t(x * y >> 5)};
        };
        const auto rgbRow = [&pixel](int y, std::uint8_t* rgb, int) {
            for (int x = 0; x < width; ++x)
                std::ranges::copy(pixel(x, y), rgb + 3 * x);
        };
        const QList<std::pair<QByteArray, QByteArray>> text = {{"Title", "plain"},
                                                               {"Comment", u"彩色"_s.toUtf8()}};
        QByteArray first;
        for (const int threads : {1, 2, 3}) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            CExportProgress progress;
            QVERIFY(CExportWriter::WritePng(buffer, {width, height, std::nullopt}, rgbRow, progress,
                                            text, threads));
            if (threads == 1)
                first = buffer.data();
            else
                QVERIFY(buffer.data() == first);
        }
        QImage image;
        QVERIFY(image.loadFromData(first, "PNG"));
        QCOMPARE(image.size(), QSize(width, height));
        QCOMPARE(image.text(u"Title"_s), u"plain"_s);
        QCOMPARE(image.text(u"Comment"_s), u"彩色"_s);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto [r, g, b] = pixel(x, y);
                if (image.pixel(x, y) != qRgb(r, g, b))
                    QFAIL(qPrintable(u"pixel %1, %2"_s.arg(x).arg(y)));
            }
    }

    // Stopped through the progress while it draws: no reason, and the old file as it was.
    void cancelledExportLeavesTheOldFile()
    {
        QVERIFY(WriteBytes(Path(u"c.png"_s), "old"));
        QVERIFY(WriteBytes(u"conf.ini"_s, "MiDu:50\n"));
        QVERIFY(WriteBytes(Path(u"in.txt"_s), kSierpinskiIfs));
        CTamselDoc doc;
        QString error = u"unchanged"_s;
        QVERIFY(doc.ImportIfs(Path(u"in.txt"_s), error));
        const auto cancelHalfWay = [](const std::function<void()>& work,
                                      CExportProgress& progress) {
            std::jthread worker(work);
            while (progress.Fraction() == 0.0)
                std::this_thread::yield();
            progress.Cancel();
        };
        QVERIFY(!CColourExport::Export(doc, CColourOptions(), Path(u"c.png"_s), 2, cancelHalfWay,
                                       error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(ReadBytes(Path(u"c.png"_s)), QByteArray("old"));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("supersample");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QByteArray none;
        QTest::newRow("gamma 0") << none << 0.0 << 1 << QString() << u"o.png"_s << u"伽马值"_s;
        QTest::newRow("gamma 11") << none << 11.0 << 1 << QString() << u"o.png"_s << u"伽马值"_s;
        QTest::newRow("gamma nan")
            << none << std::nan("") << 1 << QString() << u"o.png"_s << u"伽马值"_s;
        QTest::newRow("supersample 0")
            << none << 2.2 << 0 << QString() << u"o.png"_s << u"超采样"_s;
        QTest::newRow("supersample 5")
            << none << 2.2 << 5 << QString() << u"o.png"_s << u"超采样"_s;
        QTest::newRow("palette in capitals")
            << none << 2.2 << 1 << u"Fire"_s << u"o.png"_s << u"调色板"_s;
        QTest::newRow("BMP file") << none << 2.2 << 1 << QString() << u"o.bmp"_s << u"PNG"_s;
        QTest::newRow("PNG side") << QByteArray("Kuan:1000000") << 2.2 << 1 << QString()
                                  << u"o.png"_s << u"PNG 图片每边最多"_s;
        QTest::newRow("beyond the memory") << QByteArray("Kuan:900000\nGao:900000") << 2.2 << 1
                                           << QString() << u"o.png"_s << u"内存"_s;
        QTest::newRow("samples beyond the memory") << QByteArray("Kuan:150000\nGao:150000") << 2.2
                                                   << 4 << QString() << u"o.png"_s << u"内存"_s;
        QTest::newRow("no size") << QByteArray("Gao:0\nShang:0\nXia:0") << 2.2 << 1 << QString()
                                 << u"o.png"_s << u"无效"_s;
    }
    void refusals()
    {
        QFETCH(QByteArray, settings);
        QFETCH(double, gamma);
        QFETCH(int, supersample);
        QFETCH(QString, palette);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        CColourOptions options;
        options.gamma = gamma;
        options.supersample = supersample;
        options.palette = palette;
        QString error;
        QVERIFY(WriteBytes(Path(name), "old"));
        QVERIFY(!Export(kSierpinskiIfs, settings, options, name, 2, error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains(u'\n'));
        QCOMPARE(ReadBytes(Path(name)), QByteArray("old"));
    }

    // A coloured picture drawn again from the command line without options is the same picture,
    // whatever conf.ini says now; an option given replaces the one the picture carries.
    void pictureDrawsItsColoursAgain_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("supersample");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<double>("expectedGamma");
        QTest::newRow("fire, 1.7, 2x2, equal")
            << u"fire"_s << 1.7 << 2 << true << QStringList() << 1.7;
        QTest::newRow("mono, 0.45, 3x3, area, --gamma 1.3")
            << u"mono"_s << 0.45 << 3 << false << QStringList{u"--gamma"_s, u"1.3"_s} << 1.3;
    }
    void pictureDrawsItsColoursAgain()
    {
        QFETCH(QString, palette);
        QFETCH(double, gamma);
        QFETCH(int, supersample);
        QFETCH(bool, equal);
        QFETCH(QStringList, given);
        QFETCH(double, expectedGamma);
        QVERIFY(WriteBytes(u"conf.ini"_s,
                           "Kuan:61\r\nGao:47\r\nShang:2\r\nXia:4\r\nZuo:3\r\nYou:5\r\n"
                           "MiDu:3\r\nDiSe:20,30,40\r\nZhiSe:250,245,230\r\n"));
        QVERIFY(WriteBytes(Path(u"in.txt"_s), kSierpinskiIfs));
        CColourOptions options;
        options.palette = palette;
        options.gamma = gamma;
        options.supersample = supersample;
        options.weights = equal ? CColourOptions::Weights::Equal : CColourOptions::Weights::Area;
        // Seeded ahead of the import, as the command line seeds.
        const auto draw = [this, &options](const QString& name, QString& error) {
            Random::Seed(11);
            CTamselDoc doc;
            return doc.ImportIfs(Path(u"in.txt"_s), error) &&
                   CColourExport::Export(doc, options, Path(name), 1, RunHere, error, nullptr,
                                         CPictureLimits::Remedy::SmallerPicture, 11);
        };
        QString error;
        QVERIFY2(draw(u"old.png"_s, error), qPrintable(error));
        options.gamma = expectedGamma;
        QVERIFY2(draw(u"expected.png"_s, error), qPrintable(error));
        // Other settings now: the picture's own must win.
        QVERIFY(WriteBytes(u"conf.ini"_s, "Kuan:200\r\nGao:150\r\nMiDu:1\r\n"));
        const ProgramRun run =
            RunProgram(QStringLiteral(TAMSEL_BINARY),
                       QStringList{u"--render"_s, u"old.png"_s, u"new.png"_s} + given,
                       ProgramOptions().In(m_pDir->path()));
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QImage expected(Path(u"expected.png"_s));
        const QImage drawn(Path(u"new.png"_s));
        QCOMPARE(drawn.size(), QSize(3 + 61 + 5, 2 + 47 + 4)); // the margins around the picture
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(drawn.text(QString::fromLatin1(CIfsPicture::kColourKey)),
                 expected.text(QString::fromLatin1(CIfsPicture::kColourKey)));
    }

    // The recorded options read back as written; what cannot be read is the default.
    void optionsReadFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("supersample");
        QTest::addColumn<CColourOptions::Weights>("weights");
        constexpr CColourOptions::Weights area = CColourOptions::Weights::Area;
        QTest::newRow("all given")
            << u"Palette: ocean\nGamma: 0.3\nSupersample: 4\nWeights: equal\n"_s << u"ocean"_s
            << 0.3 << 4 << CColourOptions::Weights::Equal;
        QTest::newRow("by the pages")
            << u"Weights: pages\n"_s << QString() << 2.2 << 1 << CColourOptions::Weights::Pages;
        QTest::newRow("CR LF, blanks")
            << u" Gamma :7.25\r\nSupersample:  2 \r\n"_s << QString() << 7.25 << 2 << area;
        QTest::newRow("out of range") << u"Palette: plaid\nGamma: 11\nSupersample: 5\nWeights: x"_s
                                      << QString() << 2.2 << 1 << area;
        QTest::newRow("not numbers")
            << u"Gamma: nan\nSupersample: 2.5\nGamma\n::\n"_s << QString() << 2.2 << 1 << area;
        QTest::newRow("empty") << QString() << QString() << 2.2 << 1 << area;
    }
    void optionsReadFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, palette);
        QFETCH(double, gamma);
        QFETCH(int, supersample);
        QFETCH(CColourOptions::Weights, weights);
        const CColourOptions options = CColourOptions::FromText(text);
        QCOMPARE(options.palette, palette);
        QCOMPARE(options.gamma, gamma);
        QCOMPARE(options.supersample, supersample);
        QCOMPARE(options.weights, weights);
        QString error;
        QVERIFY2(options.Check(error), qPrintable(error));
        // And what is written reads back as the same options.
        const CColourOptions again = CColourOptions::FromText(options.Text());
        QCOMPARE(again.gamma, options.gamma);
        QVERIFY(again.Colours() == options.Colours());
        QCOMPARE(again.supersample, options.supersample);
        QCOMPARE(again.weights, options.weights);
    }

    // ---- 16 bits a channel and a transparent background ----

    // The same points at 16 bits a channel: each pixel within rounding of the 8-bit one, and
    // pixels that 8 bits show alike told apart, most of all where the picture is dim.
    void sixteenBitsKeepTheShadesEightBitsRound_data()
    {
        QTest::addColumn<int>("supersample");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("opaque") << 1 << false;
        QTest::newRow("opaque, 2x2 samples") << 2 << false;
        QTest::newRow("transparent, 2x2 samples") << 2 << true;
    }
    void sixteenBitsKeepTheShadesEightBitsRound()
    {
        QFETCH(int, supersample);
        QFETCH(bool, transparent);
        CColourOptions options;
        options.supersample = supersample;
        options.transparent = transparent;
        const QByteArray settings = "MiDu:2\nKuan:200\nGao:200\n";
        QString error;
        QVERIFY2(Export(kSierpinskiIfs, settings, options, u"8.png"_s, 2, error),
                 qPrintable(error));
        options.depth = 16;
        QVERIFY2(Export(kSierpinskiIfs, settings, options, u"16.png"_s, 2, error),
                 qPrintable(error));
        const QImage narrow = QImage(Path(u"8.png"_s)).convertToFormat(QImage::Format_RGBA8888);
        const QImage read(Path(u"16.png"_s));
        QCOMPARE(read.depth(), 64);
        QCOMPARE(read.hasAlphaChannel(), transparent);
        const QImage wide = read.convertToFormat(QImage::Format_RGBA64);
        QCOMPARE(wide.size(), narrow.size());
        // The 16-bit values of a channel of the pixels of each 8-bit value of that channel.
        QHash<int, QSet<int>> shadesOf;
        for (int y = 0; y < wide.height(); ++y) {
            const auto* w = reinterpret_cast<const QRgba64*>(wide.constScanLine(y));
            const auto* n = reinterpret_cast<const std::uint8_t*>(narrow.constScanLine(y));
            for (int x = 0; x < wide.width(); ++x) {
                const QRgba64 pixel = w[x];
                const int channels[4] = {pixel.red(), pixel.green(), pixel.blue(), pixel.alpha()};
                for (int c = 0; c < 4; ++c) {
                    if (std::abs(channels[c] / 257.0 - n[4 * x + c]) > 1.0)
                        QFAIL(qPrintable(u"pixel %1, %2"_s.arg(x).arg(y)));
                    shadesOf[c * 256 + n[4 * x + c]].insert(channels[c]);
                }
            }
        }
        const auto alike = std::ranges::count_if(
            shadesOf, [](const QSet<int>& shades) { return shades.size() > 1; });
        QVERIFY2(alike > 10, qPrintable(QString::number(alike)));
    }

    // Without paper: the pixels no point falls on have alpha 0, the others alpha above 0 where
    // the opaque picture is lit, and in colour the palette's own colours.
    void transparentPictureHasNoPaper_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("supersample");
        QTest::newRow("8 bits") << 8 << 1;
        QTest::newRow("8 bits, 2x2 samples") << 8 << 2;
        QTest::newRow("16 bits") << 16 << 1;
        QTest::newRow("16 bits, 3x3 samples") << 16 << 3;
    }
    void transparentPictureHasNoPaper()
    {
        QFETCH(int, depth);
        QFETCH(int, supersample);
        const QByteArray settings =
            "Kuan:150\nGao:120\nShang:7\nXia:4\nZuo:3\nYou:5\nMiDu:2\nDiSe:20,30,40\n"
            "ZhiSe:250,245,230\n";
        CColourOptions options;
        options.supersample = supersample;
        QString error;
        QVERIFY2(Export(kSierpinskiIfs, settings, options, u"opaque.png"_s, 2, error),
                 qPrintable(error));
        // One page draws no points: the paper, background and outline alone.
        QVERIFY2(Export("0.5,0,0,0.5,0,0;\n", settings, options, u"paper.png"_s, 2, error),
                 qPrintable(error));
        options.depth = depth;
        options.transparent = true;
        QVERIFY2(Export(kSierpinskiIfs, settings, options, u"clear.png"_s, 2, error),
                 qPrintable(error));
        const QImage opaque(Path(u"opaque.png"_s));
        const QImage paper(Path(u"paper.png"_s));
        const QImage read(Path(u"clear.png"_s));
        QVERIFY(read.hasAlphaChannel());
        QCOMPARE(read.depth(), depth == 16 ? 64 : 32);
        const QImage clear = read.convertToFormat(QImage::Format_RGBA64);
        QCOMPARE(clear.size(), opaque.size());
        const CColourOptions::Palette palette = options.Colours();
        int lit = 0;
        for (int y = 0; y < clear.height(); ++y)
            for (int x = 0; x < clear.width(); ++x) {
                const QRgba64 pixel = clear.pixelColor(x, y).rgba64();
                const bool empty = ColorAt(opaque, x, y) == ColorAt(paper, x, y);
                if (empty != (pixel.alpha() == 0) || (empty && quint64(pixel) != 0))
                    QFAIL(qPrintable(u"pixel %1, %2"_s.arg(x).arg(y)));
                if (empty)
                    continue;
                ++lit;
                // One sample a pixel: exactly a colour of the palette.
                const COLORREF colour =
                    RGB(pixel.red() / 257, pixel.green() / 257, pixel.blue() / 257);
                if (supersample == 1 && std::ranges::find(palette, colour) == palette.end())
                    QFAIL(qPrintable(u"colour of pixel %1, %2"_s.arg(x).arg(y)));
            }
        QVERIFY2(lit > 1000, qPrintable(QString::number(lit)));
    }

    // The depth and the transparency are recorded only when they are not the default, so that
    // the default picture's text stays as it was; they read back, and a depth of 12 is refused.
    void depthAndTransparencyInTheText_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("text");
        const QString plain = u"Palette: default\nGamma: 2.2\nSupersample: 1\nWeights: area\n"_s;
        QTest::newRow("default") << 8 << false << plain;
        QTest::newRow("16 bits") << 16 << false << plain + u"Depth: 16\n"_s;
        QTest::newRow("transparent") << 8 << true << plain + u"Transparent: yes\n"_s;
        QTest::newRow("both") << 16 << true << plain + u"Depth: 16\nTransparent: yes\n"_s;
    }
    void depthAndTransparencyInTheText()
    {
        QFETCH(int, depth);
        QFETCH(bool, transparent);
        QFETCH(QString, text);
        CColourOptions options;
        options.depth = depth;
        options.transparent = transparent;
        QCOMPARE(options.Text(), text);
        const CColourOptions again = CColourOptions::FromText(text);
        QCOMPARE(again.depth, depth);
        QCOMPARE(again.transparent, transparent);
        QCOMPARE(CColourOptions::FromText(u"Depth: 12\nTransparent: maybe\n"_s).depth, 8);
        QVERIFY(!CColourOptions::FromText(u"Transparent: maybe\n"_s).transparent);
        options.depth = 12;
        QString error;
        QVERIFY(!options.Check(error));
        QVERIFY2(error.contains(u"每通道位数"_s), qPrintable(error));
    }

    // From the command line: --depth and --transparent make the picture of their kind, which a
    // picture drawn again from it keeps; a depth of 12 is one line and exit 2.
    void commandLineDepthAndTransparency_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("--depth 16") << QStringList{u"--depth"_s, u"16"_s} << 0 << 64 << false;
        QTest::newRow("--transparent") << QStringList{u"--transparent"_s} << 0 << 32 << true;
        QTest::newRow("--depth=16 --transparent")
            << QStringList{u"--depth=16"_s, u"--transparent"_s} << 0 << 64 << true;
        QTest::newRow("--depth 8") << QStringList{u"--depth"_s, u"8"_s} << 0 << 32 << false;
        QTest::newRow("--depth 12") << QStringList{u"--depth"_s, u"12"_s} << 2 << 0 << false;
        QTest::newRow("--depth x") << QStringList{u"--depth=x"_s} << 2 << 0 << false;
    }
    void commandLineDepthAndTransparency()
    {
        QFETCH(QStringList, given);
        QFETCH(int, exitCode);
        QFETCH(int, bits);
        QFETCH(bool, alpha);
        QVERIFY(WriteBytes(u"conf.ini"_s, "Kuan:80\r\nGao:60\r\nMiDu:2\r\n"));
        QVERIFY(WriteBytes(Path(u"in.txt"_s), kSierpinskiIfs));
        const auto render = [this](const QStringList& arguments) {
            return RunProgram(QStringLiteral(TAMSEL_BINARY), arguments,
                              ProgramOptions().In(m_pDir->path()));
        };
        const ProgramRun run = render(QStringList{u"--render"_s, u"in.txt"_s, u"p.png"_s,
                                                  u"--colour"_s, u"--seed"_s, u"3"_s} +
                                      given);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode != 0) {
            QCOMPARE(run.err.count('\n'), 1);
            QVERIFY2(run.err.contains("--depth"), run.err.constData());
            QVERIFY(!QFile::exists(Path(u"p.png"_s)));
            return;
        }
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const ProgramRun again =
            render({u"--render"_s, u"p.png"_s, u"again.png"_s, u"--seed"_s, u"3"_s});
        QVERIFY2(again.exitCode == 0, again.err.constData());
        for (const QString& name : {u"p.png"_s, u"again.png"_s}) {
            const QImage image(Path(name));
            QCOMPARE(image.depth(), bits);
            QCOMPARE(image.hasAlphaChannel(), alpha);
        }
        QCOMPARE(QImage(Path(u"again.png"_s)).convertToFormat(QImage::Format_RGBA64),
                 QImage(Path(u"p.png"_s)).convertToFormat(QImage::Format_RGBA64));
    }

    void paletteNames()
    {
        const QStringList names = CColourOptions::PaletteNames();
        QCOMPARE(names.first(), u"default"_s);
        for (const QString& name : names) {
            QCOMPARE(name, name.toLower());
            CColourOptions options;
            options.palette = name;
            QString error;
            QVERIFY2(options.Check(error), qPrintable(error));
        }
        CColourOptions::Weights weights = CColourOptions::Weights::Area;
        QVERIFY(CColourOptions::ParseWeights(u"equal"_s, weights));
        QCOMPARE(weights, CColourOptions::Weights::Equal);
        QVERIFY(!CColourOptions::ParseWeights(u"Area"_s, weights));
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestColourExport)
#include "test_colourexport.moc"
