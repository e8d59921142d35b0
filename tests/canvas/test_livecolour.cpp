#include "CAppFixture.h"
#include "CTemporaryWorkingDir.h"
#include "FrameCommands.h"
#include "KnownAttractors.h"
#include "RunHere.h"
#include "TestMain.h"
#include "base/CDrawSurface.h"
#include "base/CommandIds.h"
#include "base/Random.h"
#include "canvas/CLiveColour.h"
#include "canvas/CTamselView.h"
#include "export/CColourExport.h"
#include "export/CColourOptions.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"
#include "render/CAttractorRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using KnownAttractors::Coefficients;
using KnownAttractors::Maps;

// Three half-size maps towards the corners (-0.5, 0), (0.5, 0) and (0, 1) of the square; the
// last one's frame runs from (550, 50) to (850, 350) on the canvas.
const Maps kSierpinski{
    {0.5, 0, 0, 0.5, -0.25, 0}, {0.5, 0, 0, 0.5, 0.25, 0}, {0.5, 0, 0, 0.5, 0, 0.5}};

// The canvas area that the coloured picture covers: the inner area of an export whose bottom
// middle is the canvas origin.
constexpr int kPictureWidth = 2 * CanvasMapping::kOriginPixelX;
constexpr int kPictureHeight = CanvasMapping::kOriginPixelY;

// Generous: a refinement of a few tens of millions of points on a slow, busy machine.
constexpr int kRefinementTimeout = 300000;

// The pages of `maps` added to `doc` in this order, with `probabilities` in the same order if
// given; the last one added.
CCopyPage* AddPages(CTamselDoc& doc, const Maps& maps, const QList<double>& probabilities = {})
{
    CCopyPage* page = nullptr;
    for (qsizetype i = 0; i < qsizetype(maps.size()); ++i) {
        page = doc.AddPageWith(maps[std::size_t(i)]);
        if (i < probabilities.size())
            page->SetProbability(probabilities[i]);
    }
    return page;
}

// Whether a canvas pixel `composed` over the layers whose AND is `layers` is one that the plain
// preview can give: the layers alone, or with one of its points (red 60..69, green 205..214,
// blue 30..39) ANDed in.
bool IsPlainPixel(COLORREF layers, COLORREF composed)
{
    if (composed == layers)
        return true;
    const auto channel = [](int layer, int got, int first) {
        for (int v = first; v < first + 10; ++v)
            if ((layer & v) == got)
                return true;
        return false;
    };
    return channel(GetRValue(layers), GetRValue(composed), 60) &&
           channel(GetGValue(layers), GetGValue(composed), 205) &&
           channel(GetBValue(layers), GetBValue(composed), 30);
}

// The pixels of the view's composition in `area` that the plain preview never gives: those of
// the coloured picture's palette.
int PaletteColoured(const CTamselView& view, const QRect& area)
{
    const CDrawSurface& background = view.GetLayer(CTamselView::Layer::Background);
    const CDrawSurface& grid = view.GetLayer(CTamselView::Layer::Grid);
    const CDrawSurface& frames = view.GetLayer(CTamselView::Layer::Frames);
    const CDrawSurface& composed = view.GetLayer(CTamselView::Layer::Composition);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const COLORREF layers =
                background.GetPixel(x, y) & grid.GetPixel(x, y) & frames.GetPixel(x, y);
            n += !IsPlainPixel(layers, composed.GetPixel(x, y));
        }
    return n;
}

// The name a thread of this process has in /proc: `entry` of /proc/self/task, or the process.
QByteArray ThreadName(const QString& entry = {})
{
    QFile file(entry.isEmpty() ? u"/proc/self/comm"_s : u"/proc/self/task/%1/comm"_s.arg(entry));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The threads of this process that the program started, from the entries of /proc/self/task:
// Qt names the threads it starts ("Thread (pooled)" for those of its pools, which it keeps for
// a while after their work), a std::thread keeps the name of the process.
int ProgramThreads()
{
    const QByteArray process = ThreadName();
    int n = 0;
    for (const QString& entry :
         QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        n += ThreadName(entry) == process;
    return n;
}

// The differing pixels of two pictures of the same size: their count and the first few.
QString Differences(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size())
        return u"sizes %1x%2 and %3x%4"_s.arg(got.width())
            .arg(got.height())
            .arg(expected.width())
            .arg(expected.height());
    int count = 0;
    QStringList first;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = expected.pixel(x, y);
            if (qRgb(qRed(a), qGreen(a), qBlue(a)) == qRgb(qRed(b), qGreen(b), qBlue(b)))
                continue;
            if (++count <= 20)
                first << u"(%1, %2) %3 != %4"_s.arg(x).arg(y).arg(a, 6, 16).arg(b, 6, 16);
        }
    return count == 0 ? QString() : u"%1 pixels differ: %2"_s.arg(count).arg(first.join(u", "_s));
}

QImage PictureOf(const CLiveColour& live)
{
    QImage image;
    live.WithPicture([&image](const CDrawSurface& picture) { image = picture.Image().copy(); });
    return image;
}

} // namespace

class TestLiveColour : public QObject, private CAppFixture
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private:
    // The application with its main window, large enough for the canvas's drawing area.
    void Start()
    {
        CAppFixture::Start();
        Main()->setWindowState(Qt::WindowNoState);
        Main()->resize(1500, 1200);
        QTRY_VERIFY(View()->width() >= 1400 && View()->height() >= 1000);
    }
    // The frame's "彩色预览" item, found in its menu bar by its text.
    static QAction* ColourPreviewItem(CMainFrame* frame)
    {
        QAction* item = ItemOf(frame, ID_VIEW_COLOUR_PREVIEW);
        return item && item->text() == u"彩色预览(&C)"_s ? item : nullptr;
    }
    // The item as the user sees it once its menu is opened.
    static bool IsChecked(CMainFrame* frame)
    {
        for (QAction* top : frame->menuBar()->actions())
            if (top->menu()->actions().contains(ColourPreviewItem(frame)))
                emit top->menu()->aboutToShow();
        return ColourPreviewItem(frame)->isChecked();
    }

private slots:
    void init()
    {
        InitApp();
        g_fImageZoom = g_fPointDensity = 1.0f;
        g_pHighlightPage = nullptr;
        Random::Seed(7);
    }
    void cleanup()
    {
        CleanupApp();
        g_fCanvasZoom = 1.0f;
        g_pHighlightPage = nullptr;
    }

    // The menu item puts the coloured picture behind the grid and the frames, follows a drag
    // and takes it away again; the profile keeps the choice for the next frame.
    void menuItemShowsTheColouredPictureBehindTheFrames()
    {
        Start();
        QVERIFY(ColourPreviewItem(Main()));
        CCopyPage* top = AddPages(*Doc(), kSierpinski);
        Doc()->SelectPage(top);
        View()->OnUpdate();
        const QRect canvas(1, 1, Doc()->m_nCanvasWidth - 2, Doc()->m_nCanvasHeight - 2);
        // The left side of the top page's frame, away from the attractor, the square's sides
        // and the grid; a dash of the grid inside the square.
        const QPoint frameLine(550, 100), gridDash(500, 60);
        const CDrawSurface& composed = View()->GetLayer(CTamselView::Layer::Composition);
        QVERIFY(!IsChecked(Main()));
        QCOMPARE(PaletteColoured(*View(), canvas), 0);
        const COLORREF plainFrame = composed.GetPixel(frameLine.x(), frameLine.y());
        const COLORREF plainGrid = composed.GetPixel(gridDash.x(), gridDash.y());
        QCOMPARE(plainFrame, RGB(200, 220, 180) & RGB(19, 19, 170));
        QCOMPARE(plainGrid, RGB(200, 220, 180) & RGB(252, 157, 154));

        Choose(Main(), ID_VIEW_COLOUR_PREVIEW);
        QVERIFY(IsChecked(Main()));
        QVERIFY(View()->IsColourPreview());
        // The palette's colours lie behind the frames, which are still drawn over them.
        const QRect attractor(400, 50, 600, 600);
        const int coloured = PaletteColoured(*View(), attractor);
        QVERIFY2(coloured > 10000, qPrintable(QString::number(coloured)));
        QCOMPARE(PaletteColoured(*View(), canvas), coloured);
        QCOMPARE(composed.GetPixel(frameLine.x(), frameLine.y()), plainFrame);
        QCOMPARE(composed.GetPixel(gridDash.x(), gridDash.y()), plainGrid);

        // The top page dragged 100 pixels to the left: its corner of the attractor moves from
        // (700, 50) to (500, 50).
        const QRect newCorner(480, 50, 80, 70), oldCorner(665, 50, 70, 70);
        QCOMPARE(PaletteColoured(*View(), newCorner), 0);
        QVERIFY(PaletteColoured(*View(), oldCorner) > 100);
        QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(620, 300));
        QCOMPARE(View()->GetDragHit(), int(HIT_INSIDE));
        QTest::mouseMove(View(), QPoint(570, 300));
        QTest::mouseMove(View(), QPoint(520, 300));
        QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(520, 300));
        QCOMPARE(top->m_e, -100 / CanvasMapping::kUnit);
        QVERIFY(PaletteColoured(*View(), newCorner) > 100);
        QCOMPARE(PaletteColoured(*View(), oldCorner), 0);

        // With the effect ticked the canvas is the coloured picture alone, over the effect's
        // background: no square, no grid, no frame; the plain effect's pen is nowhere.
        QTest::mouseClick(ConsoleControl(Main(), IDC_SHOW_EFFECT), Qt::LeftButton);
        View()->RedrawNow();
        const COLORREF effectBackground = Doc()->Settings().m_clrBackground;
        QCOMPARE(composed.GetPixel(frameLine.x(), frameLine.y()), effectBackground);
        QCOMPARE(composed.GetPixel(gridDash.x(), gridDash.y()), effectBackground);
        int penPixels = 0, lit = 0;
        for (int y = canvas.top(); y <= canvas.bottom(); ++y)
            for (int x = canvas.left(); x <= canvas.right(); ++x) {
                const COLORREF pixel = composed.GetPixel(x, y);
                lit += pixel != effectBackground;
                penPixels += pixel == Doc()->Settings().m_clrPen;
            }
        QVERIFY2(lit > 10000, qPrintable(QString::number(lit)));
        QCOMPARE(penPixels, 0);
        QTest::mouseClick(ConsoleControl(Main(), IDC_SHOW_EFFECT), Qt::LeftButton);
        View()->RedrawNow();
        QCOMPARE(composed.GetPixel(gridDash.x(), gridDash.y()), plainGrid);

        // A new frame starts with the choice the profile remembers.
        CMainFrame* second = NewFrame();
        QVERIFY(second);
        QVERIFY(second->GetActiveView()->IsColourPreview());
        QVERIFY(IsChecked(second));

        Choose(Main(), ID_VIEW_COLOUR_PREVIEW);
        QVERIFY(!IsChecked(Main()));
        QVERIFY(!View()->IsColourPreview());
        QCOMPARE(View()->LiveColour(), nullptr);
        QCOMPARE(PaletteColoured(*View(), canvas), 0);
        CMainFrame* third = NewFrame();
        QVERIFY(third);
        QVERIFY(!third->GetActiveView()->IsColourPreview());
        QVERIFY(!IsChecked(third));
    }

    // Whatever the picture is drawn from changes while it is refined: the refinement starts over
    // from the first picture and ends where a picture drawn from the new state from the start
    // ends, pixel for pixel.
    void changeDuringRefinementStartsOver_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("afterRefinedPicture");
        QTest::newRow("a page's coefficients, at once") << u"page"_s << false;
        QTest::newRow("a page's coefficients, after a refined picture") << u"page"_s << true;
        QTest::newRow("the canvas zoom, after a refined picture") << u"zoom"_s << true;
        QTest::newRow("the palette, at once") << u"palette"_s << false;
        QTest::newRow("the base, after a refined picture") << u"base"_s << true;
    }
    void changeDuringRefinementStartsOver()
    {
        QFETCH(QString, change);
        QFETCH(bool, afterRefinedPicture);
        constexpr int kThreads = 4;
        CTamselDoc doc;
        CCopyPage* top = AddPages(doc, kSierpinski);
        CColourOptions options;
        CDrawSurface base;
        QVERIFY(base.Create(kPictureWidth, kPictureHeight));
        base.SelectBrush(CBrush{RGB(200, 220, 180)});
        base.Rectangle(0, 0, kPictureWidth, kPictureHeight);
        std::uint64_t baseKey = 1;

        CLiveColour live(kThreads);
        live.Update(doc, options, base, baseKey);
        live.Refine();
        QCOMPARE(live.Points(), CLiveColour::kFirstPoints);
        QVERIFY(live.IsRefining());
        if (afterRefinedPicture)
            QVERIFY(QTest::qWaitFor([&live] { return live.Points() > CLiveColour::kFirstPoints; },
                                    kRefinementTimeout));
        if (change == u"page"_s) {
            top->SetCoefficients({0.5, 0.1, -0.1, 0.5, -0.1, 0.45});
        } else if (change == u"zoom"_s) {
            g_fCanvasZoom = 1.25f;
        } else if (change == u"palette"_s) {
            options.palette = u"fire"_s;
        } else {
            base.SelectBrush(CBrush{RGB(30, 30, 60)});
            base.Rectangle(0, 0, kPictureWidth, kPictureHeight);
            ++baseKey;
        }
        QVERIFY(live.IsRefining());
        live.Update(doc, options, base, baseKey);
        QCOMPARE(live.Points(), CLiveColour::kFirstPoints);
        QVERIFY(!live.IsRefining());
        live.Refine();
        QTRY_VERIFY_WITH_TIMEOUT(!live.IsRefining(), kRefinementTimeout);

        CLiveColour fresh(kThreads);
        fresh.Update(doc, options, base, baseKey);
        fresh.Refine();
        QTRY_VERIFY_WITH_TIMEOUT(!fresh.IsRefining(), kRefinementTimeout);
        QCOMPARE(live.Points(), fresh.Points());
        QVERIFY(live.Points() > CLiveColour::kFirstPoints);
        const QImage got = PictureOf(live), expected = PictureOf(fresh);
        const QString differences = Differences(got, expected);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
    }

    // The canvas's picture is the coloured export of the inner area whose bottom middle is the
    // canvas origin, at an image zoom of 1, when both draw as many points from the same state.
    void pictureIsTheColouredExport_data()
    {
        QTest::addColumn<Maps>("maps");
        QTest::addColumn<QList<double>>("probabilities");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<CColourOptions::Weights>("weights");
        QTest::addColumn<int>("threads");

        QTest::newRow("triangle, equal weights, one thread")
            << kSierpinski << QList<double>{} << 1.0f << u"default"_s
            << CColourOptions::Weights::Equal << 1;
        QTest::newRow("carpet, mono, eight threads")
            << KnownAttractors::Carpet() << QList<double>{} << 1.0f << u"mono"_s
            << CColourOptions::Weights::Area << 8;
        QTest::newRow("fern, area weights, three threads")
            << KnownAttractors::Fern() << QList<double>{} << 10.0f << u"fire"_s
            << CColourOptions::Weights::Area << 3;
        QTest::newRow("fern by probabilities, sixteen threads")
            << KnownAttractors::Fern() << QList<double>{0.01, 0.85, 0.07, 0.07} << 10.0f
            << u"ocean"_s << CColourOptions::Weights::Pages << 16;
    }
    void pictureIsTheColouredExport()
    {
        QFETCH(Maps, maps);
        QFETCH(QList<double>, probabilities);
        QFETCH(float, zoom);
        QFETCH(QString, palette);
        QFETCH(CColourOptions::Weights, weights);
        QFETCH(int, threads);
        g_fCanvasZoom = zoom;
        CTamselDoc doc;
        AddPages(doc, maps, probabilities);
        doc.SetUsesProbabilities(!probabilities.isEmpty());
        CSettingsRecord& settings = doc.Settings();
        settings.m_nExportWidth = kPictureWidth;
        settings.m_nExportHeight = kPictureHeight;
        settings.m_nMarginLeft = settings.m_nMarginTop = settings.m_nMarginRight =
            settings.m_nMarginBottom = 0;
        settings.m_clrPaper = RGB(250, 250, 240);
        settings.m_clrBackground = RGB(20, 30, 60);
        CColourOptions options;
        options.palette = palette;
        options.weights = weights;

        // At a density of 1 an export draws a point for each pixel of its inner area.
        const long long points =
            CAttractorRenderer::ExportPointCount(kPictureWidth, kPictureHeight);
        QCOMPARE(points, 1400LL * 650);
        CDrawSurface base;
        QVERIFY(base.Create(kPictureWidth, kPictureHeight));
        CAttractorRenderer::FillExport(base, settings.m_clrPaper, settings.m_clrBackground,
                                       kPictureWidth, kPictureHeight, 0, 0, kPictureWidth,
                                       kPictureHeight);
        CLiveColour live(threads, points, points);
        live.Update(doc, options, base, 1);
        live.Refine();
        QCOMPARE(live.Points(), points);
        QVERIFY(!live.IsRefining());

        // The export draws from the generator's state, which the seed sets as --seed does.
        const std::uint32_t seed = std::uint32_t(CLiveColour::kSeed);
        Random::Seed(seed);
        QCOMPARE(Random::g_nState, CLiveColour::kSeed);
        const QString path = m_workingDir.filePath(u"colour.png"_s);
        QString error;
        QSize size;
        QVERIFY2(CColourExport::Export(doc, options, path, threads, RunHere, error, &size,
                                       CPictureLimits::Remedy::SmallerPicture, seed),
                 qPrintable(error));
        QCOMPARE(size, QSize(kPictureWidth, kPictureHeight));
        const QImage exported = QImage(path).convertToFormat(QImage::Format_RGB32);
        const QImage picture = PictureOf(live);
        // Something of the attractor is drawn, not the base alone.
        QVERIFY(picture != base.Image());
        const QString differences = Differences(picture, exported);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
    }

    // Closing a frame whose coloured picture is being refined leaves none of its threads.
    void closingTheFrameLeavesNoThread()
    {
        Start();
        const int threadsBefore = ProgramThreads();
        QPointer<CMainFrame> frame = NewFrame();
        QVERIFY(frame);
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        CTamselDoc* doc = frame->GetActiveDocument();
        AddPages(*doc, KnownAttractors::Fern());
        doc->SetModifiedFlag(false);
        g_fCanvasZoom = 10.0f;
        Choose(frame, ID_VIEW_COLOUR_PREVIEW);
        const CLiveColour* live = frame->GetActiveView()->LiveColour();
        QVERIFY(live);
        QVERIFY(live->IsRefining());
        QVERIFY(ProgramThreads() > threadsBefore);
        QVERIFY(frame->close());
        QTRY_VERIFY(!frame);
        QTRY_COMPARE(ProgramThreads(), threadsBefore);
    }
};

TAMSEL_TEST_MAIN(TestLiveColour)
#include "test_livecolour.moc"
