// The readers of what comes from other programs and from the program's own pictures: IFS
// libraries (their entries and comments, what is no library, the names of entries, the names an
// entry can be written under, the collection that ships) and the IFS a PNG picture carries (the
// round trip, large pictures, damaged ones, chunks libpng would drop); and the switches that
// list, draw and write them.
#include "CScriptedDocumentHost.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "ProgramRun.h"
#include "RunHere.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "base/FileReading.h"
#include "base/Random.h"
#include "export/CImageExport.h"
#include "model/CAttractorBox.h"
#include "model/CCopyPage.h"
#include "model/CIfsLibrary.h"
#include "model/CIfsPicture.h"
#include "model/CSettingsRecord.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStringEncoder>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Row = CIfsLibrary::Coefficients;

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

struct PngChunk
{
    QByteArray type;
    QByteArray data;
};

// The chunks of a PNG as they stand in the file, the signature left out.
QList<PngChunk> ChunksOf(const QByteArray& png)
{
    QList<PngChunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

QByteArray BigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

quint32 Crc(const QByteArray& type, const QByteArray& data)
{
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.constData()), 4);
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

QByteArray Bytes(const PngChunk& chunk, bool damaged = false)
{
    const quint32 crc = Crc(chunk.type, chunk.data);
    return BigEndian(quint32(chunk.data.size())) + chunk.type + chunk.data +
           BigEndian(damaged ? ~crc : crc);
}

QByteArray PngOf(const QList<PngChunk>& chunks, const QByteArray& damagedType = {})
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& chunk : chunks)
        png += Bytes(chunk, !damagedType.isEmpty() && (chunk.type == damagedType ||
                                                       chunk.data.startsWith(damagedType + '\0')));
    return png;
}

// Bytes with NULs in them, as written.
template <std::size_t N> QByteArray Raw(const char (&bytes)[N])
{
    return QByteArray(bytes, N - 1);
}

QByteArray Deflated(const QByteArray& text)
{
    return qCompress(text).mid(4); // Qt's size in front of a zlib stream
}

QByteArray Utf16Le(const QString& text)
{
    return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
}

} // namespace

class TestLibraries : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTemporaryWorkingDir> m_pDir;
    // A small picture of the program, its bytes and the IFS text it carries.
    QByteArray m_export;
    QByteArray m_exportIfs;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }
    Run Tamsel(const QStringList& arguments) const
    {
        const ProgramRun run = RunProgram(QStringLiteral(TAMSEL_BINARY), arguments,
                                          ProgramOptions().In(m_pDir->path()).Timeout(120000));
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }
    // The export's chunks with the IFS chunk replaced by `ifs` (none when empty).
    QList<PngChunk> WithIfs(const QList<PngChunk>& ifs) const
    {
        QList<PngChunk> chunks;
        for (const PngChunk& chunk : ChunksOf(m_export)) {
            if (chunk.data.startsWith(QByteArray(CIfsPicture::kIfsKey) + '\0'))
                chunks << ifs;
            else
                chunks << chunk;
        }
        return chunks;
    }

private slots:
    void initTestCase()
    {
        m_pDir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_pDir->isValid());
        CTamselDoc doc(CTamselDoc::SettingsSource::Defaults);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        doc.AddPageWith({0.5, 0, 0, 0.5, 0.5, 0});
        doc.AddPageWith({1.0 / 3, 0, 0, 0.5, 0.25, 0.5});
        doc.Settings().m_nExportWidth = 40;
        doc.Settings().m_nExportHeight = 30;
        QString error;
        // The points of the seed the picture names, as `--render --seed 5` draws them.
        Random::Seed(5);
        QVERIFY2(CImageExport::Export(doc, true, Path(u"export.png"_s), 1, RunHere, error, nullptr,
                                      CPictureLimits::Remedy::SmallerPicture, 5),
                 qPrintable(error));
        m_export = ReadBytes(Path(u"export.png"_s));
        m_exportIfs = "0.5,0,0,0.5,0,0;\n0.5,0,0,0.5,0.5,0;\n0.3333333333333333,0,0,0.5,0.25,0.5;";
        CIfsPicture picture;
        QVERIFY2(picture.Read(m_export, u"export.png"_s, error), qPrintable(error));
        QCOMPARE(picture.IfsText().toUtf8(), m_exportIfs);
    }
    void init()
    {
        m_pDir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_pDir->isValid());
        g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
        Random::Seed(7);
    }
    void cleanup() { m_pDir.reset(); }

    // The reader on library texts: the names, which entries can become pages, and the maps of
    // the first entry with its probabilities (NaN where none is given).
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("importable");
        QTest::addColumn<QList<Row>>("firstMaps");
        QTest::addColumn<QList<double>>("probabilities");
        const double none = qQNaN();
        QTest::newRow("with probabilities")
            << u"Fern {\n 0 0 0 .16 0 0 .01\n .85 .04 -.04 .85 0 1.6 .85\n}\n"_s
            << QStringList{u"Fern"_s} << QList<bool>{true}
            << QList<Row>{{0, 0, 0, 0.16, 0, 0}, {0.85, 0.04, -0.04, 0.85, 0, 1.6}}
            << QList<double>{0.01, 0.85};
        QTest::newRow("without probabilities")
            << u"Two {\n0.5 0 0 0.5 0 0\n0.5 0 0 0.5 0.5 0\n}"_s << QStringList{u"Two"_s}
            << QList<bool>{true} << QList<Row>{{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}}
            << QList<double>{none, none};
        QTest::newRow("commas and tabs")
            << u"Levy {\n0.5,\t-0.5, 0.5,0.5\t0 0\n\t0.5 0.5 -0.5 0.5 0.5 0.5 0.5\n}"_s
            << QStringList{u"Levy"_s} << QList<bool>{true}
            << QList<Row>{{0.5, -0.5, 0.5, 0.5, 0, 0}, {0.5, 0.5, -0.5, 0.5, 0.5, 0.5}}
            << QList<double>{none, 0.5};
        QTest::newRow("comments")
            << u"; a file comment\nA { ; first\n  ; second\n 1 2 3 4 5 6 ; third\n} ; fourth\n"
               "; between\nB{1 1 1 1 1 1}"_s
            << QStringList{u"A"_s, u"B"_s} << QList<bool>{true, true}
            << QList<Row>{{1, 2, 3, 4, 5, 6}} << QList<double>{none};
        QTest::newRow("CR LF") << u"X {\r\n 1 0 0 1 0 0 1\r\n}\r\nY {\r\n 2 0 0 2 0 0\r\n}\r\n"_s
                               << QStringList{u"X"_s, u"Y"_s} << QList<bool>{true, true}
                               << QList<Row>{{1, 0, 0, 1, 0, 0}} << QList<double>{1};
        QTest::newRow("3D")
            << u"fern3 (3D) {\n .85 0 0 0 .85 .1 0 -.1 .85 0 1.6 0 .85\n}\nflat {0 0 0 0 0 0}"_s
            << QStringList{u"fern3 (3D)"_s, u"flat"_s} << QList<bool>{false, true} << QList<Row>{}
            << QList<double>{};
        QTest::newRow("empty entry")
            << u"Empty {\n}\nFull { 1 0 0 1 0 0 }"_s << QStringList{u"Empty"_s, u"Full"_s}
            << QList<bool>{false, true} << QList<Row>{} << QList<double>{};
        QTest::newRow("unterminated")
            << u"Open {\n 1 0 0 1 0 0\nNext {\n 2 0 0 2 0 0\n}\nLast {\n 3 0 0 3 0 0\n"_s
            << QStringList{u"Open"_s, u"Next"_s, u"Last"_s} << QList<bool>{false, true, false}
            << QList<Row>{{1, 0, 0, 1, 0, 0}} << QList<double>{none};
        QTest::newRow("wrong count, not a number")
            << u"Five {\n 1 2 3 4 5\n}\nWord {\n 1 2 x 4 5 6\n}"_s
            << QStringList{u"Five"_s, u"Word"_s} << QList<bool>{false, false} << QList<Row>{}
            << QList<double>{};
        QTest::newRow("no entries") << u"0.5,0,0,0.5,0,0;\n; only text\n"_s << QStringList{}
                                    << QList<bool>{} << QList<Row>{} << QList<double>{};
        QString thousand;
        QStringList names;
        for (int i = 0; i < 1000; ++i) {
            thousand += u"e%1 {\n %1 0 0 1 0 0\n}\n"_s.arg(i);
            names << u"e%1"_s.arg(i);
        }
        QTest::newRow("1,000 entries") << thousand << names << QList<bool>(1000, true)
                                       << QList<Row>{{0, 0, 0, 1, 0, 0}} << QList<double>{none};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, importable);
        QFETCH(QList<Row>, firstMaps);
        QFETCH(QList<double>, probabilities);
        CIfsLibrary library;
        library.Parse(text);
        QCOMPARE(library.Names(), names);
        QList<bool> canImport;
        for (const CIfsLibrary::Entry& entry : library.Entries()) {
            canImport << entry.CanImport();
            QCOMPARE(entry.Problem().isEmpty(), entry.CanImport());
        }
        QCOMPARE(canImport, importable);
        if (library.IsEmpty())
            return;
        const CIfsLibrary::Entry& first = library.Entries().first();
        if (!first.CanImport())
            return;
        QCOMPARE(first.Rows(), firstMaps);
        QCOMPARE(first.Maps().size(), probabilities.size());
        for (qsizetype i = 0; i < probabilities.size(); ++i) {
            QCOMPARE(first.Maps()[i].hasProbability, !qIsNaN(probabilities[i]));
            if (!qIsNaN(probabilities[i]))
                QCOMPARE(first.Maps()[i].probability, probabilities[i]);
        }
    }

    void commentsAndReasonsAreKept()
    {
        CIfsLibrary library;
        library.Parse(u"A { ; first\n  ; second\n 1 2 3 4 5 6 ; third\n} ; fourth\n"
                      "S (3D) {\n}\nOpen {\n 1 0 0 1 0 0\n"_s);
        QCOMPARE(library.Entries()[0].Comment(), u"first\nsecond\nthird\nfourth"_s);
        QVERIFY(library.Entries()[1].Problem().contains(u"三维"_s));
        QVERIFY(library.Entries()[2].Problem().contains(u"}"_s));
        QCOMPARE(library.IndexOf(u"open"_s), 2); // any case when no exact name matches
    }

    // The collection that ships: the known fractals, every entry a plane IFS with a comment
    // that names its source.
    void classicCollectionHoldsTheKnownFractals()
    {
        CIfsLibrary library;
        QString error;
        QVERIFY(library.Load(ClassicCollection(), error));
        const QStringList names = library.Names();
        for (const QString& name :
             {u"Fern"_s, u"SierpinskiTriangle"_s, u"SierpinskiCarpet"_s, u"SierpinskiPentagon"_s,
              u"KochCurve"_s, u"HeighwayDragon"_s, u"TwinDragon"_s, u"LevyC"_s, u"CantorDust"_s,
              u"Vicsek"_s, u"MapleLeaf"_s, u"BinaryTree"_s, u"Crystal"_s, u"Spiral"_s})
            QVERIFY2(names.contains(name), qPrintable(name));
        QVERIFY(library.Entries()[0].Comment().contains(u"蕨"_s));
        QVERIFY(library.Entries()[0].Comment().contains(u"Barnsley"_s));
        for (int row = 0; row < names.size(); ++row) {
            const CIfsLibrary::Entry& entry = library.Entries()[row];
            QVERIFY2(entry.CanImport(), qPrintable(entry.Problem()));
            QVERIFY2(entry.Comment().count(u'\n') >= 1, qPrintable(entry.Name())); // a source
        }
    }

    // What is no library is refused with its reason, from a file and from memory, and `--list`
    // says so on one line and lists nothing.
    void notALibrary_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QString binary = u"含有空字符（NUL），这是二进制文件，不是 IFS 库。"_s;
        QByteArray png;
        {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        }
        QTest::newRow("a PNG picture") << png << binary;
        QTest::newRow("a JPEG with braces")
            << Raw("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01 x{ 1 2 } y{\n 0 0 0 0 0 0 }\xFF\xD9")
            << u"第 1 行"_s + binary;
        QTest::newRow("a NUL in a name")
            << Raw("A {\n 1 0 0 1 0 0\n}\nB\0C {\n 1 0 0 1 0 0\n}\nD {\n 1 0 0 1 0 0\n}\n")
            << u"第 4 行"_s + binary;
        QTest::newRow("UTF-16 without its mark")
            << Utf16Le(u"Fern {\n 0.5 0 0 0.5 0 0\n}\n"_s) << u"第 1 行"_s + binary;
        QTest::newRow("begun, never ended")
            << QByteArray("; notes\nOpen {\n 1 0 0 1 0 0\nNext {\n 2 0 0 2 0 0\n")
            << u"第 2 行的条目没有结尾的“}”，也没有别的完整的条目，这不是 IFS 库。"_s;
        QByteArray many;
        for (int i = 0; i <= CIfsLibrary::kMaxEntries; ++i)
            many += "e" + QByteArray::number(i) + " { 1 0 0 1 0 0 }\n";
        QTest::newRow("100,001 entries")
            << many << u"条目多于 100000 个，超过了 IFS 库可以读取的上限。"_s;
        // 2 MB of "a{" in one line: a million entries, were they read.
        QTest::newRow("a{ a million times")
            << QByteArray(2000000, 'a').replace("aa", "a{")
            << u"条目多于 100000 个，超过了 IFS 库可以读取的上限。"_s;
    }
    void notALibrary()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QVERIFY(WriteBytes(Path(u"x.ifs"_s), content));
        CIfsLibrary library;
        QString error;
        QVERIFY(!library.Load(Path(u"x.ifs"_s), error));
        QVERIFY(library.IsEmpty());
        QString inMemory;
        QVERIFY(!library.LoadBytes(content, &inMemory));
        QVERIFY2(inMemory.endsWith(reason), qPrintable(inMemory));
        QCOMPARE(error, u"无法读取“%1”：%2"_s.arg(Path(u"x.ifs"_s), inMemory));

        const Run run = Tamsel({u"--list"_s, u"x.ifs"_s});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, u"tamsel: 无法读取“x.ifs”：%1\n"_s.arg(inMemory));
    }

    // As many entries as the limit allows are all read.
    void entriesUpToTheLimitAreRead()
    {
        QString text;
        for (int i = 0; i < CIfsLibrary::kMaxEntries; ++i)
            text += u"e%1{1 0 0 1 0 %1}"_s.arg(i);
        CIfsLibrary library;
        QVERIFY(library.Parse(text));
        QCOMPARE(library.Entries().size(), CIfsLibrary::kMaxEntries);
        QCOMPARE(library.Entries().last().Name(), u"e99999"_s);
        QCOMPARE(library.Entries().last().Rows(), (QList<Row>{{1, 0, 0, 1, 0, 99999}}));
    }

    // The name of an entry is the text before its "{", on that line or else on the last
    // non-blank line before it that no entry took.
    void namesBeforeTheBrace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("comment");
        QTest::newRow("Fractint: the name on the line before")
            << u"Fern\n{\n 0 0 0 .16 0 0\n .85 .04 -.04 .85 0 1.6\n}\n"_s << QStringList{u"Fern"_s}
            << QString();
        QTest::newRow("blank and comment lines between")
            << u"Fern ; Barnsley\r\n\r\n   \r\n; the fern\r\n{ ; first\r\n 1 0 0 1 0 0\r\n}\r\n"_s
            << QStringList{u"Fern"_s} << u"first"_s;
        QTest::newRow("the text after an entry's end")
            << u"A { 1 0 0 1 0 0 } B\n{\n 1 0 0 1 0 0\n}\n"_s << QStringList{u"A"_s, u"B"_s}
            << QString();
        QTest::newRow("a name on the brace's line first")
            << u"Old\nNew {\n 1 0 0 1 0 0\n}\n"_s << QStringList{u"New"_s} << QString();
        QTest::newRow("a name names one entry")
            << u"Fern\n{\n 1 0 0 1 0 0\n}\n{\n 2 0 0 2 0 0\n}\n"_s
            << QStringList{u"Fern"_s, QString()} << QString();
    }
    void namesBeforeTheBrace()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, comment);
        CIfsLibrary library;
        QVERIFY(library.Parse(text));
        QCOMPARE(library.Names(), names);
        QVERIFY2(library.Entries()[0].CanImport(), qPrintable(library.Entries()[0].Problem()));
        QCOMPARE(library.Entries()[0].Comment(), comment);
    }

    // A name that repeats gets a number from its second entry on, one that no entry has.
    void repeatedNamesAreNumbered_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("twice") << QStringList{u"Fern"_s, u"Fern"_s}
                               << QStringList{u"Fern"_s, u"Fern (2)"_s};
        QTest::newRow("three times, apart")
            << QStringList{u"Fern"_s, u"Tree"_s, u"Fern"_s, u"Fern"_s}
            << QStringList{u"Fern"_s, u"Tree"_s, u"Fern (2)"_s, u"Fern (3)"_s};
        QTest::newRow("a number taken") << QStringList{u"Fern"_s, u"Fern"_s, u"Fern (2)"_s}
                                        << QStringList{u"Fern"_s, u"Fern (3)"_s, u"Fern (2)"_s};
        QTest::newRow("nameless") << QStringList{QString(), QString()}
                                  << QStringList{QString(), u"(2)"_s};
        QTest::newRow("case differs")
            << QStringList{u"Fern"_s, u"fern"_s} << QStringList{u"Fern"_s, u"fern"_s};
    }
    void repeatedNamesAreNumbered()
    {
        QFETCH(QStringList, written);
        QFETCH(QStringList, names);
        QString text;
        for (const QString& name : written)
            text += name + u" {\n 0.5 0 0 0.5 0 0\n}\n"_s;
        CIfsLibrary library;
        QVERIFY(library.Parse(text));
        QCOMPARE(library.Names(), names);
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(library.IndexOf(names[i]), i);
    }

    // Any case finds an entry, unless it finds more than one.
    void lookupInAnyCase()
    {
        CIfsLibrary library;
        QVERIFY(library.Parse(u"Fern {1 0 0 1 0 0}\nfern {2 0 0 2 0 0}\nTree {3 0 0 3 0 0}"_s));
        QCOMPARE(library.IndexOf(u"fern"_s), 1);
        QCOMPARE(library.IndexOf(u"TREE"_s), 2);
        QCOMPARE(library.IndexOf(u"FERN"_s), -1);
        QCOMPARE(library.IndexOf(u"Bush"_s), -1);
    }

    // --entry reaches each of two entries of one name, and --list names them apart.
    void entriesOfOneNameAreChosenApart()
    {
        // Small attractors, so that entries and lines share the zoom of 1.
        QVERIFY(WriteBytes(Path(u"twice.ifs"_s),
                           "Tri\n{\n 0.5 0 0 0.5 0 0\n 0.5 0 0 0.5 0.2 0\n"
                           " 0.5 0 0 0.5 0.1 0.2\n}\n"
                           "Tri {\n 0.5 0 0 0.5 0 0\n 0.5 0 0 0.5 0.2 0\n}\n"));
        QVERIFY(WriteBytes(Path(u"first.txt"_s),
                           "0.5,0,0,0.5,0,0;\n0.5,0,0,0.5,0.2,0;\n0.5,0,0,0.5,0.1,0.2;\n"));
        QVERIFY(WriteBytes(Path(u"second.txt"_s), "0.5,0,0,0.5,0,0;\n0.5,0,0,0.5,0.2,0;\n"));
        QVERIFY(WriteBytes(Path(u"conf.ini"_s), "Kuan:60\r\nGao:60\r\n"));
        const Run list = Tamsel({u"--list"_s, u"twice.ifs"_s});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out, u"Tri\nTri (2)\n"_s);
        const QStringList seed = {u"--seed"_s, u"3"_s};
        for (const auto& [entry, text] :
             {std::pair(u"Tri"_s, u"first.txt"_s), std::pair(u"Tri (2)"_s, u"second.txt"_s)}) {
            const Run chosen = Tamsel(
                QStringList{u"--render"_s, u"twice.ifs"_s, u"chosen.png"_s, u"--entry"_s, entry} +
                seed);
            QVERIFY2(chosen.exitCode == 0, qPrintable(chosen.err));
            QCOMPARE(Tamsel(QStringList{u"--render"_s, text, u"lines.png"_s} + seed).exitCode, 0);
            const QImage picture(Path(u"chosen.png"_s));
            QVERIFY(!picture.isNull());
            QCOMPARE(picture, QImage(Path(u"lines.png"_s)));
        }
    }

    // A name the reader would not read back as a plane IFS's is refused with the reason.
    void namesThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QString characters = u"条目名称不能含有 {、}、;、换行或空字符。"_s;
        QTest::newRow("(3D)")
            << u"Fern (3D)"_s
            << u"条目名称“Fern (3D)”含有“(3D)”：读取时它会被当作三维的 IFS，无法导入。"_s;
        QTest::newRow("(3d)")
            << u"(3d) fern"_s
            << u"条目名称“(3d) fern”含有“(3D)”：读取时它会被当作三维的 IFS，无法导入。"_s;
        QTest::newRow("NUL") << u"A"_s + QChar(0) + u"B"_s << characters;
        QTest::newRow("line feed") << u"A\nB"_s << characters;
        QTest::newRow("carriage return") << u"A\rB"_s << characters;
        QTest::newRow("brace") << u"A{B"_s << characters;
        QTest::newRow("closing brace") << u"A}B"_s << characters;
        QTest::newRow("semicolon") << u"A;B"_s << characters;
        QTest::newRow("blank at the end")
            << u"A "_s << u"条目名称不能为空，也不能以空白开头或结尾。"_s;
        QTest::newRow("empty") << QString() << u"条目名称不能为空，也不能以空白开头或结尾。"_s;
    }
    void namesThatCannotBeWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QList<Row> rows = {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}};
        QString text, error;
        QVERIFY(!CIfsLibrary::EntryText(name, {}, rows, text));
        QVERIFY(!CIfsLibrary::EntryText(name, {}, rows, text, error));
        QCOMPARE(error, reason);
        QVERIFY(text.isEmpty());
    }

    // --to-ifs writes no entry that the program itself would refuse as three-dimensional.
    void toIfsRefusesAThreeDimensionalName()
    {
        QVERIFY(WriteBytes(Path(u"d.ifst"_s), "0.5,0,0,0.5,0,0\n0.5,0,0,0.5,0.5,0\n"));
        const Run refused = Tamsel({u"--to-ifs"_s, u"d.ifst"_s, u"Tri (3D)"_s});
        QVERIFY(refused.exitCode != 0);
        QCOMPARE(refused.out, QString());
        QVERIFY(refused.err.contains(u"Tri (3D)"_s));
        const Run written = Tamsel({u"--to-ifs"_s, u"d.ifst"_s, u"Tri"_s});
        QCOMPARE(written.exitCode, 0);
        CIfsLibrary library;
        QVERIFY(library.Parse(written.out));
        QCOMPARE(library.Names(), QStringList{u"Tri"_s});
        QVERIFY(library.Entries()[0].CanImport());
    }

    // A comment of several lines (a file name may hold a line end) stays comment lines, so the
    // entry still reads back as its rows.
    void commentsOfSeveralLinesStayComments()
    {
        const QList<Row> rows = {{0.5, 0, 0, 0.5, 0, 0}, {0.25, 0, 0, 0.25, 1, 2}};
        QString text;
        QVERIFY(CIfsLibrary::EntryText(u"E"_s, {u"a\n0 0 0 0 0 0\r\nb"_s, u"c"_s}, rows, text));
        CIfsLibrary library;
        QVERIFY(library.Parse(text));
        QCOMPARE(library.Entries().size(), 1);
        const CIfsLibrary::Entry& entry = library.Entries()[0];
        QVERIFY2(entry.CanImport(), qPrintable(entry.Problem()));
        QCOMPARE(entry.Rows(), rows);
        QCOMPARE(entry.Comment(), u"a\n0 0 0 0 0 0\nb\nc"_s);
    }

    // Exported as PNG and imported back, the pages come back bit for bit in the same order,
    // and the picture names the program, its settings and the seed.
    void pngRoundTripKeepsThePages()
    {
        CScriptedDocumentHost host;
        CTamselDoc doc(host);
        const QList<Row> rows = {{0.1 + 0.2, -0.0, 1.0 / 3, 0.5, 1e-300, -2.5e-7},
                                 {0.5, 0, 0, 0.5, 0.25, 0.4330127018922193},
                                 {0.7, 0.1, -0.1, 0.7, 1e10, 0.125}};
        for (const Row& row : rows)
            doc.AddPageWith(row);
        g_fCanvasZoom = 1.0000001f;
        g_fImageZoom = 0.3f;
        doc.Settings().m_nExportWidth = 120;
        doc.Settings().m_nExportHeight = 80;
        QString error;
        QVERIFY2(CImageExport::Export(doc, true, Path(u"pic.png"_s), 2, RunHere, error, nullptr,
                                      CPictureLimits::Remedy::SmallerPicture, 4242),
                 qPrintable(error));
        QImageReader reader(Path(u"pic.png"_s));
        QVERIFY(reader.text(u"Software"_s).startsWith(u"Tamsel "_s));
        QCOMPARE(reader.text(u"TamselSeed"_s), u"4242"_s);
        QVERIFY(reader.text(u"TamselSettings"_s).contains(u"Kuan:120"_s));

        CTamselDoc back(host);
        host.fileNames = {Path(u"pic.png"_s)};
        back.OnImportIfs();
        QVERIFY(host.messages.isEmpty());
        QVERIFY(SameBits(PagesFromHead(back), PagesFromHead(doc)));
        QCOMPARE(back.UndoStack().count(), 1);

        // The settings come back exactly, floats included.
        CIfsPicture picture;
        QVERIFY(picture.Load(Path(u"pic.png"_s), error));
        g_fCanvasZoom = g_fImageZoom = 1.0f;
        CSettingsRecord settings;
        picture.ApplySettings(settings);
        QCOMPARE(settings, doc.Settings());
        QCOMPARE(g_fCanvasZoom, 1.0000001f);
        QCOMPARE(g_fImageZoom, 0.3f);
        QCOMPARE(picture.Seed(), std::optional<std::uint32_t>(4242));

        // Without a seed given, none is written.
        QVERIFY(CImageExport::Export(doc, true, Path(u"noseed.png"_s), 2, RunHere, error));
        QVERIFY(!QImageReader(Path(u"noseed.png"_s)).textKeys().contains(u"TamselSeed"_s));
    }

    // A picture carries the pages' probabilities and the switch, and imports as the document it
    // was drawn from; a picture of neither is written as before.
    void pngCarriesProbabilitiesAndTheSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<double>>("probabilities"); // from the head
        QTest::addColumn<QByteArray>("ifs");
        QTest::newRow("off, defaults: as before")
            << false << QList<double>{1, 1} << QByteArray("0.25,0,0,0.25,0,0;\n0.5,0,0,0.5,0.5,0;");
        QTest::newRow("on") << true << QList<double>{0.1, 0.9}
                            << QByteArray("0.25,0,0,0.25,0,0,0.9;\n0.5,0,0,0.5,0.5,0,0.1;");
        QTest::newRow("on, defaults") << true << QList<double>{1, 1}
                                      << QByteArray("0.25,0,0,0.25,0,0,1;\n0.5,0,0,0.5,0.5,0,1;");
        QTest::newRow("off with probabilities")
            << false << QList<double>{0, 1}
            << QByteArray("0.25,0,0,0.25,0,0,1;\n0.5,0,0,0.5,0.5,0,0;");
    }
    void pngCarriesProbabilitiesAndTheSwitch()
    {
        QFETCH(bool, on);
        QFETCH(QList<double>, probabilities);
        QFETCH(QByteArray, ifs);
        CScriptedDocumentHost host;
        CTamselDoc doc(host);
        doc.AddPageWith({0.25, 0, 0, 0.25, 0, 0})->SetProbability(probabilities[1]);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0.5, 0})->SetProbability(probabilities[0]);
        doc.SetUsesProbabilities(on);
        QList<PngChunk> own;
        for (const auto& [key, text] :
             CIfsPicture::ChunksOf(doc.GetPageHead(), doc.Settings(), 5, doc.UsesProbabilities())) {
            if (key == CIfsPicture::kIfsKey)
                QCOMPARE(text, ifs);
            if (key == CIfsPicture::kIfsKey || key == CIfsPicture::kChoiceKey)
                own.append({"tEXt", key + '\0' + text});
        }
        QCOMPARE(own.size(), on ? 2 : 1);
        QVERIFY(WriteBytes(Path(u"p.png"_s), PngOf(WithIfs(own))));

        CTamselDoc back(host);
        back.SetUsesProbabilities(!on);
        QString error;
        QVERIFY2(back.ImportIfs(Path(u"p.png"_s), error), qPrintable(error));
        QCOMPARE(back.UsesProbabilities(), on);
        QVERIFY(SameBits(PagesFromHead(back), PagesFromHead(doc)));
        QCOMPARE(ProbabilitiesFromHead(back), probabilities);
        back.OnEditUndo(); // the import, the switch with it
        QVERIFY(!back.GetPageHead());
        QCOMPARE(back.UsesProbabilities(), !on);
    }

    // An entry's p column becomes the pages' probabilities and turns the switch on, in the
    // import's undo step; without one for every map, the pages have the default.
    void entryProbabilitiesDrawTheEntry_data()
    {
        QTest::addColumn<QByteArray>("maps");
        QTest::addColumn<QList<double>>("probabilities"); // from the head: the last map first
        QTest::addColumn<bool>("on");
        QTest::newRow("p column") << QByteArray("0.5 0 0 0.5 0 0 0.75\n0.5,0,0,0.5,0.5,0,0.25\n")
                                  << QList<double>{0.25, 0.75} << true;
        QTest::newRow("no p column")
            << QByteArray("0.5 0 0 0.5 0 0\n0.5 0 0 0.5 0.5 0\n") << QList<double>{1, 1} << false;
        QTest::newRow("p for one map only")
            << QByteArray("0.5 0 0 0.5 0 0 0.75\n0.5 0 0 0.5 0.5 0\n") << QList<double>{1, 1}
            << false;
        QTest::newRow("a negative p")
            << QByteArray("0.5 0 0 0.5 0 0 0.75\n0.5 0 0 0.5 0.5 0 -0.25\n") << QList<double>{1, 1}
            << false;
    }
    void entryProbabilitiesDrawTheEntry()
    {
        QFETCH(QByteArray, maps);
        QFETCH(QList<double>, probabilities);
        QFETCH(bool, on);
        QVERIFY(WriteBytes(Path(u"lib.ifs"_s), "E {\n" + maps + "}\n"));
        CTamselDoc doc(CTamselDoc::SettingsSource::Defaults);
        QString error;
        QVERIFY2(doc.ImportIfs(Path(u"lib.ifs"_s), error, u"E"_s), qPrintable(error));
        QCOMPARE(ProbabilitiesFromHead(doc), probabilities);
        QCOMPARE(doc.UsesProbabilities(), on);
        QCOMPARE(doc.UndoStack().count(), 1);
        doc.OnEditUndo();
        QVERIFY(!doc.UsesProbabilities());
    }

    // An entry's attractor box fills the canvas's unit frame with a margin (the part below the
    // origin in the drawing area under it); an IFS text file, and an entry of no known box, keep
    // the zoom of the largest number read.
    void entryZoomFitsItsAttractor_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<float>("oldRule"); // 0: fitted
        const QByteArray fern =
            "0 0 0 0.16 0 0 0.01\n0.85 0.04 -0.04 0.85 0 1.6 0.85\n"
            "0.2 -0.26 0.23 0.22 0 1.6 0.07\n-0.15 0.28 0.26 0.24 0 0.44 0.07\n";
        QTest::newRow("fern") << u"lib.ifs"_s << "E {\n" + fern + "}\n" << 0.0f;
        QTest::newRow("below the origin")
            << u"lib.ifs"_s << QByteArray("E {\n0.5 0 0 0.5 0 -0.5\n0.5 0 0 0.5 0.25 0\n}\n")
            << 0.0f;
        QTest::newRow("small: the frame's scale")
            << u"lib.ifs"_s << QByteArray("E {\n0.5 0 0 0.5 0 0\n0.5 0 0 0.5 0.01 0.02\n}\n")
            << 1.0f;
        QTest::newRow("IFS text file")
            << u"fern.txt"_s
            << QByteArray(
                   "0,0,0,0.16,0,0;\n0.85,0.04,-0.04,0.85,0,1.6;\n0.2,-0.26,0.23,0.22,0,1.6;\n")
            << 1.6f;
        QTest::newRow("unbounded")
            << u"lib.ifs"_s << QByteArray("E {\n1.5 0 0 0.5 0 0\n0.5 0 0 0.5 0 2\n}\n") << 2.0f;
    }
    void entryZoomFitsItsAttractor()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(float, oldRule);
        QVERIFY(WriteBytes(Path(file), text));
        CTamselDoc doc(CTamselDoc::SettingsSource::Defaults);
        QString error;
        const QString entry = file.endsWith(u".ifs"_s) ? u"E"_s : QString();
        QVERIFY2(doc.ImportIfs(Path(file), error, entry), qPrintable(error));
        const float zoom = g_fCanvasZoom;
        if (oldRule > 0) {
            QCOMPARE(zoom, oldRule);
            return;
        }
        const QList<Row> pages = PagesFromHead(doc);
        const CAttractorBox box(std::vector<Row>(pages.cbegin(), pages.cend()));
        QVERIFY(box.IsBounded());
        const CAttractorBox::Bounds outer = box.Outer();
        const double unit = CanvasMapping::kUnit;
        const int left = CanvasMapping::PixelX(unit * outer.xMin, zoom);
        const int right = CanvasMapping::PixelX(unit * outer.xMax, zoom);
        const int top = CanvasMapping::PixelY(unit * outer.yMax, zoom);
        const int bottom = CanvasMapping::PixelY(unit * outer.yMin, zoom);
        // The frame from (400, 50) to (1000, 650), the drawing area down to 850; 30 pixels apart.
        QVERIFY2(left >= 429 && right <= 971 && top >= 79 && bottom <= 821,
                 qPrintable(u"%1 %2 %3 %4"_s.arg(left).arg(right).arg(top).arg(bottom)));
        QVERIFY(left <= 431 || right >= 969 || top <= 81 || bottom >= 819); // and it fills it
        if (QByteArray(QTest::currentDataTag()) == "fern")
            QVERIFY(bottom <= 650); // inside the frame
        doc.OnEditUndo();
        QCOMPARE(g_fCanvasZoom, 1.0f);
    }

    void pngWithoutItsIfsIsRefused()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(Path(u"plain.png"_s)));
        CScriptedDocumentHost host;
        host.fileNames = {Path(u"plain.png"_s)};
        CTamselDoc doc(host);
        doc.OnImportIfs();
        QVERIFY(!doc.GetPageHead());
        QCOMPARE(host.messages.size(), 1);
        QVERIFY(host.messages[0].contains(u"没有 IFS"_s));
    }

    // A picture larger than the size limit opens: only the chunks before its pixels are read.
    // Here a valid PNG of 65 MB, the export with a private chunk of zeros after its pixels
    // (sparse, no disk used).
    void largePictureOpens()
    {
        const QList<PngChunk> chunks = ChunksOf(m_export);
        QCOMPARE(chunks.last().type, QByteArray("IEND"));
        const qint64 padding = FileReading::kMaxFileSize + 1024 * 1024;
        {
            QFile file(Path(u"large.png"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray before = m_export.chopped(12);
            const QByteArray type = "prVt";
            QVERIFY(file.write(before + BigEndian(quint32(padding)) + type) > 0);
            QVERIFY(file.seek(file.pos() + padding));
            uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.constData()), 4);
            const QByteArray zeros(1024 * 1024, '\0');
            for (qint64 done = 0; done < padding; done += zeros.size())
                crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()),
                            uInt(zeros.size()));
            QVERIFY(file.write(BigEndian(quint32(crc)) + m_export.right(12)) > 0);
        }
        QVERIFY(QFileInfo(Path(u"large.png"_s)).size() > FileReading::kMaxFileSize);
        CIfsPicture picture;
        QString error;
        QVERIFY2(picture.Load(Path(u"large.png"_s), error), qPrintable(error));
        QCOMPARE(picture.IfsText().toUtf8(), m_exportIfs);
        QCOMPARE(picture.Seed(), std::optional<std::uint32_t>(5));
        // Drawn again, it is the picture it was drawn as.
        const Run again = Tamsel({u"--render"_s, u"large.png"_s, u"again.png"_s});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(ReadBytes(Path(u"again.png"_s)), m_export);

        // The limit holds for what is read: 65 MB of text before the pixels are refused.
        {
            QFile file(Path(u"long-text.png"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(m_export.left(8) + Bytes(chunks[0]) + BigEndian(quint32(padding)) +
                               "tEXt") > 0);
            QVERIFY(file.resize(file.pos() + padding + 4));
            QVERIFY(file.seek(file.size()));
            QVERIFY(file.write(m_export.right(12)) > 0);
        }
        QVERIFY(!picture.Load(Path(u"long-text.png"_s), error));
        QCOMPARE(error, u"无法打开文件 %1：文件大于 64 MB，超过了可以读取的上限。"_s.arg(
                            Path(u"long-text.png"_s)));
    }

    // What a damaged picture, or a chunk that libpng's own lists would drop, gives: the pages,
    // or one line that says what is wrong.
    void picturesBeyondTheOrdinary_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QByteArray>("ifs");  // the pages read
        QTest::addColumn<QString>("message"); // or the error, "%1" for the file's name
        const QByteArray key = QByteArray(CIfsPicture::kIfsKey) + '\0';
        const QString truncated = u"PNG 图片“%1”已损坏：文件在图像数据之前就结束了。"_s;
        const qsizetype ifsAt = m_export.indexOf(key);
        QTest::newRow("ends in the header") << m_export.left(20) << QByteArray() << truncated;
        QTest::newRow("ends in the IFS") << m_export.left(ifsAt + 20) << QByteArray() << truncated;
        QTest::newRow("header CRC wrong") << PngOf(ChunksOf(m_export), "IHDR") << QByteArray()
                                          << u"PNG 图片“%1”已损坏，无法读取。"_s;
        QTest::newRow("IFS CRC wrong")
            << PngOf(ChunksOf(m_export), CIfsPicture::kIfsKey) << QByteArray()
            << u"图片“%1”中的 IFS 无法读取：它的校验和不符，已经损坏。"_s;
        QTest::newRow("settings CRC wrong")
            << PngOf(ChunksOf(m_export), CIfsPicture::kSettingsKey) << QByteArray()
            << u"图片“%1”中的设置无法读取：它的校验和不符，已经损坏。"_s;
        QTest::newRow("IFS inflates beyond 64 MB")
            << PngOf(WithIfs({{"zTXt", key + '\0' + Deflated(QByteArray(65 * 1024 * 1024, '0'))}}))
            << QByteArray()
            << u"图片“%1”中的 IFS 无法读取：解压后大于 64 MB，超过了可以读取的上限。"_s;
        QTest::newRow("IFS stream cut short")
            << PngOf(WithIfs({{"zTXt", key + '\0' + Deflated(m_exportIfs).chopped(8)}}))
            << QByteArray() << u"图片“%1”中的 IFS 无法读取：它的压缩数据已损坏。"_s;
        QTest::newRow("IFS of an unknown compression")
            << PngOf(WithIfs({{"zTXt", key + '\1' + Deflated(m_exportIfs)}})) << QByteArray()
            << u"图片“%1”中的 IFS 无法读取：它用了未知的压缩方法。"_s;
        QList<PngChunk> many;
        for (int i = 0; i < 5000; ++i)
            many.append({"tEXt", "k" + QByteArray::number(i) + '\0'});
        many.append({"tEXt", key + m_exportIfs});
        QTest::newRow("5,000 text chunks before the IFS")
            << PngOf(WithIfs(many)) << m_exportIfs << QString();
        QByteArray nineMegabytes;
        while (nineMegabytes.size() < 9 * 1024 * 1024)
            nineMegabytes += "0.5,0,0,0.5,0,0;\n";
        nineMegabytes.chop(1);
        QTest::newRow("IFS of 9 MB once inflated")
            << PngOf(WithIfs({{"zTXt", key + '\0' + Deflated(nineMegabytes)}})) << nineMegabytes
            << QString();
        const QByteArray utf8 = m_exportIfs + "\n注释";
        QTest::newRow("IFS in a compressed iTXt")
            << PngOf(WithIfs({{"iTXt", key + QByteArray("\1\0zh\0\0", 6) + Deflated(utf8)}}))
            << utf8 << QString();
        QTest::newRow("no IFS") << PngOf(WithIfs({})) << QByteArray()
                                << u"图片“%1”中没有 IFS：只有 Tamsel 导出的 PNG 图片带有它的页。"_s;
    }
    void picturesBeyondTheOrdinary()
    {
        QFETCH(QByteArray, png);
        QFETCH(QByteArray, ifs);
        QFETCH(QString, message);
        QVERIFY(WriteBytes(Path(u"odd.png"_s), png));
        CIfsPicture picture;
        QString error;
        const bool read = picture.Load(Path(u"odd.png"_s), error);
        if (message.isEmpty()) {
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(picture.IfsText().toUtf8(), ifs);
            return;
        }
        QVERIFY(!read);
        QCOMPARE(error, message.arg(Path(u"odd.png"_s)));
    }

    // On the command line a damaged picture is one line in Chinese, no word from libpng.
    void damagedPictureIsOneLine()
    {
        QVERIFY(WriteBytes(Path(u"cut.png"_s), m_export.left(m_export.indexOf("IDAT") - 20)));
        const Run run = Tamsel({u"--render"_s, u"cut.png"_s, u"x.png"_s});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, u"tamsel: PNG 图片“cut.png”已损坏：文件在图像数据之前就结束了。\n"_s);
        QVERIFY(!QFile::exists(Path(u"x.png"_s)));
    }

    // The switches of libraries through the program itself.
    void listPrintsTheNames()
    {
        const Run run = Tamsel({u"--list"_s, ClassicCollection()});
        QCOMPARE(run.exitCode, 0);
        CIfsLibrary library;
        QString error;
        QVERIFY(library.Load(ClassicCollection(), error));
        QCOMPARE(run.out, library.Names().join(u'\n') + u'\n');
        const Run none = Tamsel({u"--list"_s, Path(u"missing.ifs"_s)});
        QVERIFY(none.exitCode != 0);
        QVERIFY(none.err.startsWith(u"tamsel: "_s));
    }

    void renderDrawsEveryClassicEntry()
    {
        // The unit square of 600 pixels at an image zoom of 1 on 90 pixels.
        QVERIFY(WriteBytes(Path(u"conf.ini"_s),
                           "Kuan:90\r\nGao:90\r\nZuo:5\r\nYou:5\r\nShang:5\r\nXia:5\r\n"
                           "TuPianFangSuo:0.15\r\n"));
        CIfsLibrary library;
        QString error;
        QVERIFY(library.Load(ClassicCollection(), error));
        for (const QString& name : library.Names()) {
            const QString image = Path(name + u".png"_s);
            const Run run = Tamsel({u"--render"_s, ClassicCollection(), image, u"--entry"_s, name,
                                    u"--seed"_s, u"1"_s});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            const QImage picture(image);
            QCOMPARE(picture.size(), QSize(100, 100));
            // Points of the pen colour inside the inner area.
            int points = 0;
            for (int y = 5; y < 95; ++y)
                for (int x = 5; x < 95; ++x)
                    points += picture.pixel(x, y) == qRgb(66, 250, 88);
            QVERIFY2(points > 30, qPrintable(name));
        }
        const Run unknown =
            Tamsel({u"--render"_s, ClassicCollection(), Path(u"x.png"_s), u"--entry"_s, u"Nope"_s});
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY(unknown.err.contains(u"Nope"_s));
        QVERIFY(unknown.err.contains(u"Fern、SierpinskiTriangle"_s));
        QVERIFY(!QFile::exists(Path(u"x.png"_s)));
        const Run unchosen = Tamsel({u"--render"_s, ClassicCollection(), Path(u"x.png"_s)});
        QCOMPARE(unchosen.exitCode, 1);
        QVERIFY(unchosen.err.contains(u"Spiral"_s));
    }

    // --render --entry draws the entry at the zoom fitted to its attractor: the whole fern,
    // clear of the inner area's top, where the zoom of its largest number would cut it off.
    void renderFitsTheEntry()
    {
        QVERIFY(WriteBytes(Path(u"conf.ini"_s),
                           "Kuan:90\r\nGao:90\r\nZuo:5\r\nYou:5\r\nShang:5\r\nXia:5\r\n"
                           "TuPianFangSuo:0.15\r\n"));
        QVERIFY(WriteBytes(Path(u"lib.ifs"_s), "Fern {\n0 0 0 0.16 0 0 0.01\n"
                                               "0.85 0.04 -0.04 0.85 0 1.6 0.85\n"
                                               "0.2 -0.26 0.23 0.22 0 1.6 0.07\n"
                                               "-0.15 0.28 0.26 0.24 0 0.44 0.07\n}\n"));
        const Run run = Tamsel({u"--render"_s, u"lib.ifs"_s, u"fern.png"_s, u"--entry"_s, u"Fern"_s,
                                u"--seed"_s, u"1"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QImage picture(Path(u"fern.png"_s));
        int top = 0, all = 0;
        for (int y = 5; y < 95; ++y)
            for (int x = 5; x < 95; ++x)
                if (picture.pixel(x, y) == qRgb(66, 250, 88))
                    (y < 8 ? top : all)++;
        QCOMPARE(top, 0);
        QVERIFY2(all > 1000, qPrintable(QString::number(all)));
    }

    // A document's pages as one library entry, which reads back as the same pages.
    void toIfsWritesAnEntry()
    {
        CScriptedDocumentHost host;
        CTamselDoc doc(host);
        doc.AddPageWith({0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
        doc.AddPageWith({1.0 / 3, 0, 0, 1.0 / 3, -1e-5, 2.0 / 3});
        QVERIFY(doc.OnSaveDocument(Path(u"doc.ifst"_s)));
        const Run run = Tamsel({u"--to-ifs"_s, Path(u"doc.ifst"_s), u"My IFS"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith(u"My IFS {\n"_s));
        QVERIFY(run.out.contains(u"0.1 0.2 0.3 0.4 0.5 0.6 0.5\n"_s));
        QVERIFY(WriteBytes(Path(u"out.ifs"_s), run.out.toUtf8()));
        CTamselDoc back(host);
        QString error;
        QVERIFY2(back.ImportIfs(Path(u"out.ifs"_s), error, u"My IFS"_s), qPrintable(error));
        QVERIFY(SameBits(PagesFromHead(back), PagesFromHead(doc)));
        QCOMPARE(Tamsel({u"--to-ifs"_s, Path(u"doc.ifst"_s), u"a{b"_s}).exitCode, 2);
        QCOMPARE(Tamsel({u"--to-ifs"_s, Path(u"doc.ifst"_s)}).exitCode, 2);
    }

    // A picture drawn again from its own pages, settings and seed is the same file.
    void pictureRendersAgainByteForByte()
    {
        QVERIFY(WriteBytes(Path(u"conf.ini"_s), "Kuan:150\r\nGao:120\r\nHuaBi:10,20,30\r\n"));
        QVERIFY(WriteBytes(Path(u"tri.txt"_s), "0.5,0,0,0.5,0,0;\r\n0.5,0,0,0.5,0.5,0;\r\n"
                                               "0.5,0,0,0.5,0.25,0.5;\r\n0.1,0,0,0.1,0,0;\r\n"));
        QCOMPARE(Tamsel({u"--render"_s, u"tri.txt"_s, u"old.png"_s, u"--seed"_s, u"9"_s}).exitCode,
                 0);
        // Other settings now: the picture's own are used.
        QVERIFY(WriteBytes(Path(u"conf.ini"_s), "Kuan:300\r\nHuaBi:200,0,0\r\n"));
        const Run again = Tamsel({u"--render"_s, u"old.png"_s, u"new.png"_s, u"--seed"_s, u"9"_s});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(ReadBytes(Path(u"new.png"_s)), ReadBytes(Path(u"old.png"_s)));
        QCOMPARE(Tamsel({u"--render"_s, u"old.png"_s, u"same.png"_s}).exitCode, 0);
        QCOMPARE(ReadBytes(Path(u"same.png"_s)), ReadBytes(Path(u"old.png"_s)));
        QCOMPARE(
            Tamsel({u"--render"_s, u"old.png"_s, u"other.png"_s, u"--seed"_s, u"10"_s}).exitCode,
            0);
        QVERIFY(QImage(Path(u"other.png"_s)) != QImage(Path(u"old.png"_s)));

        QImage plain(4, 4, QImage::Format_RGB32);
        plain.fill(Qt::blue);
        QVERIFY(plain.save(Path(u"plain.png"_s)));
        const Run refused = Tamsel({u"--render"_s, u"plain.png"_s, u"x.png"_s});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.err.contains(u"没有 IFS"_s));
    }
};

TAMSEL_TEST_MAIN(TestLibraries)
#include "test_libraries.moc"
