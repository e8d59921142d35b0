#include "CScriptedDocumentHost.h"
#include "CTemporaryWorkingDir.h"
#include "RunHere.h"
#include "TestMain.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "export/CColourExport.h"
#include "export/CImageExport.h"
#include "model/CTamselDoc.h"
#include "render/CAttractorRenderer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTest>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Rows = std::vector<CCopyPage::Coefficients>;

const Rows kSierpinski = {
    {0.5, 0, 0, 0.5, -0.25, 0}, {0.5, 0, 0, 0.5, 0.25, 0}, {0.5, 0, 0, 0.5, 0, 0.5}};
const Rows kFern = {{0, 0, 0, 0.16, 0, 0},
                    {0.85, 0.04, -0.04, 0.85, 0, 0.16},
                    {0.2, -0.26, 0.23, 0.22, 0, 0.16},
                    {-0.15, 0.28, 0.26, 0.24, 0, 0.044}};

// Twenty small copies on a grid: only the first sixteen pages are drawn.
Rows TwentyPages()
{
    Rows rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back({0.2, 0.01 * i, 0, 0.2, -0.4 + 0.2 * (i % 5), 0.2 * (i / 5)});
    return rows;
}

// The settings a picture is drawn with: the globals and the export's size.
struct Scene
{
    float canvasZoom = 1, imageZoom = 1, density = 1;
    int exportSide = 700, margin = 0;
};

QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray DigestOf(const CDrawSurface& surface)
{
    const QImage& image = surface.Image();
    return Digest(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                             qsizetype(image.sizeInBytes())));
}

// A BMP file's bytes; a PNG picture's pixels, as its texts name the program's version.
QByteArray FileDigest(const QString& path)
{
    if (path.endsWith(u".png"_s)) {
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        return image.isNull() ? QByteArray("unreadable")
                              : Digest(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                                  qsizetype(image.sizeInBytes())));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Digest(file.readAll()) : QByteArray("missing");
}

} // namespace

// The pictures of documents that choose every map with the same chance, each pinned by the
// digest of its bytes as they were drawn before maps could be chosen by probability: whatever
// comes later must leave them byte for byte.
class TestKnownPictures : public QObject
{
    Q_OBJECT

    CTemporaryWorkingDir m_dir;

private slots:
    void picturesStayAsTheyWere_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Scene>("scene");
        // preview, effect, PNG, BMP, coloured PNG
        QTest::addColumn<QByteArrayList>("digests");
        const Scene plain;
        const Scene zoomed{0.6f, 2.5f, 3.0f, 500, 17};
        QTest::newRow("sierpinski")
            << kSierpinski << plain
            << QByteArrayList{"d6d4245c195181c5", "df0b6a30e39c16f2", "69dff28935bc4328",
                              "c7b1f2411f2450ae", "06f817c03ef03419"};
        QTest::newRow("sierpinski, zoomed")
            << kSierpinski << zoomed
            << QByteArrayList{"f82400340f770285", "58a1aeceb04719f4", "7811b77b9cb68492",
                              "0efe6b8edb9f165b", "7fa468bbf8cddcb3"};
        QTest::newRow("fern") << kFern << plain
                              << QByteArrayList{"1c2adfcb77442bf5", "67f2de18c27899a5",
                                                "1013f8480587f111", "f72c6017b9f883f2",
                                                "b85f036617d6255a"};
        QTest::newRow("fern, zoomed")
            << kFern << zoomed
            << QByteArrayList{"5a08e327e92874cd", "283c51e12c1256da", "46a7ca965f651d8c",
                              "cbf418124413df7f", "18b3edbbb5f98b67"};
        QTest::newRow("twenty pages")
            << TwentyPages() << plain
            << QByteArrayList{"f1ae42cfff9917b3", "3a4bc1ee45421f20", "4d633bf88a47f710",
                              "55d7ebf2ccd96477", "141d978af3a8db7b"};
        QTest::newRow("one page") << Rows{kFern[1]} << plain
                                  << QByteArrayList{"ff7f1f792b4523cf", "536b93ac43ed63c3",
                                                    "f8bbecf93751f3ec", "4478ff79dd29b2f7",
                                                    "f8bbecf93751f3ec"};
    }
    void picturesStayAsTheyWere()
    {
        QFETCH(Rows, rows);
        QFETCH(Scene, scene);
        QFETCH(QByteArrayList, digests);
        CScriptedDocumentHost host;
        CTamselDoc doc(host);
        for (const CCopyPage::Coefficients& row : rows)
            doc.AddPageWith(row);
        CSettingsRecord& settings = doc.Settings();
        settings.m_nExportWidth = settings.m_nExportHeight = scene.exportSide;
        settings.m_nMarginLeft = settings.m_nMarginTop = settings.m_nMarginRight =
            settings.m_nMarginBottom = scene.margin;
        g_fCanvasZoom = scene.canvasZoom;
        g_fImageZoom = scene.imageZoom;
        g_fPointDensity = scene.density;

        QByteArrayList drawn;
        CAttractorRenderer renderer;
        CDrawSurface layer;
        QVERIFY(layer.Create(doc.m_nCanvasWidth, doc.m_nCanvasHeight));
        Random::Seed(3);
        renderer.RenderPreview(layer, doc);
        drawn << DigestOf(layer);
        renderer.RenderEffect(layer, doc, true);
        drawn << DigestOf(layer);
        QString error;
        for (const QString& name : {u"plain.png"_s, u"plain.bmp"_s}) {
            Random::Seed(5);
            QVERIFY2(CImageExport::Export(doc, true, m_dir.filePath(name), 3, RunHere, error),
                     qPrintable(error));
            drawn << FileDigest(m_dir.filePath(name));
        }
        Random::Seed(7);
        QVERIFY2(CColourExport::Export(doc, CColourOptions(), m_dir.filePath(u"colour.png"_s), 3,
                                       RunHere, error),
                 qPrintable(error));
        drawn << FileDigest(m_dir.filePath(u"colour.png"_s));
        g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
        QCOMPARE(drawn, digests);
    }
};

TAMSEL_TEST_MAIN(TestKnownPictures)
#include "test_knownpictures.moc"
