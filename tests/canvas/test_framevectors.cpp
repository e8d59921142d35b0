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
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The ink of frames, borders, rings and texts: red and green low, whatever the blue (a frame's
// pen ANDed over the drawing area stays dark). Antialiased edges of a vector line are lighter.
bool Dark(QRgb c)
{
    return qRed(c) < 100 && qGreen(c) < 100;
}
bool DarkOrEdge(QRgb c)
{
    return qRed(c) < 150 && qGreen(c) < 150;
}

// Whether some pixel within one pixel of (x, y) passes `test`.
template <typename Test> bool Near(const QImage& image, int x, int y, Test test)
{
    for (int v = std::max(0, y - 1); v <= std::min(image.height() - 1, y + 1); ++v)
        for (int u = std::max(0, x - 1); u <= std::min(image.width() - 1, x + 1); ++u)
            if (test(image.pixel(u, v)))
                return true;
    return false;
}

struct Match
{
    int dark = 0;    // dark pixels of the canvas
    int missing = 0; // of those, without a dark pixel near them in the vector picture
    int extra = 0;   // dark pixels of the vector picture without one near them on the canvas
};

Match Compare(const QImage& canvas, const QImage& vectors)
{
    Match m;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            if (Dark(canvas.pixel(x, y))) {
                ++m.dark;
                m.missing += !Near(vectors, x, y, DarkOrEdge);
            }
            if (Dark(vectors.pixel(x, y)))
                m.extra += !Near(canvas, x, y, Dark);
        }
    return m;
}

QImage RenderSvg(const QString& path, QSize size)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

class TestFrameVectors : public QObject
{
    Q_OBJECT

    CTemporaryWorkingDir m_workingDir;
    std::unique_ptr<CScriptedUiServices> m_ui;
    std::unique_ptr<CTamselDoc> m_doc;
    std::unique_ptr<CTamselView> m_view;

    static constexpr QSize kSize{1300, 900};

    // Sierpinski's three maps and a smaller page turned by 30 degrees, on a view on screen.
    void ShowDocument()
    {
        m_doc->AddPageWith({0.5, 0, 0, 0.5, -0.25, 0});
        m_doc->AddPageWith({0.5, 0, 0, 0.5, 0.25, 0});
        m_doc->AddPageWith({0.5, 0, 0, 0.5, 0, 0.5});
        const double t = 30 * std::acos(-1.0) / 180;
        m_doc->AddPageWith({0.3 * std::cos(t), -0.3 * std::sin(t), 0.3 * std::sin(t),
                            0.3 * std::cos(t), 0.2, 0.3});
        m_view = std::make_unique<CTamselView>(m_doc.get());
        m_view->resize(kSize);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->OnUpdate();
    }
    // The canvas without the preview: the background, grid and frames layers ANDed.
    QImage CanvasWithoutPreview() const
    {
        const QImage background = m_view->GetLayer(CTamselView::Layer::Background).Image();
        const QImage grid = m_view->GetLayer(CTamselView::Layer::Grid).Image();
        const QImage frames = m_view->GetLayer(CTamselView::Layer::Frames).Image();
        QImage out(background.size(), QImage::Format_RGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.setPixel(x, y, background.pixel(x, y) & grid.pixel(x, y) & frames.pixel(x, y));
        return out;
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
        for (const QString& name : QDir(m_workingDir.path()).entryList(QDir::Files))
            QFile::remove(m_workingDir.filePath(name));
    }

    void aVectorTargetLeavesThePixelsAsTheyAre()
    {
        CDrawSurface plain, traced;
        QVERIFY(plain.Create(120, 90));
        QVERIFY(traced.Create(120, 90));
        QImage target(120, 90, QImage::Format_RGB32);
        QPainter painter(&target);
        traced.SetVectorTarget(&painter, true);
        for (CDrawSurface* surface : {&plain, &traced}) {
            surface->SelectBrush(CBrush{RGB(200, 220, 180)});
            surface->SelectPen(CPen{PenStyle::Solid, 2, RGB(19, 19, 170)});
            surface->Rectangle(10, 10, 60, 50);
            surface->SelectPen(CPen{PenStyle::Dash, 1, RGB(252, 157, 154)});
            surface->MoveTo(-30, 5);
            surface->LineTo(200, 77);
            surface->LineTo(3, 80);
            surface->SelectPen(CPen{PenStyle::Solid, 2, RGB(255, 0, 0)});
            surface->MoveTo(100, 0);
            surface->LineTo(90, 88);
            surface->Ellipse(70, 20, 81, 31);
            surface->SetPixel(5, 5, RGB(1, 2, 3));
            surface->TextOut(20, 60, u"0.5"_s);
        }
        painter.end();
        QCOMPARE(traced.Image(), plain.Image());
        QCOMPARE(traced.DrawnArea(), plain.DrawnArea());
    }

    void theSvgIsTheCanvasWithoutItsPreview()
    {
        ShowDocument();
        const QString path = m_workingDir.filePath(u"frames.svg"_s);
        QString error;
        QVERIFY2(m_view->WriteFrames(path, error), qPrintable(error));
        const QImage vectors = RenderSvg(path, kSize);
        QVERIFY(!vectors.isNull());
        const QImage canvas = CanvasWithoutPreview();
        const Match m = Compare(canvas, vectors);
        qInfo("dark canvas pixels %d, missing in the SVG %d, extra in the SVG %d", m.dark,
              m.missing, m.extra);
        QVERIFY(m.dark > 5000);
        QVERIFY2(m.missing * 200 <= m.dark, qPrintable(QString::number(m.missing)));
        QVERIFY2(m.extra * 100 <= m.dark, qPrintable(QString::number(m.extra)));
        // The colours as well: nearly every pixel has one of its colour near it. Where two
        // lines cross the canvas ANDs them and the vector picture lays the later one over the
        // other: such pixels are left out.
        const QImage background = m_view->GetLayer(CTamselView::Layer::Background).Image();
        const QImage grid = m_view->GetLayer(CTamselView::Layer::Grid).Image();
        const QImage frames = m_view->GetLayer(CTamselView::Layer::Frames).Image();
        int off = 0, crossings = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb b = background.pixel(x, y) & 0xFFFFFF;
                const int lines = (b != 0xC0C0C0 && b != 0xC8DCB4) +
                                  ((grid.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) +
                                  ((frames.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF);
                if (lines > 1) {
                    ++crossings;
                    continue;
                }
                const QRgb c = canvas.pixel(x, y);
                const bool bad = !Near(vectors, x, y, [c](QRgb v) {
                    return std::abs(qRed(v) - qRed(c)) <= 64 &&
                           std::abs(qGreen(v) - qGreen(c)) <= 64 &&
                           std::abs(qBlue(v) - qBlue(c)) <= 64;
                });
                off += bad;
            }
        qInfo("pixels without their colour near them in the SVG: %d (crossings left out: %d)", off,
              crossings);
        const QString shots = qEnvironmentVariable("TAMSEL_VECTOR_SHOTS");
        if (!shots.isEmpty()) // a picture of the rendered SVG, for a look at it
            vectors.save(shots);

        QVERIFY2(off * 10000 <= canvas.width() * canvas.height(), qPrintable(QString::number(off)));

        // A page moved by a tenth of the unit: the picture no longer matches.
        CCopyPage* page = m_doc->GetPageHead()->m_pNext;
        page->m_e += 0.1;
        m_view->OnUpdate();
        const Match moved = Compare(CanvasWithoutPreview(), vectors);
        qInfo("after the move: missing %d, extra %d", moved.missing, moved.extra);
        QVERIFY(moved.missing * 100 > moved.dark);
        QVERIFY(moved.extra * 100 > moved.dark);
    }

    void thePdfHoldsTheSamePicture()
    {
        ShowDocument();
        const QString path = m_workingDir.filePath(u"frames.pdf"_s);
        QString error;
        QVERIFY2(m_view->WriteFrames(path, error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        file.close();
        const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed");
        const QString base = m_workingDir.filePath(u"page"_s);
        QCOMPARE(QProcess::execute(pdftoppm,
                                   {u"-r"_s, u"96"_s, u"-png"_s, u"-singlefile"_s, path, base}),
                 0);
        QImage page(base + u".png"_s);
        QVERIFY(!page.isNull());
        QVERIFY2(std::abs(page.width() - kSize.width()) <= 1 &&
                     std::abs(page.height() - kSize.height()) <= 1,
                 qPrintable(u"%1 x %2"_s.arg(page.width()).arg(page.height())));
        page = page.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), kSize));
        const Match m = Compare(CanvasWithoutPreview(), page);
        qInfo("dark canvas pixels %d, missing in the PDF %d, extra in the PDF %d", m.dark,
              m.missing, m.extra);
        QVERIFY2(m.missing * 100 <= m.dark, qPrintable(QString::number(m.missing)));
        QVERIFY2(m.extra * 100 <= m.dark, qPrintable(QString::number(m.extra)));
    }

    void theCommandSavesThroughTheDialog_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("svg") << u"frames"_s << u"frames.svg"_s << QByteArray("<?xml");
        QTest::newRow("pdf") << u"frames.pdf"_s << u"frames.pdf"_s << QByteArray("%PDF-");
        QTest::newRow("PDF") << u"frames.PDF"_s << u"frames.PDF"_s << QByteArray("%PDF-");
        QTest::newRow("cancelled") << QString() << QString() << QByteArray();
    }
    void theCommandSavesThroughTheDialog()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, start);
        ShowDocument();
        m_ui->fileNames.push_back(chosen.isEmpty() ? chosen : m_workingDir.filePath(chosen));
        m_view->OnExportFrames();
        QCOMPARE(m_ui->fileFilters.size(), 1);
        QVERIFY(m_ui->fileFilters[0].contains(u"*.svg"_s));
        QVERIFY(m_ui->fileFilters[0].contains(u"*.pdf"_s));
        const QStringList files = QDir(m_workingDir.path()).entryList(QDir::Files);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
        QCOMPARE(m_ui->messages,
                 written.isEmpty() ? QStringList() : QStringList{u"成功导出图片。"_s});
        if (!written.isEmpty()) {
            QFile file(m_workingDir.filePath(written));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.read(start.size()), start);
        }
    }

    void aFailedWriteSaysWhy()
    {
        ShowDocument();
        m_ui->fileNames.push_back(m_workingDir.filePath(u"no-such-folder/frames.svg"_s));
        m_view->OnExportFrames();
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0] != u"成功导出图片。"_s);
        QVERIFY(m_ui->messages[0].contains(u"frames.svg"_s));
        QVERIFY(QDir(m_workingDir.filePath(u"no-such-folder"_s)).isEmpty() ||
                !QDir(m_workingDir.filePath(u"no-such-folder"_s)).exists());
    }
};

TAMSEL_TEST_MAIN(TestFrameVectors)
#include "test_framevectors.moc"
