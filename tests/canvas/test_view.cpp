#include "CPaintCounter.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "TestMain.h"
#include "base/Random.h"
#include "canvas/CTamselView.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kArea = RGB(200, 220, 180);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGridPen = RGB(252, 157, 154);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Three half-size maps towards the corners (-0.5, 0), (0.5, 0) and (0, 1) of the square.
void AddSierpinski(CTamselDoc& doc)
{
    doc.AddPageWith({0.5, 0, 0, 0.5, -0.25, 0});
    doc.AddPageWith({0.5, 0, 0, 0.5, 0.25, 0});
    doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0.5});
}

// What a full redraw of the frames layer gives: white with the border, then every page from the
// head on.
QImage FreshFrames(const CTamselDoc& doc, QSize size)
{
    CDrawSurface fresh;
    if (!fresh.Create(size.width(), size.height()))
        return {};
    fresh.SelectPen(CPen{PenStyle::Solid, 1, RGB(19, 19, 70)});
    fresh.Rectangle(0, 0, size.width(), size.height());
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        page->Draw(fresh);
    return fresh.Image().copy();
}

int CountDark(const CDrawSurface& surface, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const COLORREF c = surface.GetPixel(x, y);
            n += GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128;
        }
    return n;
}

} // namespace

class TestView : public QObject
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private:
    std::unique_ptr<CScriptedUiServices> m_ui;
    std::unique_ptr<CTamselDoc> m_doc;
    std::unique_ptr<CTamselView> m_view;

    // A view of 1300 x 900 pixels on screen, composed once.
    void ShowView()
    {
        m_view = std::make_unique<CTamselView>(m_doc.get());
        m_view->resize(1300, 900);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    COLORREF Composed(int x, int y) const
    {
        return m_view->GetLayer(CTamselView::Layer::Composition).GetPixel(x, y);
    }

private slots:
    void init()
    {
        g_fCanvasZoom = 1.0f;
        g_pHighlightPage = nullptr;
        Random::Seed(11);
        m_ui = std::make_unique<CScriptedUiServices>();
        m_doc = std::make_unique<CTamselDoc>(m_ui->documentHost, &m_ui->editors);
    }
    void cleanup()
    {
        m_view.reset();
        m_doc.reset();
        m_ui.reset();
    }

    void layersFollowTheClientSize()
    {
        ShowView();
        QCOMPARE(m_doc->m_nCanvasWidth, 1300);
        QCOMPARE(m_doc->m_nCanvasHeight, 900);
        for (const CDrawSurface* layer : {&m_view->GetLayer(CTamselView::Layer::Background),
                                          &m_view->GetLayer(CTamselView::Layer::Preview),
                                          &m_view->GetLayer(CTamselView::Layer::Frames),
                                          &m_view->GetLayer(CTamselView::Layer::Composition),
                                          &m_view->GetLayer(CTamselView::Layer::Grid),
                                          &m_view->GetLayer(CTamselView::Layer::Effect)}) {
            QCOMPARE(layer->Width(), 1300);
            QCOMPARE(layer->Height(), 900);
        }
        m_view->resize(700, 500);
        QCOMPARE(m_doc->m_nCanvasWidth, 700);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Grid).Width(), 700);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Effect).Height(), 500);
        // The drawing area stays where it was and is cut off by the smaller client area.
        m_view->RedrawNow();
        QCOMPARE(Composed(250, 400), kArea);
        QCOMPARE(Composed(150, 400), kGrey);
    }

    void composedCanvasAtKnownPixels()
    {
        ShowView();
        QCOMPARE(Composed(100, 100), kGrey);           // client area left of the drawing area
        QCOMPARE(Composed(1250, 100), kGrey);          // and right of it
        QCOMPARE(Composed(1250, 880), kGrey);          // and below it
        QCOMPARE(Composed(250, 700), kArea);           // drawing area
        QCOMPARE(Composed(200, 400), RGB(0, 0, 0));    // its outline
        QCOMPARE(Composed(450, 50), kRed);             // top of the square, no grid line there
        QCOMPARE(Composed(400, 300), kRed);            // left side of the square
        QCOMPARE(Composed(700, 200), kRed & kGridPen); // y axis under a dash of the grid
        QCOMPARE(Composed(700, 70), kRed);             // and in a gap of the dashes
        QCOMPARE(Composed(500, 60), kArea & kGridPen); // a dash inside the square
        QCOMPARE(Composed(1000, 60), kRed & kGridPen); // right side, also a grid line
    }

    void frameOnTheRedSquareShowsTheirAnd()
    {
        m_doc->AddPageWith({1, 0, 0, 1, 0, 0});
        CDrawSurface alone;
        QVERIFY(alone.Create(1300, 900));
        m_doc->GetPageHead()->Draw(alone);
        const COLORREF pen = alone.GetPixel(400, 300);
        QVERIFY(pen != kWhite);
        ShowView();
        // The frame lies exactly on the square: left side and top.
        QCOMPARE(Composed(400, 300), kRed & pen);
        QCOMPARE(Composed(450, 50), kRed & pen);
        QVERIFY(Composed(400, 300) != kRed && Composed(400, 300) != pen);
    }

    void previewShowsBehindTheFrames()
    {
        AddSierpinski(*m_doc);
        ShowView();
        int green = 0;
        for (int y = 60; y < 640; ++y)
            for (int x = 410; x < 990; ++x) {
                const COLORREF c = Composed(x, y);
                green += GetGValue(c) > GetRValue(c) + 60 && GetGValue(c) > GetBValue(c) + 60;
            }
        QVERIFY2(green > 1000, qPrintable(QString::number(green)));
    }

    void effectReplacesEverything()
    {
        AddSierpinski(*m_doc);
        ShowView();
        m_view->SetEffectShown(true);
        m_view->RedrawNow();
        const COLORREF background = m_doc->Settings().m_clrBackground,
                       pen = m_doc->Settings().m_clrPen;
        int points = 0, others = 0;
        for (int y = 1; y < 899; ++y)
            for (int x = 1; x < 1299; ++x) {
                const COLORREF c = Composed(x, y);
                points += c == pen;
                others += c != pen && c != background;
            }
        QCOMPARE(others, 0);
        QVERIFY(points > 1000);
        QCOMPARE(Composed(100, 100), background);
        // Where the attractor has no points the square and the grid are gone too.
        QCOMPARE(Composed(1000, 60), background);

        m_view->SetEffectShown(false);
        m_view->RedrawNow();
        QCOMPARE(Composed(100, 100), kGrey);
    }

    void framesLayerIsAlwaysAFullRedraw()
    {
        CCopyPage* moved = m_doc->AddPageWith({0.5, 0.1, -0.1, 0.5, 0.2, 0.1});
        CCopyPage* removed = m_doc->AddPageWith({0.3, 0, 0, 0.3, -0.3, 0.4});
        m_doc->AddPageWith(
            {0.25, 0, 0, 0.25, 0.6, 0.6}); // partly off the right edge of the client area
        ShowView();
        // Between repaints pages move, go and get highlighted.
        moved->m_e = -0.4;
        moved->m_f = 0.7;
        m_doc->SelectPage(removed);
        m_doc->OnDeletePage();
        g_pHighlightPage = moved;
        m_view->RedrawNow();
        // What a fresh layer gets: white with the border, then every page from the head on.
        CDrawSurface fresh;
        QVERIFY(fresh.Create(1300, 900));
        fresh.SelectPen(CPen{PenStyle::Solid, 1, RGB(19, 19, 70)});
        fresh.Rectangle(0, 0, 1300, 900);
        for (const CCopyPage* page = m_doc->GetPageHead(); page; page = page->m_pNext)
            page->Draw(fresh);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).Image(), fresh.Image());
    }

    void exposureShowsTheCurrentState()
    {
        AddSierpinski(*m_doc);
        ShowView();
        QCOMPARE(Composed(100, 100), kGrey);
        // "显示效果" ticked and another page made current, with no repaint asked for; then the
        // window is uncovered (hidden and shown again, as minimising and restoring does).
        m_view->SetEffectShown(true);
        m_doc->SelectPage(m_doc->GetPageHead()->m_pNext);
        CPaintCounter counter;
        m_view->installEventFilter(&counter);
        m_view->hide();
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY(counter.count > 0);
        QCOMPARE(Composed(100, 100), m_doc->Settings().m_clrBackground);
        QCOMPARE(m_view->GetDragPage(), m_doc->GetPageHead()->m_pNext);
        QImage screen = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(screen, m_view->GetLayer(CTamselView::Layer::Composition).Image());
    }

    void importShowsItsPagesInOneRepaint()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"in.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 40; ++i)
            file.write(QByteArray::number(0.01 * i) + ",0,0,0.3,0.2,0.1;\r\n");
        file.close();
        ShowView();
        CPaintCounter counter;
        m_view->installEventFilter(&counter);
        QString error;
        QVERIFY(m_doc->ImportIfs(file.fileName(), error));
        QCOMPARE(counter.count, 1);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).Image(),
                 FreshFrames(*m_doc, QSize(1300, 900)));
        QVERIFY(m_doc->IsModified());
    }

    // A movement without a button changes no frame: the frames layer is not drawn again (a mark
    // put on it stays), and it still equals a full redraw everywhere else.
    void movementWithoutADragKeepsTheFrames()
    {
        Random::Seed(3);
        for (int i = 0; i < 50; ++i)
            m_doc->OnAddPage();
        ShowView();
        m_doc->SelectPage(m_doc->GetPageHead()->m_pNext);
        m_view->RedrawNow();
        const QImage fresh = FreshFrames(*m_doc, QSize(1300, 900));
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).Image(), fresh);
        m_view->GetLayer(CTamselView::Layer::Frames).SetPixel(1250, 850, RGB(1, 2, 3));
        CPaintCounter counter;
        m_view->installEventFilter(&counter);
        QTest::mouseMove(m_view.get(), QPoint(300, 300));
        QTest::mouseMove(m_view.get(), QPoint(320, 310));
        QVERIFY(counter.count >= 2);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).GetPixel(1250, 850), RGB(1, 2, 3));
        m_view->GetLayer(CTamselView::Layer::Frames).SetPixel(1250, 850, kWhite);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).Image(), fresh);
    }

    // During a drag only the dragged page's area is drawn again, between the pages drawn before
    // it and over it; the result equals a full redraw.
    void dragRedrawsOnlyWhatChanged_data()
    {
        QTest::addColumn<int>("index"); // of the dragged page from the head
        QTest::newRow("head") << 0;
        QTest::newRow("middle") << 20;
        QTest::newRow("tail") << 39;
    }
    void dragRedrawsOnlyWhatChanged()
    {
        QFETCH(int, index);
        Random::Seed(4);
        for (int i = 0; i < 40; ++i)
            m_doc->AddPageWith({0.3, 0.02 * (i % 5), -0.1, 0.3, -0.3 + 0.015 * i, 0.1 + 0.01 * i});
        CCopyPage* dragged = m_doc->GetPageHead();
        for (int i = 0; i < index; ++i)
            dragged = dragged->m_pNext;
        ShowView();
        // Pressed on the bottom-right handle, so the page turns and stretches between the others.
        int x = 0, y = 0;
        {
            const auto k = dragged->GetCoefficients();
            x = int(600 * (k[0] * 0.5 + k[4]) + 700);
            y = int(650 - 600 * (k[2] * 0.5 + k[5]));
        }
        // Current, so that it wins the press over the pages around it.
        m_doc->SelectPage(dragged);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(x, y));
        QCOMPARE(g_pHighlightPage, dragged);
        QCOMPARE(m_view->GetDragHit(), int(HIT_BOTTOM_RIGHT));
        QTest::mouseMove(m_view.get(), QPoint(x + 3, y + 2));
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).Image(),
                 FreshFrames(*m_doc, QSize(1300, 900)));
        m_view->GetLayer(CTamselView::Layer::Frames).SetPixel(1250, 850, RGB(1, 2, 3));
        for (const QPoint& to :
             {QPoint(x + 40, y - 30), QPoint(x + 90, y + 60), QPoint(x - 120, y)})
            QTest::mouseMove(m_view.get(), to);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(x - 120, y));
        QVERIFY(dragged->GetCoefficients()[0] < 0.3 - 0.1);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).GetPixel(1250, 850), RGB(1, 2, 3));
        m_view->GetLayer(CTamselView::Layer::Frames).SetPixel(1250, 850, kWhite);
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Frames).Image(),
                 FreshFrames(*m_doc, QSize(1300, 900)));
    }

    void gridLabels_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("1") << 1.0f << QStringList{u"0"_s, u"0.5"_s, u"1"_s, u"0.5"_s, u"-0.5"_s};
        QTest::newRow("2") << 2.0f << QStringList{u"0"_s, u"1"_s, u"2"_s, u"1"_s, u"-1"_s};
        QTest::newRow("0.3") << 0.3f
                             << QStringList{u"0"_s, u"0.15"_s, u"0.3"_s, u"0.15"_s, u"-0.15"_s};
    }
    void gridLabels()
    {
        QFETCH(float, zoom);
        QFETCH(QStringList, texts);
        const auto labels = CTamselView::GridLabels(zoom);
        QStringList shown;
        for (const auto& label : labels)
            shown << label.text;
        QCOMPARE(shown, texts);
        QCOMPARE(labels[0].pos, QPoint(697, 655));
        QCOMPARE(labels[1].pos, QPoint(997, 655));
        QCOMPARE(labels[2].pos, QPoint(703, 50));
        QCOMPARE(labels[3].pos, QPoint(703, 350));
        QCOMPARE(labels[4].pos, QPoint(392, 655));
    }

    void labelsAreDrawnOnTheGridLayer()
    {
        ShowView();
        // Text below the left end of the x axis; nothing dark where no label is.
        QVERIFY(CountDark(m_view->GetLayer(CTamselView::Layer::Grid), QRect(392, 655, 20, 14)) > 0);
        QCOMPARE(CountDark(m_view->GetLayer(CTamselView::Layer::Grid), QRect(500, 655, 20, 14)), 0);
        QVERIFY(CountDark(m_view->GetLayer(CTamselView::Layer::Composition),
                          QRect(392, 655, 20, 14)) > 0);
    }

    void textLiesWithinTheDrawnArea()
    {
        CDrawSurface surface;
        QVERIFY(surface.Create(60, 40));
        surface.TextOut(5, 5, u"-0.15"_s);
        const QRect drawn = surface.DrawnArea();
        int dark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (surface.GetPixel(x, y) != kWhite) {
                    ++dark;
                    QVERIFY(drawn.contains(QPoint(x, y)));
                }
        QVERIFY(dark > 0);
    }

    void gridRedrawsOnlyWhenFlagged()
    {
        ShowView();
        const QImage before = m_view->GetLayer(CTamselView::Layer::Grid).Image().copy();
        g_fCanvasZoom = 0.3f;
        m_view->RedrawNow();
        QCOMPARE(m_view->GetLayer(CTamselView::Layer::Grid).Image(), before);

        m_doc->m_bBackgroundDirty = 1;
        m_view->RedrawNow();
        QCOMPARE(m_doc->m_bBackgroundDirty, 0);
        QVERIFY(m_view->GetLayer(CTamselView::Layer::Grid).Image() != before);
    }

    void updateNoticeComposesOnceAndShowsIt()
    {
        AddSierpinski(*m_doc);
        ShowView();
        CPaintCounter counter;
        m_view->installEventFilter(&counter);
        Random::Seed(5);
        m_doc->UpdateAllViews();
        // One paint, at once, and one preview's worth of draws from the generator: 20 warm-up
        // steps, then a map and three colour draws per point.
        QCOMPARE(counter.count, 1);
        const Random::Jump jump = Random::JumpOf(20 + 4 * CAttractorRenderer::kPreviewPoints);
        QCOMPARE(Random::g_nState, jump(5));
        // What is on screen is the composition buffer.
        QImage screen = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(screen, m_view->GetLayer(CTamselView::Layer::Composition).Image());
    }

    void dragStateFollowsTheCurrentPage()
    {
        CCopyPage* page = m_doc->AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        ShowView();
        m_doc->SelectPage(page);
        m_view->RedrawNow();
        QCOMPARE(m_view->GetDragPage(), page);
        QCOMPARE(m_view->GetPageEditor(), m_doc->m_pPageEditor.get());
    }

    // The export's save dialog offers BMP and gives a name without that extension one.
    void exportNamesAreBmpFiles_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("pic") << u"pic"_s << u"pic.bmp"_s;
        QTest::newRow("pic.bmp") << u"pic.bmp"_s << u"pic.bmp"_s;
        QTest::newRow("pic.BMP") << u"pic.BMP"_s << u"pic.BMP.bmp"_s;
        QTest::newRow("notes.txt") << u"notes.txt"_s << u"notes.txt.bmp"_s;
        QTest::newRow("shorter than four") << u"bmp"_s << u"bmp.bmp"_s;
        QTest::newRow("cancelled") << QString() << QString();
    }
    void exportNamesAreBmpFiles()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        ShowView();
        m_ui->fileNames.push_back(chosen.isEmpty() ? chosen : m_workingDir.filePath(chosen));
        m_view->OnExportImage();
        QCOMPARE(m_ui->fileFilters, QStringList{u"文件类型(*.bmp)|*.bmp||"_s});
        const QStringList files = QDir(m_workingDir.path()).entryList(QDir::Files);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        QCOMPARE(m_ui->messages,
                 written.isEmpty() ? QStringList() : QStringList{u"成功导出图片。"_s});
        if (!written.isEmpty())
            QVERIFY(QFile::remove(m_workingDir.filePath(written)));
    }

    void withoutLayersNothingIsDrawn()
    {
        CTamselView view(m_doc.get());
        QImage target(20, 20, QImage::Format_RGB32);
        target.fill(Qt::blue);
        QPainter painter(&target);
        view.OnDraw(&painter);
        painter.end();
        QCOMPARE(target.pixelColor(5, 5), QColor(Qt::blue));
    }
};

TAMSEL_TEST_MAIN(TestView)
#include "test_view.moc"
