// Flame files (CFlameFile): a document written as a flame reads back as the same pages,
// probabilities and switch; flames of other variations, final or post transforms and 3D are
// refused naming what they hold; several flames are a library's entries; the reader's bounds;
// and flam3-render, where it is installed, draws the flame the shape Tamsel draws.
#include "CScriptedDocumentHost.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "model/CDocumentFile.h"
#include "model/CFlameFile.h"
#include "model/CIfsTextFile.h"
#include "model/CTamselDoc.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;
using Rows = QList<CCopyPage::Coefficients>;

namespace {

const Rows kTriangle{{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0.5, 0, 0, 0.5, 0.25, 0.5}};
// The triangle of the classic library, inside the picture at a canvas zoom of 1.
const Rows kSierpinski{
    {0.5, 0, 0, 0.5, -0.25, 0}, {0.5, 0, 0, 0.5, 0.25, 0}, {0.5, 0, 0, 0.5, 0, 0.433012701892}};
// Numbers that no short decimal holds, and a turn with a mirror.
const Rows kOdd{{0.1 + 0.2, -1.0 / 3, 2.0 / 7, 0.4, 1e-17, -0.0},
                {-0.6, 0.3, -0.3, 0.6, 0.25, 0.125}};

bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameRows(const Rows& a, const Rows& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < 6; ++k)
            if (!Same(a[i][k], b[i][k]))
                return false;
    return true;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Flame(const QByteArray& xforms, const QByteArray& attributes = {})
{
    return "<flame name=\"f\" size=\"100 100\"" + attributes + ">\n" + xforms + "</flame>\n";
}

// The lit pixels of a picture, cut to their box and laid on a grid of kGrid x kGrid cells.
constexpr int kGrid = 64;
using Cells = std::vector<bool>;

Cells LitCells(const QImage& image, const std::function<bool(QRgb)>& lit)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (lit(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Cells cells(kGrid * kGrid, false);
    if (right < 0)
        return cells;
    const int side = std::max(right - left, bottom - top) + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (lit(image.pixel(x, y)))
                cells[std::size_t((y - top) * kGrid / side * kGrid + (x - left) * kGrid / side)] =
                    true;
    return cells;
}

Cells Mirrored(const Cells& cells)
{
    Cells mirrored(cells.size());
    // Upside down within the cells the shape takes.
    int bottom = 0;
    for (int i = 0; i < kGrid * kGrid; ++i)
        if (cells[std::size_t(i)])
            bottom = std::max(bottom, i / kGrid);
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x < kGrid; ++x)
            mirrored[std::size_t(y * kGrid + x)] = cells[std::size_t((bottom - y) * kGrid + x)];
    return mirrored;
}

double Overlap(const Cells& a, const Cells& b)
{
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / either : 0;
}

} // namespace

class TestFlames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CTemporaryWorkingDir> m_pDir;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }

    // A document of `rows` (the first the oldest page) with `probabilities` and the switch.
    void MakeDocument(CTamselDoc& doc, const Rows& rows, const QList<double>& probabilities,
                      bool byProbability)
    {
        CDocumentFile::Content content;
        // The document file lists the newest page first.
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            content.pages.append(rows[i]);
            content.probabilities.append(probabilities.value(i, 1));
        }
        content.usesProbabilities = byProbability;
        WriteFile(Path(u"doc.ifst"_s), CDocumentFile::Format(content));
        QVERIFY(doc.OnOpenDocument(Path(u"doc.ifst"_s)));
    }

private slots:
    void init() { m_pDir = std::make_unique<CTemporaryWorkingDir>(); }
    void cleanup() { m_pDir.reset(); }

    void documentRoundTrips_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<double>>("probabilities");
        QTest::addColumn<bool>("byProbability");
        QTest::newRow("triangle") << kTriangle << QList<double>{} << false;
        QTest::newRow("odd numbers") << kOdd << QList<double>{} << false;
        QTest::newRow("weights") << kTriangle << QList<double>{0.25, 0.5, 2.5} << true;
        QTest::newRow("equal weights, switch on") << kOdd << QList<double>{3, 3} << true;
    }

    void documentRoundTrips()
    {
        QFETCH(Rows, rows);
        QFETCH(QList<double>, probabilities);
        QFETCH(bool, byProbability);
        CScriptedDocumentHost host;
        CTamselDoc doc(host);
        MakeDocument(doc, rows, probabilities, byProbability);
        CFlameFile::Flame flame;
        QString error;
        QVERIFY2(CFlameFile::FromDocument(doc, u"Name <&>"_s, {}, flame, error), qPrintable(error));
        QCOMPARE(flame.xforms.size(), rows.size());
        // Colours k / (n - 1) from the newest page, as the coloured picture gives them.
        QCOMPARE(flame.xforms.last().colour, 0.0);
        QCOMPARE(flame.xforms.first().colour, 1.0);
        WriteFile(Path(u"out.flame"_s), CFlameFile::Xml(flame));
        CFlameFile read;
        QVERIFY2(read.Load(Path(u"out.flame"_s), error), qPrintable(error));
        QCOMPARE(read.Flames().size(), 1);
        QCOMPARE(read.Flames()[0].name, u"Name <&>"_s);
        CTamselDoc back(host);
        QVERIFY2(back.ImportIfs(Path(u"out.flame"_s), error), qPrintable(error));
        QVERIFY(SameRows(PagesFromHead(back), PagesFromHead(doc)));
        QList<double> weights = ProbabilitiesFromHead(doc);
        if (!byProbability)
            weights.fill(1);
        QCOMPARE(ProbabilitiesFromHead(back), weights);
        // The switch turns on where the weights differ.
        const bool unequal = std::adjacent_find(weights.cbegin(), weights.cend(),
                                                std::not_equal_to<>()) != weights.cend();
        QCOMPARE(back.UsesProbabilities(), unequal);
    }

    void drawnPagesOnly()
    {
        CScriptedDocumentHost host;
        CTamselDoc doc(host);
        // By probability a page of 0 is not drawn; with equal chances the first 16 are.
        MakeDocument(doc, kTriangle, {1, 0, 2}, true);
        CFlameFile::Flame flame;
        QString error;
        QVERIFY(CFlameFile::FromDocument(doc, u"t"_s, {}, flame, error));
        QCOMPARE(flame.xforms.size(), 2);
        QCOMPARE(flame.xforms[0].weight, 1.0);
        QCOMPARE(flame.xforms[1].weight, 2.0);
        MakeDocument(doc, Rows(20, kTriangle[0]) + kTriangle, {}, false);
        QVERIFY(CFlameFile::FromDocument(doc, u"t"_s, {}, flame, error));
        QCOMPARE(flame.xforms.size(), 16);
        MakeDocument(doc, {kTriangle[0]}, {}, false);
        QVERIFY(!CFlameFile::FromDocument(doc, u"t"_s, {}, flame, error));
        QVERIFY(!error.isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("named");
        const QByteArray linear = "<xform weight=\"1\" linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>\n";
        QTest::newRow("spherical")
            << Flame(linear + "<xform weight=\"1\" spherical=\"1\" coefs=\"1 0 0 1 0 0\"/>")
            << u"用了 spherical 变换"_s;
        QTest::newRow("linear and julia")
            << Flame("<xform linear=\"0.5\" julia=\"0.5\" coefs=\"1 0 0 1 0 0\"/>")
            << u"用了 julia 变换"_s;
        QTest::newRow("final") << Flame(linear + "<finalxform linear=\"1\" coefs=\"1 0 0 1 0 0\"/>")
                               << u"finalxform"_s;
        QTest::newRow("post")
            << Flame("<xform linear=\"1\" coefs=\"1 0 0 1 0 0\" post=\"1 0 0 1 1 0\"/>")
            << u"post"_s;
        QTest::newRow("3D") << Flame(linear, " cam_pitch=\"0.3\"") << u"三维属性 cam_pitch"_s;
        QTest::newRow("no linear")
            << Flame("<xform weight=\"1\" coefs=\"1 0 0 1 0 0\"/>") << u"没有 coefs 或 linear"_s;
        QTest::newRow("five coefs")
            << Flame("<xform linear=\"1\" coefs=\"1 0 0 1 0\"/>") << u"不是六个有限的数"_s;
        QTest::newRow("negative weight")
            << Flame("<xform linear=\"1\" weight=\"-1\" coefs=\"1 0 0 1 0 0\"/>") << u"weight"_s;
        QTest::newRow("no xform") << Flame("") << u"没有变换"_s;
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE flame [<!ENTITY a \"b\">]>\n") +
                                        Flame(linear)
                                 << u"DOCTYPE"_s;
        QTest::newRow("not xml") << QByteArray("<flame><xform></flame>") << u"XML"_s;
        QTest::newRow("no flame") << QByteArray("<flames/>") << u"<flame>"_s;
        QTest::newRow("deep") << QByteArray("<a>").repeated(20) + QByteArray("</a>").repeated(20)
                              << u"嵌套超过 16 层"_s;
    }

    void refusals()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, named);
        WriteFile(Path(u"f.flame"_s), xml);
        CScriptedDocumentHost host;
        CTamselDoc doc(host);
        QString error;
        QVERIFY(!doc.ImportIfs(Path(u"f.flame"_s), error));
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY(!doc.GetPageHead());
    }

    void linearFactorScales()
    {
        CFlameFile file;
        QString error;
        QVERIFY(file.Parse(Flame("<xform linear=\"2\" coefs=\"0.25 0 0 0.25 0.5 -0.5\"/>"), error));
        const CFlameFile::Xform& xform = file.Flames()[0].xforms[0];
        const CCopyPage::Coefficients expected{0.5, -0.0, -0.0, 0.5, 1, 1};
        QVERIFY(SameRows({xform.coefficients}, {expected}));
    }

    void severalFlamesAreEntries()
    {
        const QByteArray xml = "<flames>\n" +
                               Flame("<xform linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>"
                                     "<xform linear=\"1\" coefs=\"0.5 0 0 0.5 0.5 0\"/>") +
                               Flame("<xform linear=\"1\" weight=\"2\" coefs=\"0.5 0 0 0.5 0 0\"/>"
                                     "<xform linear=\"1\" coefs=\"0.5 0 0 0.5 0 1\"/>") +
                               Flame("<xform swirl=\"1\" coefs=\"1 0 0 1 0 0\"/>") + "</flames>\n";
        WriteFile(Path(u"three.flam3"_s), xml);
        CFlameFile file;
        QString error;
        QVERIFY(file.Load(Path(u"three.flam3"_s), error));
        const CIfsLibrary library = file.Library();
        QCOMPARE(library.Names(), (QStringList{u"f"_s, u"f (2)"_s, u"f (3)"_s}));
        QVERIFY(library.Entries()[0].CanImport());
        QVERIFY(!library.Entries()[2].CanImport());
        QVERIFY(library.Entries()[2].Problem().contains(u"swirl"_s));
        CScriptedDocumentHost host;
        // Without a chooser, the entries are named.
        CTamselDoc doc(host);
        QVERIFY(!doc.ImportIfs(Path(u"three.flam3"_s), error));
        QVERIFY2(error.contains(u"f (2)"_s), qPrintable(error));
        QVERIFY(doc.ImportIfs(Path(u"three.flam3"_s), error, u"f (2)"_s));
        // The flame's last xform was read last: the head.
        QCOMPARE(PagesFromHead(doc).first()[5], -1.0);
        QCOMPARE(ProbabilitiesFromHead(doc), (QList<double>{1, 2}));
        QVERIFY(doc.UsesProbabilities());
        CTamselDoc refused(host);
        QVERIFY(!refused.ImportIfs(Path(u"three.flam3"_s), error, u"f (3)"_s));
        QVERIFY2(error.contains(u"swirl"_s), qPrintable(error));
    }

    void bounds()
    {
        CFlameFile file;
        QString error;
        // Many xforms within the element limit, one flame over the xform limit.
        QByteArray many = Flame(QByteArray("<xform linear=\"1\" coefs=\"0.5 0 0 0.5 0 0\"/>")
                                    .repeated(CFlameFile::kMaxXforms + 1));
        QVERIFY(file.Parse(many, error));
        QVERIFY(file.Flames()[0].problem.contains(QString::number(CFlameFile::kMaxXforms)));
        QVERIFY(file.Flames()[0].xforms.isEmpty());
        QVERIFY(!file.Parse("<a>" + QByteArray("<b/>").repeated(CFlameFile::kMaxElements) + "</a>",
                            error));
        QVERIFY(error.contains(QString::number(CFlameFile::kMaxElements)));
        QVERIFY(file.Flames().isEmpty());
        // An entity that XML knows is text; one it does not know is an error.
        QVERIFY(!file.Parse("<flame name=\"&x;\"/>", error));
    }

    // --to-flame reads what --render reads, a flame file too: the flame goes through Tamsel's
    // pages and comes out with the same maps and weights, named by its entry.
    void commandLineTakesFlamesThrough()
    {
        WriteFile(Path(u"in.flame"_s),
                  "<flames>" + Flame("<xform linear=\"1\" coefs=\"1 0 0 1 0 0\" swirl=\"1\"/>") +
                      "<flame name=\"two\">"
                      "<xform linear=\"1\" weight=\"0.25\" coefs=\"0.5 0.1 -0.2 0.5 0 0.3\"/>"
                      "<xform linear=\"1\" weight=\"0.75\" coefs=\"0.5 0 0 0.5 0.5 0\"/>"
                      "</flame></flames>");
        const ProgramOptions here = ProgramOptions().In(m_pDir->path()).Timeout(120000);
        const ProgramRun run =
            RunProgram(QStringLiteral(TAMSEL_BINARY),
                       {u"--to-flame"_s, u"in.flame"_s, u"--entry"_s, u"two"_s}, here);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        CFlameFile out;
        QString error;
        QVERIFY2(out.Parse(run.out, error), qPrintable(error));
        QCOMPARE(out.Flames()[0].name, u"two"_s);
        const QList<CFlameFile::Xform>& xforms = out.Flames()[0].xforms;
        QCOMPARE(xforms.size(), 2);
        QVERIFY(SameRows({xforms[0].coefficients}, {{0.5, 0.2, -0.1, 0.5, 0, -0.3}}));
        QCOMPARE(xforms[0].weight, 0.25);
        QCOMPARE(xforms[1].weight, 0.75);
        // The refused flame is refused naming what it holds.
        const ProgramRun refused =
            RunProgram(QStringLiteral(TAMSEL_BINARY),
                       {u"--to-flame"_s, u"in.flame"_s, u"--entry"_s, u"f"_s}, here);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(QString::fromUtf8(refused.err).contains(u"swirl"_s), refused.err.constData());
    }

    // flam3-render draws the flame of a document the shape, size and way up that Tamsel's
    // coloured picture has it: the lit pixels of the two, each cut to its box, overlap, and far
    // less when one is upside down.
    void flam3DrawsTheSameShape_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("triangle") << QString();
        QTest::newRow("fern") << u"Fern"_s;
        QTest::newRow("dragon") << u"HeighwayDragon"_s;
    }

    void flam3DrawsTheSameShape()
    {
        QFETCH(QString, entry);
        const QString flam3 = QStandardPaths::findExecutable(u"flam3-render"_s);
        if (flam3.isEmpty())
            QSKIP("flam3-render is not installed (flam3-utils)");
        QString source = Path(u"doc.ifst"_s);
        if (entry.isEmpty())
            WriteFile(source, CDocumentFile::Format(kSierpinski));
        else
            source = QStringLiteral(TAMSEL_SOURCE_DIR "/resources/ifs/classic.ifs");
        QStringList arguments{u"--to-flame"_s, source};
        QStringList render{u"--render"_s, source,      Path(u"tamsel.png"_s),
                           u"--colour"_s, u"--seed"_s, u"1"_s};
        if (!entry.isEmpty()) {
            arguments << u"--entry"_s << entry;
            render << u"--entry"_s << entry;
        }
        const ProgramOptions here = ProgramOptions().In(m_pDir->path()).Timeout(120000);
        const ProgramRun flame = RunProgram(QStringLiteral(TAMSEL_BINARY), arguments, here);
        QVERIFY2(flame.exitCode == 0, flame.err.constData());
        WriteFile(Path(u"doc.flame"_s), flame.out);
        QCOMPARE(RunProgram(QStringLiteral(TAMSEL_BINARY), render, here).exitCode, 0);
        const ProgramRun drawn = RunProgram(flam3, {},
                                            ProgramOptions(here)
                                                .Set(u"in"_s, Path(u"doc.flame"_s))
                                                .Set(u"out"_s, Path(u"flam3.png"_s))
                                                .Set(u"format"_s, u"png"_s)
                                                .Set(u"isaac_seed"_s, u"tamsel"_s)
                                                .Set(u"seed"_s, u"1"_s)
                                                .Set(u"qs"_s, u"2"_s)
                                                .Set(u"nthreads"_s, u"2"_s));
        QVERIFY2(drawn.exitCode == 0, drawn.err.constData());
        const QImage ours(Path(u"tamsel.png"_s)), theirs(Path(u"flam3.png"_s));
        QVERIFY(!ours.isNull() && !theirs.isNull());
        QCOMPARE(theirs.size(), ours.size());
        // Ours: anything but the paper and background of the corners and the frame around
        // them; flam3's: brighter than its faint glow on black.
        const QRgb paper = ours.pixel(ours.width() / 2, 1), corner = ours.pixel(0, 0);
        const Cells a = LitCells(
            ours, [&](QRgb p) { return p != paper && p != corner && qGray(p) != qGray(paper); });
        const Cells b = LitCells(theirs, [](QRgb p) {
            return std::max({qRed(p), qGreen(p), qBlue(p)}) > 96;
        });
        const double overlap = Overlap(a, b), mirrored = Overlap(a, Mirrored(b));
        qInfo("%s: overlap %.3f, upside down %.3f", QTest::currentDataTag(), overlap, mirrored);
        QVERIFY2(overlap >= 0.9, qPrintable(QString::number(overlap)));
        QVERIFY2(mirrored < overlap - 0.2, qPrintable(QString::number(mirrored)));
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestFlames)
#include "test_flames.moc"
