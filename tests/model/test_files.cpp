#include "CFileSizeLimit.h"
#include "CScriptedDocumentHost.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "base/CAtomicFile.h"
#include "base/CStdioFileEx.h"
#include "base/CodePage.h"
#include "base/FileReading.h"
#include "base/NumberFormat.h"
#include "base/NumberParsing.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CDocumentFile.h"
#include "model/CIfsTextFile.h"
#include "model/CSettingsFile.h"
#include "model/CTamselDoc.h"
#include "model/FileChoice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QByteArray Utf16Le(const QString& text)
{
    return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
}

QByteArray Utf16Be(const QString& text)
{
    return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
}

QByteArray Gbk(const QString& text)
{
    return CodePage::FromUnicode(CodePage::kAnsi, text);
}

using Row = CIfsTextFile::Coefficients;

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTemporaryWorkingDir> m_pDir;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }

    QStringList ReadAllLines(const QByteArray& bytes, unsigned flags = CStdioFile::modeRead)
    {
        const QString path = Path(u"lines.txt"_s);
        if (!WriteBytes(path, bytes))
            return {u"<unwritable>"_s};
        CStdioFileEx file;
        if (!file.Open(path, flags))
            return {u"<unopenable>"_s};
        QStringList lines;
        QString line;
        while (file.ReadString(line))
            lines << line;
        return lines;
    }

private slots:
    void init()
    {
        // The settings file lives in the current directory.
        m_pDir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_pDir->isValid());
        g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
        Random::Seed(1);
    }

    void cleanup() { m_pDir.reset(); }

    // ---- numbers ----

    void toDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << u"0.5"_s << 0.5 << true;
        QTest::newRow("blanks and trailing text") << u" \t\n-1.25e1xyz"_s << -12.5 << true;
        QTest::newRow("semicolon after the number") << u"0.300000;"_s << 0.3 << true;
        QTest::newRow("comma is no decimal point") << u"1,5"_s << 1.0 << true;
        QTest::newRow("leading point and plus") << u"+.5"_s << 0.5 << true;
        QTest::newRow("exponent without digits") << u"2e"_s << 2.0 << true;
        QTest::newRow("hexadecimal") << u"0x1p4"_s << 16.0 << true;
        QTest::newRow("overflow") << u"1e999"_s << double(HUGE_VAL) << true;
        QTest::newRow("negative overflow") << u"-1e999"_s << -double(HUGE_VAL) << true;
        QTest::newRow("underflow") << u"1e-999"_s << 0.0 << true;
        QTest::newRow("infinity") << u"-Infinity"_s << -double(INFINITY) << true;
        QTest::newRow("empty") << QString() << 0.0 << false;
        QTest::newRow("blanks only") << u"   "_s << 0.0 << false;
        QTest::newRow("letters") << u"abc"_s << 0.0 << false;
        QTest::newRow("lone point") << u".e1"_s << 0.0 << false;
        QTest::newRow("full-width digit") << u"１"_s << 0.0 << false;
        QTest::newRow("ideographic space is no blank") << u"\u30002"_s << 0.0 << false;
        QTest::newRow("digits then CJK") << u"3中"_s << 3.0 << true;
        QTest::newRow("embedded NUL") << u"4"_s + QChar(0) + u"5"_s << 4.0 << true;
    }
    void toDouble()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, ok);
        bool parsed = !ok;
        QCOMPARE(NumberParsing::ToDouble(text, &parsed), value);
        QCOMPARE(parsed, ok);
    }

    void toDoubleReadsNan()
    {
        QVERIFY(std::isnan(NumberParsing::ToDouble(u"nan"_s)));
        QVERIFY(std::isnan(NumberParsing::ToDouble(u" NaN(123)x"_s)));
    }

    void toInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << u"640"_s << 640 << true;
        QTest::newRow("trailing text") << u" 640 px"_s << 640 << true;
        QTest::newRow("signs") << u"-17"_s << -17 << true;
        QTest::newRow("plus") << u"+17"_s << 17 << true;
        QTest::newRow("decimals cut") << u"2.9"_s << 2 << true;
        QTest::newRow("INT_MAX") << u"2147483647"_s << INT_MAX << true;
        QTest::newRow("INT_MAX + 1") << u"2147483648"_s << INT_MAX << true;
        QTest::newRow("INT_MIN") << u"-2147483648"_s << INT_MIN << true;
        QTest::newRow("INT_MIN - 1") << u"-2147483649"_s << INT_MIN << true;
        QTest::newRow("huge") << u"99999999999999999999999999"_s << INT_MAX << true;
        QTest::newRow("sign without digits") << u"- 5"_s << 0 << false;
        QTest::newRow("hexadecimal is 0") << u"0x10"_s << 0 << true;
        QTest::newRow("empty") << QString() << 0 << false;
    }
    void toInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, ok);
        bool parsed = !ok;
        QCOMPARE(NumberParsing::ToInt(text, &parsed), value);
        QCOMPARE(parsed, ok);
    }

    void toFloatSaturates()
    {
        QCOMPARE(NumberParsing::ToFloat(1e39), float(INFINITY));
        QCOMPARE(NumberParsing::ToFloat(-1e300), -float(INFINITY));
        QCOMPARE(NumberParsing::ToFloat(3.4028235e38), FLT_MAX);
        QCOMPARE(NumberParsing::ToFloat(0x1.ffffffp127), float(INFINITY)); // the tie rounds up
        QCOMPARE(NumberParsing::ToFloat(1.2345678), 1.2345678f);
        QVERIFY(std::isnan(NumberParsing::ToFloat(NAN)));
    }

    void formatLikePrintf_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("general");
        QTest::newRow("half") << 0.5 << u"0.500000"_s << u"0.5"_s;
        QTest::newRow("one") << 1.0 << u"1.000000"_s << u"1"_s;
        QTest::newRow("six digits") << double(1.2345678f) << u"1.234568"_s << u"1.23457"_s;
        QTest::newRow("rounds the binary value, below the decimal tie")
            << 0.1234565 << u"0.123456"_s << u"0.123456"_s;
        QTest::newRow("negative zero") << -0.0 << u"-0.000000"_s << u"-0"_s;
        QTest::newRow("tiny") << 4e-7 << u"0.000000"_s << u"4e-07"_s;
        QTest::newRow("large") << 1234567.0 << u"1234567.000000"_s << u"1.23457e+06"_s;
        QTest::newRow("infinite") << double(INFINITY) << u"inf"_s << u"inf"_s;
    }
    void formatLikePrintf()
    {
        QFETCH(double, value);
        QFETCH(QString, fixed);
        QFETCH(QString, general);
        QCOMPARE(NumberFormat::Fixed(value), fixed);
        QCOMPARE(NumberFormat::General(value), general);
    }

    // ---- code pages and CStdioFileEx ----

    void codePageConversions()
    {
        const QString chinese = u"中文é€"_s;
        QCOMPARE(Gbk(chinese), QByteArray("\xD6\xD0\xCE\xC4\xA8\xA6\x80"));
        QCOMPARE(CodePage::ToUnicode(CodePage::kAnsi, Gbk(chinese)), chinese);
        // Characters CP936 lacks, and a lone surrogate, become "#".
        QCOMPARE(Gbk(u"a한😀b"_s + QChar(0xD800)), QByteArray("a##b#"));
        // Invalid and truncated sequences become U+FFFD; nothing is dropped.
        QCOMPARE(CodePage::ToUnicode(CodePage::kAnsi, QByteArray("\xFF"
                                                                 "a\xD6",
                                                                 3)),
                 u"\uFFFDa\uFFFD"_s);
        QCOMPARE(CodePage::ToUnicode(CodePage::kUtf8, QByteArray("a\xC3", 2)), u"a\uFFFD"_s);
        QCOMPARE(CodePage::FromUnicode(CodePage::kUtf8, chinese), chinese.toUtf8());
    }

    void detection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("expected"); // marks, m_bUtf8, code page, binary
        const unsigned read = CStdioFile::modeRead;
        const QByteArray ascii(5000, 'a');
        QTest::newRow("empty") << QByteArray() << read << u"-- utf8 65001"_s;
        QTest::newRow("one byte FF") << QByteArray("\xFF") << read << u"-- utf8 65001"_s;
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE") << read << u"le ansi -1"_s;
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFFxy") << read << u"be ansi -1"_s;
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFx") << read << u"bom ansi 65001"_s;
        QTest::newRow("half a UTF-8 mark") << QByteArray("\xEF\xBB") << read << u"-- utf8 65001"_s;
        QTest::newRow("ASCII") << ascii << read << u"-- utf8 65001"_s;
        QTest::newRow("GBK") << Gbk(u"页面"_s) << read << u"-- ansi -1"_s;
        QTest::newRow("UTF-8 CJK") << u"分形迭代函数系统"_s.toUtf8() << read << u"-- utf8 65001"_s;
        QTest::newRow("UTF-8 after GBK-like pair")
            << QByteArray("\xC3\xA9") << read << u"-- ansi -1"_s;
        QTest::newRow("six UTF-8 matches settle it before a GBK pair")
            << u"分形迭代函数"_s.toUtf8() + Gbk(u"页"_s) << read << u"-- utf8 65001"_s;
        QTest::newRow("five UTF-8 matches do not")
            << u"分形迭代函"_s.toUtf8() + Gbk(u"页"_s) << read << u"-- ansi -1"_s;
        QTest::newRow("GBK beyond the scan") << ascii + Gbk(u"页"_s) << read << u"-- utf8 65001"_s;
        QTest::newRow("explicit text mode skips detection")
            << QByteArray("\xFF\xFE") << unsigned(CStdioFile::typeText) << u"-- utf8 65001"_s;
    }
    void detection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(unsigned, flags);
        QFETCH(QString, expected);
        QVERIFY(WriteBytes(Path(u"d.txt"_s), bytes));
        CStdioFileEx file;
        QVERIFY(file.Open(Path(u"d.txt"_s), flags));
        const QString mark = file.m_bUtf16Le   ? u"le"_s
                             : file.m_bUtf16Be ? u"be"_s
                             : file.m_bUtf8Bom ? u"bom"_s
                                               : u"--"_s;
        const QString state =
            u"%1 %2 %3"_s.arg(mark, file.m_bUtf8 ? u"utf8"_s : u"ansi"_s).arg(file.m_nCodePage);
        QCOMPARE(state, expected);
    }

    void readString_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("LF, last line open") << QByteArray("a\nb") << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("lone CR inside") << QByteArray("a\rb\n") << QStringList{u"a\rb"_s};
        QTest::newRow("final lone CR") << QByteArray("a\r") << QStringList{u"a"_s};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty lines") << QByteArray("\n\n") << QStringList{QString(), QString()};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("UTF-8 mark")
            << u"\uFEFF分形\r\n1"_s.toUtf8() << QStringList{u"分形"_s, u"1"_s};
        QTest::newRow("GBK") << Gbk(u"页面\r\n二"_s) << QStringList{u"页面"_s, u"二"_s};
        QTest::newRow("invalid UTF-8") << QByteArray("\x80x\n") << QStringList{u"\uFFFDx"_s};
        QTest::newRow("UTF-16 LE")
            << Utf16Le(u"a\r\nb\nc\rd\r"_s) << QStringList{u"a"_s, u"b"_s, u"c\rd"_s};
        QTest::newRow("UTF-16 LE CR CR LF") << Utf16Le(u"a\r\r\n"_s) << QStringList{u"a\r"_s};
        QTest::newRow("UTF-16 LE odd byte") << Utf16Le(u"ab"_s) + 'x' << QStringList{u"ab"_s};
        QTest::newRow("UTF-16 LE mark only") << Utf16Le(QString()) << QStringList{};
        QTest::newRow("UTF-16 BE") << Utf16Be(u"a\r\nb\n\rc\rd\ne"_s)
                                   << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
        QTest::newRow("UTF-16 BE CR CR")
            << Utf16Be(u"a\r\rb"_s) << QStringList{u"a"_s, QString(), u"b"_s};
        QTest::newRow("UTF-16 BE odd byte") << Utf16Be(u"分"_s) + 'x' << QStringList{u"分"_s};
        QTest::newRow("UTF-16 BE lone surrogate")
            << Utf16Be(u"a"_s) + QByteArray("\xD8\x00", 2) << QStringList{u"a"_s + QChar(0xD800)};
    }
    void readString()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(ReadAllLines(bytes), lines);
    }

    void longLinesArriveInPieces()
    {
        // Byte text: 4095 bytes per piece, counted after CR LF became LF.
        QStringList lines = ReadAllLines(QByteArray(5000, 'x') + "\r\n");
        QCOMPARE(lines, (QStringList{QString(4095, u'x'), QString(905, u'x')}));
        lines = ReadAllLines(QByteArray(4095, 'x') + "\r\ny");
        QCOMPARE(lines, (QStringList{QString(4095, u'x'), QString(), u"y"_s}));
        // UTF-16 big-endian: 4096 units per piece; little-endian: no limit.
        QCOMPARE(ReadAllLines(Utf16Be(QString(5000, u'x'))),
                 (QStringList{QString(4096, u'x'), QString(904, u'x')}));
        QCOMPARE(ReadAllLines(Utf16Le(QString(100000, u'x'))), QStringList{QString(100000, u'x')});
    }

    // Bytes already in memory read as the file holding them.
    void readStringInMemory_data() { readString_data(); }
    void readStringInMemory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        CStdioFileEx file;
        file.OpenBytes(bytes, CStdioFile::modeRead);
        QStringList read;
        QString line;
        while (file.ReadString(line))
            read << line;
        QCOMPARE(read, lines);
    }

    void writeStringWritesExactBytes()
    {
        const QString path = Path(u"w.txt"_s);
        CStdioFileEx file;
        QVERIFY(file.Open(path, CStdioFile::modeCreate | CStdioFile::modeReadWrite));
        QCOMPARE(file.m_nCodePage, CodePage::kUtf8);
        file.WriteString(u"a\r\n"_s);
        file.WriteString(QString());
        file.WriteString(u"分\n"_s);
        QVERIFY(file.Close());
        QCOMPARE(ReadBytes(path), QByteArray("a\r\n") + u"分\n"_s.toUtf8());
    }

    void unfinishedWriteKeepsTheOldFile()
    {
        const QString path = Path(u"keep.txt"_s);
        QVERIFY(WriteBytes(path, "old"));
        {
            CStdioFileEx file;
            QVERIFY(file.Open(path, CStdioFile::modeCreate | CStdioFile::modeReadWrite));
            file.WriteString(u"new"_s);
        } // destroyed without Close(): nothing is committed
        QCOMPARE(ReadBytes(path), QByteArray("old"));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{u"keep.txt"_s});
    }

    void failedWritesKeepTheOldFile_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        // 100 bytes stay in the save file's buffer: only the flush before the rename fails.
        QTest::newRow("only the final flush fails") << 10 << 100;
        QTest::newRow("cut off in the middle") << 1000 << 100000;
        QTest::newRow("nothing fits") << 0 << 100000;
    }
    void failedWritesKeepTheOldFile()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        const QString path = Path(u"keep.bin"_s);
        const QByteArray old(5000, 'o');
        QVERIFY(WriteBytes(path, old));
        QString error;
        {
            CFileSizeLimit full{rlim_t(limit)};
            QVERIFY(full.isValid());
            QVERIFY(!CAtomicFile::WriteWhole(path, QByteArray(size, 'n'), error));
        }
        QCOMPARE(error, u"无法写入文件 %1：文件超过了系统允许的大小。"_s.arg(path));
        QCOMPARE(ReadBytes(path), old);
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{u"keep.bin"_s});
        // Without the limit the same write succeeds.
        QVERIFY2(CAtomicFile::WriteWhole(path, QByteArray(size, 'n'), error), qPrintable(error));
        QCOMPARE(ReadBytes(path), QByteArray(size, 'n'));
    }

    void failedCreationNamesTheCause()
    {
        CAtomicFile file(Path(u"missing/new.txt"_s));
        QVERIFY(!file.Open());
        QCOMPARE(file.ErrorString(),
                 u"无法写入文件 %1：文件或文件夹不存在。"_s.arg(Path(u"missing/new.txt"_s)));
        QVERIFY(!file.Write("x"));
        QVERIFY(!file.Commit());
    }

    void openFailuresAreReported()
    {
        CStdioFileEx file;
        QVERIFY(!file.Open(Path(u"missing.txt"_s), CStdioFile::modeRead));
        QVERIFY(file.ErrorString().contains(u"missing.txt"_s));
        QVERIFY(!file.Open(Path(u"missing/new.txt"_s),
                           CStdioFile::modeCreate | CStdioFile::modeReadWrite));
        QVERIFY(!file.ErrorString().isEmpty());
        QVERIFY(!file.Open(m_pDir->path(), CStdioFile::modeRead)); // a folder
    }

    // ---- IFS text files ----

    void exportWritesHeadFirstInFixedNotation()
    {
        CScriptedDocumentHost ui;
        CTamselDoc doc(ui);
        doc.AddPageWith(kUnit);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        doc.AddPageWith({-0.25, 1e-7, 123.4567891, -4e-7, 2, -3.2});
        // Probabilities and the switch leave the six numbers alone.
        doc.GetPageHead()->SetProbability(0.25);
        doc.SetUsesProbabilities(true);
        ui.fileNames.push_back(Path(u"out"_s));
        doc.OnSaveIfs();
        QCOMPARE(ui.fileFilters, QStringList{u"文件类型(*.txt)|*.txt||"_s});
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(ReadBytes(Path(u"out.txt"_s)),
                 QByteArray("-0.250000,0.000000,123.456789,-0.000000,2.000000,-3.200000;\r\n"
                            "0.500000,0.000000,0.000000,0.500000,0.000000,0.000000;\r\n"
                            "1.000000,0.000000,0.000000,1.000000,0.000000,0.000000;\r\n"));
    }

    void exportThenImportReversesTheOrder()
    {
        CScriptedDocumentHost ui;
        CTamselDoc source(ui);
        for (int i = 0; i < 3; ++i)
            source.OnAddPage(); // pages 3, 2, 1 from the head
        const QList<Row> written = PagesFromHead(source);
        ui.fileNames = {Path(u"pages.txt"_s), Path(u"pages.txt"_s)};
        source.OnSaveIfs();

        CTamselDoc target(ui);
        const int nextId = g_nPageCounter + 1;
        target.OnImportIfs();
        const QList<Row> read = PagesFromHead(target);
        QCOMPARE(read.size(), 3);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 6; ++k) // six decimals survive
                QVERIFY(std::abs(read[i][k] - written[2 - i][k]) <= 0.5e-6);
        QCOMPARE(target.GetPageHead()->m_nId, nextId + 2); // new numbers, the last line is head
        QVERIFY(!target.GetCurPage());
        QVERIFY(target.IsModified());
    }

    void valuesBelowHalfAMillionthComeBackAsZero()
    {
        const QString path = Path(u"tiny.txt"_s);
        QString error;
        QVERIFY(CIfsTextFile::Save(path, {{4.9e-7, -4.9e-7, 5.1e-7, 0.1234565, 1, 1}}, error));
        CTamselDoc doc;
        QVERIFY(doc.ImportIfs(path, error));
        QCOMPARE(PagesFromHead(doc), (QList<Row>{{0, 0, 0.000001, 0.123456, 1, 1}}));
    }

    void everyEncodingImportsTheSamePages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text =
            u"0.5,0,0,0.5,0,0;\r\n0.5,0,0,0.5,0.5,0;\r\n0.5,0,0,0.5,0.25,0.5;\r\n"_s;
        QTest::newRow("ASCII") << text.toLatin1();
        QTest::newRow("LF only") << QString(text).remove(u'\r').toLatin1();
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + text.toLatin1();
        QTest::newRow("UTF-16 LE") << Utf16Le(text);
        QTest::newRow("UTF-16 BE") << Utf16Be(text);
        QTest::newRow("GBK with a comment field") << Gbk(QString(text).replace(u";"_s, u";页"_s));
    }
    void everyEncodingImportsTheSamePages()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(WriteBytes(Path(u"in.txt"_s), bytes));
        CTamselDoc doc;
        QString error;
        QVERIFY(doc.ImportIfs(Path(u"in.txt"_s), error));
        QCOMPARE(PagesFromHead(doc), (QList<Row>{{0.5, 0, 0, 0.5, 0.25, 0.5},
                                                 {0.5, 0, 0, 0.5, 0.5, 0},
                                                 {0.5, 0, 0, 0.5, 0, 0}}));
    }

    void importRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Row>>("rows"); // from the head
        QTest::addColumn<float>("zoom");
        QTest::newRow("one line, no semicolon, LF")
            << QByteArray("0.5,0,0,0.5,0,0\n") << QList<Row>{{0.5, 0, 0, 0.5, 0, 0}} << 1.0f;
        QTest::newRow("largest magnitude negative")
            << QByteArray("0.5,0,0,0.5,0,-3.2;\r\n") << QList<Row>{{0.5, 0, 0, 0.5, 0, -3.2}}
            << 3.2f;
        QTest::newRow("all within -1..1")
            << QByteArray("-1,1,0.5,-0.5,0,0;\r\n") << QList<Row>{{-1, 1, 0.5, -0.5, 0, 0}} << 1.0f;
        QTest::newRow("short second line ends the import but counts")
            << QByteArray("0.5,0,0,0.5,0,0;\r\n1,2,3,-5;\r\n0.5,0,0,0.5,1,1;\r\n")
            << QList<Row>{{0.5, 0, 0, 0.5, 0, 0}} << 5.0f;
        QTest::newRow("five fields keep the earlier sixth")
            << QByteArray("0,0,0,0,0,7;\r\n1,2,3,4,5\r\n")
            << QList<Row>{{1, 2, 3, 4, 5, 7}, {0, 0, 0, 0, 0, 7}} << 7.0f;
        QTest::newRow("five fields first")
            << QByteArray("1,2,3,4,5\r\n") << QList<Row>{{1, 2, 3, 4, 5, 0}} << 5.0f;
        QTest::newRow("seventh field counts for the zoom")
            << QByteArray("0.5,0,0,0.5,0,0;,9\r\n") << QList<Row>{{0.5, 0, 0, 0.5, 0, 0}} << 9.0f;
        QTest::newRow("eighth field does not")
            << QByteArray("0.5,0,0,0.5,0,0,1,90\r\n") << QList<Row>{{0.5, 0, 0, 0.5, 0, 0}} << 1.0f;
        QTest::newRow("malformed numbers are 0")
            << QByteArray("x,  2y,,0x10,+.5e1,abc\r\n") << QList<Row>{{0, 2, 0, 16, 5, 0}} << 16.0f;
        QTest::newRow("empty file") << QByteArray() << QList<Row>{} << 1.0f;
        QTest::newRow("blank first line")
            << QByteArray("\r\n0.5,0,0,0.5,0,0\r\n") << QList<Row>{} << 1.0f;
        // The zoom stays finite: beyond the float range it is the largest float.
        QTest::newRow("overflowing number")
            << QByteArray("1e999,0,0,0,0,0\r\n") << QList<Row>{{double(HUGE_VAL), 0, 0, 0, 0, 0}}
            << FLT_MAX;
        QTest::newRow("just beyond float range")
            << QByteArray("0.5,0,0,0.5,1e39,0\r\n") << QList<Row>{{0.5, 0, 0, 0.5, 1e39, 0}}
            << FLT_MAX;
        QTest::newRow("negative beyond float range")
            << QByteArray("0,0,0,0,0,-1e300\r\n") << QList<Row>{{0, 0, 0, 0, 0, -1e300}} << FLT_MAX;
        QTest::newRow("both infinities")
            << QByteArray("inf,-inf,0,0,0\r\n")
            << QList<Row>{{double(INFINITY), -double(INFINITY), 0, 0, 0, 0}} << FLT_MAX;
        QTest::newRow("largest float itself")
            << QByteArray("0,0,0,0,0,3.4028234663852886e38\r\n")
            << QList<Row>{{0, 0, 0, 0, 0, 3.4028234663852886e38}} << FLT_MAX;
    }
    void importRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Row>, rows);
        QFETCH(float, zoom);
        QVERIFY(WriteBytes(Path(u"in.txt"_s), bytes));
        g_fCanvasZoom = 0.25f;
        CTamselDoc doc;
        QSignalSpy updates(&doc, &CTamselDoc::viewsUpdateRequested);
        QString error;
        QVERIFY(doc.ImportIfs(Path(u"in.txt"_s), error));
        QCOMPARE(PagesFromHead(doc), rows);
        QCOMPARE(g_fCanvasZoom, zoom);
        QCOMPARE(doc.m_bBackgroundDirty, 1);
        // The views hear of the import once, when every page is in.
        QCOMPARE(updates.size(), 1);
    }

    void importRulesInMemory_data() { importRules_data(); }
    void importRulesInMemory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<Row>, rows);
        QFETCH(float, zoom);
        CIfsTextFile file;
        file.LoadBytes(bytes);
        // The rows in file order: the import links each in at the head.
        std::reverse(rows.begin(), rows.end());
        QCOMPARE(file.m_rows, rows);
        QCOMPARE(file.FittedZoom(), zoom);
    }

    // The seventh number of a line is its page's probability where it is a number that may be
    // one; the switch stays as it was.
    void seventhNumberIsTheProbability_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<double>>("probabilities"); // from the head
        QTest::newRow("six numbers: the default")
            << QByteArray("0.5,0,0,0.5,0,0;\r\n") << QList<double>{1};
        QTest::newRow("five numbers: the default")
            << QByteArray("1,2,3,4,5\r\n") << QList<double>{1};
        QTest::newRow("seventh number")
            << QByteArray("0.5,0,0,0.5,0,0,0.25;\r\n") << QList<double>{0.25};
        QTest::newRow("after the semicolon")
            << QByteArray("0.5,0,0,0.5,0,0;,0.75\r\n") << QList<double>{0.75};
        QTest::newRow("zero") << QByteArray("0.5,0,0,0.5,0,0,0;\r\n") << QList<double>{0};
        QTest::newRow("not carried to the next line")
            << QByteArray("0.5,0,0,0.5,0,0,0.25;\r\n0.5,0,0,0.5,1,0;\r\n")
            << QList<double>{1, 0.25};
        QTest::newRow("negative, not finite, empty or no number: the default")
            << QByteArray("0,0,0,0,0,0,-0.5\n0,0,0,0,0,0,nan\n0,0,0,0,0,0,inf\n0,0,0,0,0,0,\n"
                          "0,0,0,0,0,0,x\n")
            << QList<double>{1, 1, 1, 1, 1};
    }
    void seventhNumberIsTheProbability()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<double>, probabilities);
        QVERIFY(WriteBytes(Path(u"in.txt"_s), bytes));
        CTamselDoc doc;
        QString error;
        QVERIFY(doc.ImportIfs(Path(u"in.txt"_s), error));
        QCOMPARE(ProbabilitiesFromHead(doc), probabilities);
        QVERIFY(!doc.UsesProbabilities());
    }

    // A copied page carries its probability where it tells something, and the paste gives it
    // back, leaving the switch of the document pasted into as it was.
    void copyCarriesTheProbability_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("probability");
        QTest::addColumn<QString>("line");
        QTest::newRow("off, the default: as before") << false << 1.0 << u"0.5,0,0,0.1,0.3,0;"_s;
        QTest::newRow("off, another") << false << 0.1 << u"0.5,0,0,0.1,0.3,0,0.1;"_s;
        QTest::newRow("on, the default") << true << 1.0 << u"0.5,0,0,0.1,0.3,0,1;"_s;
        QTest::newRow("on, every digit")
            << true << 1 / 3.0 << u"0.5,0,0,0.1,0.3,0,0.3333333333333333;"_s;
    }
    void copyCarriesTheProbability()
    {
        QFETCH(bool, on);
        QFETCH(double, probability);
        QFETCH(QString, line);
        CScriptedDocumentHost ui;
        CTamselDoc doc(ui);
        CCopyPage* page = doc.AddPageWith({0.5, 0, 0, 0.1, 0.3, 0});
        page->SetProbability(probability);
        doc.SelectPage(page);
        doc.SetUsesProbabilities(on);
        doc.OnEditCopy();
        QCOMPARE(ui.clipboard, line);
        CTamselDoc other(ui);
        other.OnEditPaste();
        QCOMPARE(ProbabilitiesFromHead(other), QList<double>{probability});
        QVERIFY(!other.UsesProbabilities());
    }

    void nanNeitherImportsAsZeroNorZooms()
    {
        QVERIFY(WriteBytes(Path(u"nan.txt"_s), "nan,0.5,0,0.5,0,0\r\n"));
        CTamselDoc doc;
        QString error;
        QVERIFY(doc.ImportIfs(Path(u"nan.txt"_s), error));
        QVERIFY(std::isnan(doc.GetPageHead()->m_a));
        QCOMPARE(g_fCanvasZoom, 1.0f);
    }

    void commandsNeedTheirPreconditions()
    {
        CScriptedDocumentHost ui;
        ui.fileNames.push_back(Path(u"never.txt"_s));
        CTamselDoc empty(ui);
        empty.OnSaveIfs(); // no pages: no dialog
        CTamselDoc full(ui);
        full.OnAddPage();
        full.OnImportIfs(); // has pages: no dialog
        QVERIFY(ui.fileFilters.isEmpty());
        QVERIFY(ui.messages.isEmpty());
        QVERIFY(!QFile::exists(Path(u"never.txt"_s)));
    }

    void cancelledDialogsChangeNothing()
    {
        CScriptedDocumentHost ui; // no scripted name: cancel
        CTamselDoc doc(ui);
        g_fCanvasZoom = 0.5f;
        doc.OnImportIfs();
        // Every kind it reads first; then the text files, IFS libraries and pictures apart.
        QCOMPARE(ui.fileFilters.size(), 1);
        QVERIFY(ui.fileFilters[0].section(u'|', 0, 0).contains(u"*.ifs"_s));
        QCOMPARE(ui.fileFilters[0].section(u'|', 2, 3), u"文件类型(*.txt)|*.txt"_s);
        QVERIFY(!doc.GetPageHead());
        QCOMPARE(g_fCanvasZoom, 0.5f);
        QCOMPARE(doc.m_bBackgroundDirty, 0);
        doc.OnAddPage();
        doc.OnSaveIfs();
        QCOMPARE(ui.fileFilters.size(), 2);
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{});
    }

    void txtExtensionRule_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << u"pages"_s << u"pages.txt"_s;
        QTest::newRow("already .txt") << u"pages.txt"_s << u"pages.txt"_s;
        QTest::newRow("upper case") << u"x.TXT"_s << u"x.TXT.txt"_s;
        QTest::newRow("other extension") << u"pic.bmp"_s << u"pic.bmp.txt"_s;
    }
    void txtExtensionRule()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(FileChoice::WithExtension(chosen, u".txt"_s), written);
        CScriptedDocumentHost ui;
        ui.fileNames.push_back(Path(chosen));
        CTamselDoc doc(ui);
        doc.OnAddPage();
        doc.OnSaveIfs();
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{written});
    }

    void importOfAnUnreadableFileIsReported()
    {
        // "data" exists, but the ".txt" rule makes it "data.txt", which does not.
        QVERIFY(WriteBytes(Path(u"data"_s), "0.5,0,0,0.5,0,0\r\n0.5,0,0,0.5,1,1\r\n"));
        CScriptedDocumentHost ui;
        ui.fileNames.push_back(Path(u"data"_s));
        g_fCanvasZoom = 0.5f;
        CTamselDoc doc(ui);
        doc.OnImportIfs();
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages[0],
                 u"无法打开文件 %1：文件或文件夹不存在。"_s.arg(Path(u"data.txt"_s)));
        QVERIFY(!doc.GetPageHead());
        QCOMPARE(g_fCanvasZoom, 0.5f);
        QCOMPARE(doc.m_bBackgroundDirty, 0);
        QVERIFY(!doc.IsModified());
    }

    void failedExportIsReported()
    {
        CScriptedDocumentHost ui;
        ui.fileNames.push_back(Path(u"no/such/folder/pages.txt"_s));
        CTamselDoc doc(ui);
        doc.OnAddPage();
        doc.OnSaveIfs();
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(ui.messages[0].contains(u"pages.txt"_s));
    }

    void importLineParser_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("page");
        QTest::newRow("six") << u"1,2,3,4,5,6;"_s << true;
        QTest::newRow("five") << u"1,2,3,4,5"_s << true;
        QTest::newRow("four") << u"1,2,3,4"_s << false;
        QTest::newRow("four empty") << u",,,"_s << false;
        QTest::newRow("five empty") << u",,,,"_s << true;
        QTest::newRow("empty") << QString() << false;
    }
    void importLineParser()
    {
        QFETCH(QString, line);
        QFETCH(bool, page);
        CIfsTextFile file;
        QCOMPARE(file.ReadLine(line), page);
        QCOMPARE(file.m_rows.size(), page ? 1 : 0);
    }

    // ---- the settings file ----

    void defaultsAreWrittenByteForByte()
    {
        CTamselDoc doc; // no settings file: the defaults
        QCOMPARE(doc.Settings().m_clrPaper, RGB(255, 228, 225));
        QCOMPARE(doc.Settings().m_clrPen, RGB(66, 250, 88));
        QVERIFY(doc.WriteSettings());
        QCOMPARE(ReadBytes(u"conf.ini"_s), kDefaultConfIni);
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("changed"); // lines that differ from the defaults
        QTest::newRow("width only") << QByteArray("Kuan:800") << QStringList{u"Kuan:800"_s};
        QTest::newRow("colour low eight bits")
            << QByteArray("HuaBi:300,-1,0\r\n") << QStringList{u"HuaBi:44,255,0"_s};
        QTest::newRow("other case and blank ignored")
            << QByteArray("kuan:800\nKuan :800\n Kuan:800\n") << QStringList{};
        QTest::newRow("trailing text") << QByteArray("Kuan: 640 px") << QStringList{u"Kuan:640"_s};
        QTest::newRow("second colon ends the value")
            << QByteArray("Gao:7:8\nShang::9") << QStringList{u"Gao:7"_s, u"Shang:0"_s};
        QTest::newRow("saturated ints")
            << QByteArray("Zuo:99999999999\nYou:-99999999999\nXia:2147483648")
            << QStringList{u"Xia:2147483647"_s, u"Zuo:2147483647"_s, u"You:-2147483648"_s};
        QTest::newRow("colour without colon is black")
            << QByteArray("ZhiSe") << QStringList{u"ZhiSe:0,0,0"_s};
        QTest::newRow("colour parts missing and extra")
            << QByteArray("ZhiSe:1,2\nDiSe:1,2,3,4")
            << QStringList{u"DiSe:1,2,3"_s, u"ZhiSe:1,2,0"_s};
        QTest::newRow("huge colour component")
            << QByteArray("DiSe:99999999999,256,x") << QStringList{u"DiSe:255,0,0"_s};
        QTest::newRow("floats") << QByteArray("MiDu:0.25\nFangSuo:2.5e0\nTuPianFangSuo:abc")
                                << QStringList{u"FangSuo:2.5"_s, u"MiDu:0.25"_s,
                                               u"TuPianFangSuo:0"_s};
        // Not finite: the default 1 (the file's defaults are 1 as well, so other values first).
        QTest::newRow("float out of range")
            << QByteArray("FangSuo:2\nFangSuo:1e999\nMiDu:2\nMiDu:-1e39") << QStringList{};
        QTest::newRow("nan") << QByteArray("TuPianFangSuo:2\nTuPianFangSuo:nan") << QStringList{};
        QTest::newRow("infinity") << QByteArray("MiDu:2\nMiDu:-Infinity") << QStringList{};
        QTest::newRow("largest float")
            << QByteArray("FangSuo:3.4028234e38") << QStringList{u"FangSuo:3.40282e+38"_s};
        QTest::newRow("a later key wins")
            << QByteArray("Kuan:1\r\nKuan:2\r\n") << QStringList{u"Kuan:2"_s};
        QTest::newRow("foreign lines and any order")
            << QByteArray("[Tamsel]\r\nYou:3\r\n# note\r\n\r\nDiSe:1,1,1\r\n")
            << QStringList{u"DiSe:1,1,1"_s, u"You:3"_s};
        QTest::newRow("UTF-16 LE")
            << Utf16Le(u"Gao:900\r\nXia:5\r\n"_s) << QStringList{u"Gao:900"_s, u"Xia:5"_s};
        QTest::newRow("UTF-16 BE") << Utf16Be(u"Gao:900\r\n"_s) << QStringList{u"Gao:900"_s};
        QTest::newRow("UTF-8 mark")
            << QByteArray("\xEF\xBB\xBFZuo:1\r\n") << QStringList{u"Zuo:1"_s};
        QTest::newRow("binary") << QByteArray("\x00\xFF\xD6:\x80\r\x0E", 7) << QStringList{};
    }
    void reader()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, changed);
        QVERIFY(WriteBytes(u"conf.ini"_s, file));
        CTamselDoc doc;
        QVERIFY(doc.WriteSettings());
        QCOMPARE(ReadBytes(u"conf.ini"_s), ConfIniWith(changed));
    }

    void readValuesReachTheDocumentAndTheGlobals()
    {
        QVERIFY(WriteBytes(u"conf.ini"_s, "ZhiSe:1,2,3\nDiSe:4,5,6\nHuaBi:7,8,9\nKuan:10\nGao:11\n"
                                          "Shang:12\nXia:13\nZuo:14\nYou:15\nFangSuo:1.2345678\n"
                                          "MiDu:0.25\nTuPianFangSuo:3\n"));
        g_fPointDensity = 7.0f; // the construction resets it before reading
        CTamselDoc doc;
        QCOMPARE(doc.Settings().m_clrPaper, RGB(1, 2, 3));
        QCOMPARE(doc.Settings().m_clrBackground, RGB(4, 5, 6));
        QCOMPARE(doc.Settings().m_clrPen, RGB(7, 8, 9));
        QCOMPARE((QList<int>{doc.Settings().m_nExportWidth, doc.Settings().m_nExportHeight,
                             doc.Settings().m_nMarginTop, doc.Settings().m_nMarginBottom,
                             doc.Settings().m_nMarginLeft, doc.Settings().m_nMarginRight}),
                 (QList<int>{10, 11, 12, 13, 14, 15}));
        QCOMPARE(g_fCanvasZoom, 1.2345678f);
        QCOMPARE(g_fPointDensity, 0.25f);
        QCOMPARE(g_fImageZoom, 3.0f);
        QVERIFY(doc.WriteSettings());
        QVERIFY(ReadBytes(u"conf.ini"_s).contains("\r\nFangSuo:1.23457\r\nMiDu:0.25\r\n"));
        CTamselDoc again;
        QCOMPARE(g_fCanvasZoom, 1.23457f);
    }

    void settingsInMemory()
    {
        CSettingsRecord record;
        CSettingsFile(record).ReadBytes(
            Utf16Be(u"Kuan:0\r\nGao:-1\r\nXia:100\r\nHuaBi:300,-1,0\r\nMiDu:0.25\r\n"
                    u"FangSuo:2\r\nFangSuo:inf\r\n"_s));
        QCOMPARE(record.m_nExportWidth, 0);
        QCOMPARE(record.m_nExportHeight, -1);
        QCOMPARE(record.m_nMarginBottom, 100);
        QCOMPARE(record.m_clrPen, RGB(44, 255, 0));
        QCOMPARE(record.m_nMarginTop, CSettingsRecord::kDefaultMargin);
        QCOMPARE(g_fPointDensity, 0.25f);
        QCOMPARE(g_fCanvasZoom, kDefaultSharedSetting);
    }

    void missingFileKeepsTheDefaults()
    {
        g_fCanvasZoom = 2.0f;
        g_fPointDensity = 3.0f;
        CTamselDoc doc;
        QCOMPARE(doc.Settings().m_nExportWidth, 600);
        QCOMPARE(doc.Settings().m_nMarginRight, 50);
        QCOMPARE(doc.Settings().m_clrBackground, RGB(255, 228, 225));
        QCOMPARE(g_fCanvasZoom, 2.0f); // untouched
        QCOMPARE(g_fPointDensity, 1.0f);
    }

    void settingsWriteOnAFullDiskKeepsTheOldFile()
    {
        const QByteArray old = "Kuan:800\r\n";
        QVERIFY(WriteBytes(u"conf.ini"_s, old));
        CScriptedDocumentHost ui;
        CTamselDoc doc(ui);
        doc.Settings().m_nExportHeight = 900;
        {
            CFileSizeLimit full(old.size());
            QVERIFY(full.isValid());
            QVERIFY(!doc.WriteSettings());
        }
        QCOMPARE(ui.messages,
                 QStringList{u"无法写入文件 ./conf.ini：文件超过了系统允许的大小。"_s});
        QCOMPARE(ReadBytes(u"conf.ini"_s), old);
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{u"conf.ini"_s});
    }

    void ifsExportOnAFullDiskKeepsTheOldFile()
    {
        const QString path = Path(u"pages.txt"_s);
        QVERIFY(WriteBytes(path, "old"));
        CScriptedDocumentHost ui;
        ui.fileNames.push_back(path);
        CTamselDoc doc(ui);
        doc.OnAddPage();
        {
            CFileSizeLimit full(20);
            QVERIFY(full.isValid());
            doc.OnSaveIfs();
        }
        QCOMPARE(ui.messages,
                 QStringList{u"无法写入文件 %1：文件超过了系统允许的大小。"_s.arg(path)});
        QCOMPARE(ReadBytes(path), QByteArray("old"));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{u"pages.txt"_s});
    }

    // Every reader: a device or a FIFO is refused before it is opened (a FIFO would block), a
    // file beyond the size limit before it is read.
    void refusedInput_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        const QString notRegular = u"这不是一个普通文件。"_s;
        const QString tooLarge = u"文件大于 64 MB，超过了可以读取的上限。"_s;
        for (const QString& reader : {u"导入IFS"_s, u"conf.ini"_s, u"document"_s}) {
            const QByteArray name = reader.toUtf8();
            QTest::addRow("%s, /dev/zero", name.constData()) << reader << u"zero"_s << notRegular;
            QTest::addRow("%s, FIFO", name.constData()) << reader << u"fifo"_s << notRegular;
            QTest::addRow("%s, 64 MB + 1", name.constData()) << reader << u"large"_s << tooLarge;
        }
        // A folder cannot be opened (conf.ini as a folder: the settings tests of test_document).
        QTest::newRow("导入IFS, folder") << u"导入IFS"_s << u"folder"_s << u"这是一个文件夹。"_s;
        QTest::newRow("document, folder") << u"document"_s << u"folder"_s << u"这是一个文件夹。"_s;
    }
    void refusedInput()
    {
        QFETCH(QString, reader);
        QFETCH(QString, source);
        QFETCH(QString, reason);
        const QString name = reader == u"conf.ini"   ? u"conf.ini"_s
                             : reader == u"document" ? u"pages.ifst"_s
                                                     : u"pages.txt"_s;
        const QString path = Path(name);
        if (source == u"zero")
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        else if (source == u"fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (source == u"folder")
            QVERIFY(QDir().mkdir(path));
        else if (QFile file(path); file.open(QIODevice::WriteOnly))
            QVERIFY(file.resize(FileReading::kMaxFileSize + 1)); // sparse: no disk used
        CScriptedDocumentHost ui;
        g_fCanvasZoom = 0.5f;
        if (reader == u"conf.ini") {
            CTamselDoc doc(ui);
            QCOMPARE(ui.messages,
                     QStringList{u"无法打开文件 ./conf.ini：%1本文档使用默认设置。"_s.arg(reason)});
            QCOMPARE(doc.Settings().m_nExportWidth, 600);
        } else if (reader == u"document") {
            CTamselDoc doc(ui);
            QVERIFY(!doc.OnOpenDocument(path));
            QCOMPARE(ui.messages, QStringList{u"无法打开文档“%1”：%2"_s.arg(path, reason)});
        } else {
            CTamselDoc doc(ui);
            ui.fileNames.push_back(path);
            doc.OnImportIfs();
            QCOMPARE(ui.messages, QStringList{u"无法打开文件 %1：%2"_s.arg(path, reason)});
            QVERIFY(!doc.GetPageHead());
        }
        QCOMPARE(g_fCanvasZoom, 0.5f);
    }

    // A reader that needs only the start of a file reads only that, whatever the file's size:
    // the size limit applies to what is wanted of it.
    void readStartStopsWhereAsked_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<qint64>("wanted");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("bytesRead");
        const qint64 limit = FileReading::kMaxFileSize;
        QTest::newRow("the start of a small file") << 1000LL << 10LL << true << 10LL;
        QTest::newRow("beyond a small file's end") << 1000LL << 5000LL << true << 1000LL;
        QTest::newRow("the start of a file beyond the limit")
            << limit + 10 << 100LL << true << 100LL;
        QTest::newRow("the limit of a file beyond it") << limit + 10 << limit << true << limit;
        QTest::newRow("more than the limit of a file beyond it")
            << limit + 10 << limit + 1 << false << 0LL;
    }
    void readStartStopsWhereAsked()
    {
        QFETCH(qint64, fileSize);
        QFETCH(qint64, wanted);
        QFETCH(bool, read);
        QFETCH(qint64, bytesRead);
        const QByteArray start = "0123456789";
        {
            QFile file(Path(u"file.bin"_s));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(start) == start.size());
            QVERIFY(file.resize(fileSize)); // sparse: no disk used
        }
        QByteArray bytes;
        QString error;
        qint64 largestSeen = -1;
        const FileReading::Result result = FileReading::ReadStart(
            Path(u"file.bin"_s),
            [&](QByteArrayView so) {
                largestSeen = std::max<qint64>(largestSeen, so.size());
                return wanted;
            },
            bytes, error);
        QCOMPARE(result == FileReading::Result::Read, read);
        QCOMPARE(bytes.size(), bytesRead);
        if (!read) {
            QCOMPARE(error, u"文件大于 64 MB，超过了可以读取的上限。"_s);
            return;
        }
        QVERIFY(error.isEmpty());
        QCOMPARE(bytes.left(start.size()), start.left(qsizetype(bytesRead)));
        // Asked again after every piece, last with everything that was read.
        QCOMPARE(largestSeen, bytesRead);
    }

    void failedSettingsWriteIsReported()
    {
        QVERIFY(QDir().mkdir(u"conf.ini"_s)); // a folder where the file should be
        CScriptedDocumentHost ui;
        CTamselDoc doc(ui);
        // Reading it at the start already said that it cannot be read; the write says so again.
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(!doc.WriteSettings());
        QCOMPARE(ui.messages.size(), 2);
        QVERIFY(ui.messages[1].contains(u"conf.ini"_s));
        QVERIFY(QFileInfo(u"conf.ini"_s).isDir());
    }
};

TAMSEL_TEST_MAIN(TestFiles)
#include "test_files.moc"
