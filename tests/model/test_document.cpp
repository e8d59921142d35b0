#include "CScriptedDocumentHost.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "FileNodes.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "base/CommandIds.h"
#include "base/Random.h"
#include "export/CImageExport.h"
#include "model/CCopyPage.h"
#include "model/CDocumentFile.h"
#include "model/CIfsPicture.h"
#include "model/CSettingsRecord.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using Coefficients = CDocumentFile::Coefficients;

// Root reads every file whatever its mode: while this lives the process acts as the ordinary
// user "nobody" for file access (when it runs as root), so that a mode of 000 keeps it out.
class CAsOrdinaryUser
{
public:
    CAsOrdinaryUser() : m_bSwitched(::geteuid() == 0)
    {
        if (m_bSwitched)
            m_bValid = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~CAsOrdinaryUser()
    {
        // The user first: only root may change the group.
        if (m_bSwitched && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot act as root again");
    }
    CAsOrdinaryUser(const CAsOrdinaryUser&) = delete;
    CAsOrdinaryUser& operator=(const CAsOrdinaryUser&) = delete;

    bool isValid() const { return m_bValid; }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_bSwitched;
    bool m_bValid = true;
};

// A PNG picture whose text chunks hold one page and `settings` as a picture of the program does.
QByteArray PictureWithSettings(const QByteArray& settings)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setText(QString::fromLatin1(CIfsPicture::kIfsKey), u"0.5,0,0,0.5,0,0"_s);
    image.setText(QString::fromLatin1(CIfsPicture::kSettingsKey), QString::fromLatin1(settings));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private:
    std::unique_ptr<CScriptedDocumentHost> m_ui;
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        Random::Seed(3);
        g_pHighlightPage = nullptr;
        m_ui = std::make_unique<CScriptedDocumentHost>();
    }
    void cleanup()
    {
        m_ui.reset();
        // A settings file a test left behind, whether it passed or not.
        const QString conf = m_workingDir.filePath(u"conf.ini"_s);
        QFile::remove(conf);
        QDir().rmdir(conf);
    }

    void linesHoldSeventeenDigitsHeadFirst()
    {
        CTamselDoc doc(*m_ui);
        doc.AddPageWith({0.1, 0.2, 0.3, 1.0 / 3, -2.5e-7, 1e300});
        doc.AddPageWith(kUnit);
        QByteArray expected;
        for (const Coefficients& page : PagesFromHead(doc)) {
            QStringList fields;
            for (double v : page)
                fields << QString::asprintf("%.17g", v);
            expected += fields.join(u',').toUtf8() + '\n';
        }
        QCOMPARE(CDocumentFile::Format(doc.GetPageHead()), expected);
        QVERIFY(expected.startsWith("1,0,0,1,0,0\n0.10000000000000001,"));
    }

    void roundTripKeepsEveryBitAndTheOrder_data()
    {
        QTest::addColumn<QList<Coefficients>>("pages");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("empty") << QList<Coefficients>{};
        QTest::newRow("one page") << QList<Coefficients>{{0.5, -0.25, 0.25, 0.5, 0.125, 0.75}};
        QTest::newRow("awkward decimals") << QList<Coefficients>{
            {0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, -1.0 / 7},
            {1e-300, -4.9e-324, 1.7976931348623157e308, -0.0, 0, 123456789.123}};
        QTest::newRow("not finite")
            << QList<Coefficients>{{inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1, 2, 3}};
    }
    void roundTripKeepsEveryBitAndTheOrder()
    {
        QFETCH(QList<Coefficients>, pages);
        const QString path = m_dir.filePath(u"round trip.ifst"_s);
        CTamselDoc source(*m_ui);
        for (auto it = pages.crbegin(); it != pages.crend(); ++it)
            source.AddPageWith(*it);
        QVERIFY(SameBits(PagesFromHead(source), pages));
        QVERIFY(source.OnSaveDocument(path));
        QVERIFY(!source.IsModified());

        CTamselDoc opened(*m_ui);
        const int counterBefore = g_nPageCounter;
        QVERIFY(opened.OnOpenDocument(path));
        QVERIFY(SameBits(PagesFromHead(opened), pages));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!opened.IsModified());
        QCOMPARE(opened.GetCurPage(), nullptr);
        QCOMPARE(opened.GetTitle(), u"round trip.ifst"_s);
        QCOMPARE(opened.GetPathName(), QFileInfo(path).absoluteFilePath());
        // New pages with new numbers, the head being the newest.
        if (opened.GetPageHead())
            QCOMPARE(opened.GetPageHead()->m_nId, counterBefore + pages.size());
    }

    void readerAcceptsOrdinaryTextVariants_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("pages");
        QTest::newRow("no final line end") << QByteArray("1,2,3,4,5,6") << 1;
        QTest::newRow("CRLF") << QByteArray("1,2,3,4,5,6\r\n7,8,9,10,11,12\r\n") << 2;
        QTest::newRow("blank lines") << QByteArray("\n1,2,3,4,5,6\n\n  \n") << 1;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "1,2,3,4,5,6\n")
                                         << 1;
        QTest::newRow("blanks around") << QByteArray(" 1 , +2,3e0,\t4,5,-6 \n") << 1;
        QTest::newRow("empty file") << QByteArray() << 0;
    }
    void readerAcceptsOrdinaryTextVariants()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, pages);
        QList<Coefficients> read;
        QString error;
        QVERIFY2(CDocumentFile::Parse(text, read, error), qPrintable(error));
        QCOMPARE(read.size(), pages);
        if (pages)
            QCOMPARE(read[0][5], text.contains("-6") ? -6.0 : 6.0);
    }

    void readerRefusesWhatIsNotADocument_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("five numbers") << QByteArray("1,2,3,4,5\n");
        QTest::newRow("seven numbers") << QByteArray("1,2,3,4,5,6,7\n");
        QTest::newRow("trailing comma") << QByteArray("1,2,3,4,5,6,\n");
        QTest::newRow("empty field") << QByteArray("1,,3,4,5,6\n");
        QTest::newRow("trailing text") << QByteArray("1,2,3,4,5,6x\n");
        QTest::newRow("words") << QByteArray("a,b,c,d,e,f\n");
        QTest::newRow("IFS text file") << QByteArray("0.500000,0.000000,0.000000,0.500000,0,0;\n");
        QTest::newRow("good then bad") << QByteArray("1,2,3,4,5,6\nhello\n");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }
    void readerRefusesWhatIsNotADocument()
    {
        QFETCH(QByteArray, text);
        QList<Coefficients> read{{1, 1, 1, 1, 1, 1}};
        QString error;
        QVERIFY(!CDocumentFile::Parse(text, read, error));
        QVERIFY(read.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void badFileOpensNothingAndSaysSo()
    {
        const QString path = m_dir.filePath(u"picture.ifst"_s);
        QVERIFY(WriteBytes(path, QByteArray("\x89PNG\r\n\x1a\n", 8)));
        CTamselDoc doc(*m_ui);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        doc.SetModifiedFlag(false);
        QVERIFY(!doc.OnOpenDocument(path));
        QCOMPARE(PagesFromHead(doc).size(), 1);
        QCOMPARE(doc.GetTitle(), u"无标题"_s);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].contains(u"picture.ifst"_s));
        QCOMPARE(m_ui->messageButtons[0], CDocumentHost::Buttons::Ok);

        QVERIFY(!doc.OnOpenDocument(m_dir.filePath(u"missing.ifst"_s)));
        QCOMPARE(m_ui->messages.size(), 2);
    }

    void failedWriteKeepsTheOldFileAndTheModifiedFlag()
    {
        const QString path = m_dir.filePath(u"kept.ifst"_s);
        QVERIFY(WriteBytes(path, "1,2,3,4,5,6\n"));
        CTamselDoc doc(*m_ui);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        QVERIFY(!doc.OnSaveDocument(m_dir.filePath(u"no such folder/x.ifst"_s)));
        QVERIFY(doc.IsModified());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(ReadBytes(path), QByteArray("1,2,3,4,5,6\n"));
    }

    void saveQuestion_data()
    {
        QTest::addColumn<CDocumentHost::Answer>("answer");
        QTest::addColumn<bool>("mayDiscard");
        QTest::addColumn<bool>("saved");
        QTest::newRow("yes") << CDocumentHost::Answer::Yes << true << true;
        QTest::newRow("no") << CDocumentHost::Answer::No << true << false;
        QTest::newRow("cancel") << CDocumentHost::Answer::Cancel << false << false;
    }
    void saveQuestion()
    {
        QFETCH(CDocumentHost::Answer, answer);
        QFETCH(bool, mayDiscard);
        QFETCH(bool, saved);
        const QString path = m_dir.filePath(u"question.ifst"_s);
        QFile::remove(path);
        CTamselDoc doc(*m_ui);
        QVERIFY(doc.SaveModified()); // unmodified: no question
        QVERIFY(m_ui->messages.isEmpty());
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        m_ui->answers = {answer};
        m_ui->fileNames = {m_dir.filePath(u"question"_s)}; // ".ifst" is added
        QCOMPARE(doc.SaveModified(), mayDiscard);
        QCOMPARE(m_ui->messages, QStringList{u"是否保存对 无标题 的更改?"_s});
        QCOMPARE(m_ui->messageButtons[0], CDocumentHost::Buttons::YesNoCancel);
        QCOMPARE(QFile::exists(path), saved);
        QCOMPARE(doc.IsModified(), !saved);
        if (saved) {
            QCOMPARE(m_ui->fileFilters,
                     QStringList{u"Tamsel Files (*.ifst)|*.ifst|所有文件(*.*)|*.*||"_s});
            QCOMPARE(doc.GetTitle(), u"question.ifst"_s);
        }
    }

    void cancelledSaveDialogKeepsTheDocumentOpen()
    {
        CTamselDoc doc(*m_ui);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        m_ui->answers = {CDocumentHost::Answer::Yes};
        QVERIFY(!doc.SaveModified()); // the save dialog is cancelled
        QVERIFY(doc.IsModified());
    }

    void saveUsesTheKnownPathWithoutAsking()
    {
        const QString path = m_dir.filePath(u"known.ifst"_s);
        CTamselDoc doc(*m_ui);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        QSignalSpy named(&doc, &CTamselDoc::pathNameChanged);
        m_ui->fileNames = {path};
        QVERIFY(doc.OnCmdMsg(ID_FILE_SAVE_AS)); // save as
        QCOMPARE(named.size(), 1);
        doc.AddPageWith({0.25, 0, 0, 0.25, 0, 0});
        QVERIFY(doc.OnCmdMsg(ID_FILE_SAVE)); // save
        QCOMPARE(m_ui->fileFilters.size(), 1);
        QVERIFY(!doc.IsModified());
        QList<Coefficients> read;
        QString error;
        QVERIFY(CDocumentFile::Read(path, read, error));
        QCOMPARE(read.size(), 2);
    }

    // A missing settings file means the defaults without a word; one that is there and cannot
    // be read is told once, and the defaults hold all the same.
    void settingsFileThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: no message
        QTest::newRow("missing") << u"missing"_s << QString();
        QTest::newRow("folder") << u"folder"_s << u"这是一个文件夹。"_s;
        QTest::newRow("no read permission") << u"mode 000"_s << u"没有访问权限。"_s;
    }
    void settingsFileThatCannotBeRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString conf = m_workingDir.filePath(u"conf.ini"_s);
        if (kind == u"folder") {
            QVERIFY(QDir().mkdir(conf));
        } else if (kind == u"mode 000") {
            QVERIFY(WriteBytes(conf, "Kuan:800\r\nFangSuo:3\r\n"));
            QVERIFY(QFile::setPermissions(conf, {}));
        }
        // Only the file's own mode may keep the reader out, not the folder's.
        QVERIFY(QFile::setPermissions(m_workingDir.path(), QFile::permissions(m_workingDir.path()) |
                                                               QFile::ReadOther | QFile::ExeOther));
        g_fCanvasZoom = 2.0f;
        {
            CAsOrdinaryUser user;
            QVERIFY(user.isValid());
            CTamselDoc doc(*m_ui);
            QCOMPARE(doc.Settings(), CSettingsRecord());
        }
        QCOMPARE(g_fCanvasZoom, 2.0f);
        QCOMPARE(
            m_ui->messages,
            reason.isEmpty()
                ? QStringList()
                : QStringList{u"无法打开文件 ./conf.ini：%1本文档使用默认设置。"_s.arg(reason)});
    }

    // A canvas zoom of 0 or below leaves no canvas to draw on: from the settings file or a
    // picture's settings it reads as the default, as a number that is not finite does.
    void canvasZoomOfZeroOrBelowReadsAsTheDefault_data()
    {
        QTest::addColumn<bool>("fromPicture");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<float>("zoom");
        for (const bool fromPicture : {false, true}) {
            const char* source = fromPicture ? "picture" : "conf.ini";
            QTest::addRow("%s, 0", source) << fromPicture << QByteArray("FangSuo:0") << 1.0f;
            QTest::addRow("%s, -0", source) << fromPicture << QByteArray("FangSuo:-0") << 1.0f;
            QTest::addRow("%s, -2.5", source) << fromPicture << QByteArray("FangSuo:-2.5") << 1.0f;
            // Text that is no number reads as 0.
            QTest::addRow("%s, no number", source)
                << fromPicture << QByteArray("FangSuo:x") << 1.0f;
            QTest::addRow("%s, small but above 0", source)
                << fromPicture << QByteArray("FangSuo:0.001") << 0.001f;
        }
    }
    void canvasZoomOfZeroOrBelowReadsAsTheDefault()
    {
        QFETCH(bool, fromPicture);
        QFETCH(QByteArray, line);
        QFETCH(float, zoom);
        g_fCanvasZoom = 3.0f;
        if (fromPicture) {
            CIfsPicture picture;
            QString error;
            QVERIFY2(picture.Read(PictureWithSettings(line + "\r\nKuan:321\r\n"), u"picture.png"_s,
                                  error),
                     qPrintable(error));
            CSettingsRecord record;
            picture.ApplySettings(record);
            QCOMPARE(record.m_nExportWidth, 321); // the settings were read at all
        } else {
            QVERIFY(WriteBytes(m_workingDir.filePath(u"conf.ini"_s), line + "\r\n"));
            CTamselDoc doc(*m_ui);
        }
        QCOMPARE(g_fCanvasZoom, zoom);
        QVERIFY(m_ui->messages.isEmpty());
    }

    // An opened picture gives the document the settings it was drawn with, not those of
    // conf.ini, which stays as it is, and 导出图片 then draws the same picture.
    void openedPictureBringsItsSettings()
    {
        const QString conf = m_workingDir.filePath(u"conf.ini"_s);
        QVERIFY(WriteBytes(conf,
                           "DiSe:10,20,30\r\nZhiSe:250,240,200\r\nHuaBi:0,0,128\r\nKuan:123\r\n"
                           "Gao:97\r\nShang:5\r\nXia:9\r\nZuo:7\r\nYou:11\r\nMiDu:2.5\r\n"
                           "TuPianFangSuo:0.625\r\n"));
        const QString ifs = m_dir.filePath(u"in.txt"_s);
        QVERIFY(WriteBytes(ifs, "0.5,0,0,0.5,0,0\r\n0.5,0,0,0.5,0.5,0\r\n0.5,0,0,0.5,0,0.5\r\n"));
        const auto runHere = [](const std::function<void()>& work, CExportProgress&) { work(); };
        QString error;
        {
            CTamselDoc made(*m_ui);
            QVERIFY2(made.ImportIfs(ifs, error), qPrintable(error));
            g_fCanvasZoom = 0.75f; // not the zoom the import fitted
            Random::Seed(7);
            QVERIFY2(CImageExport::Export(made, true, m_dir.filePath(u"old.png"_s), 1, runHere,
                                          error, nullptr, CPictureLimits::Remedy::SmallerPicture,
                                          7),
                     qPrintable(error));
        }
        const QByteArray other = "Kuan:300\r\nGao:200\r\nZuo:0\r\nFangSuo:2\r\nMiDu:1\r\n";
        QVERIFY(WriteBytes(conf, other));
        CTamselDoc opened(*m_ui);
        QCOMPARE(opened.Settings().m_nExportWidth, 300);
        QVERIFY2(opened.ImportIfs(m_dir.filePath(u"old.png"_s), error), qPrintable(error));
        const CSettingsRecord& settings = opened.Settings();
        QCOMPARE(settings.m_clrBackground, RGB(10, 20, 30));
        QCOMPARE(settings.m_clrPaper, RGB(250, 240, 200));
        QCOMPARE(settings.m_clrPen, RGB(0, 0, 128));
        QCOMPARE(settings.m_nExportWidth, 123);
        QCOMPARE(settings.m_nExportHeight, 97);
        QCOMPARE(settings.m_nMarginTop, 5);
        QCOMPARE(settings.m_nMarginBottom, 9);
        QCOMPARE(settings.m_nMarginLeft, 7);
        QCOMPARE(settings.m_nMarginRight, 11);
        QCOMPARE(g_fCanvasZoom, 0.75f);
        QCOMPARE(g_fPointDensity, 2.5f);
        QCOMPARE(g_fImageZoom, 0.625f);
        QCOMPARE(ReadBytes(conf), other);
        Random::Seed(7);
        QVERIFY2(
            CImageExport::Export(opened, true, m_dir.filePath(u"new.png"_s), 1, runHere, error),
            qPrintable(error));
        const QImage old(m_dir.filePath(u"old.png"_s));
        QCOMPARE(old.size(), QSize(7 + 123 + 11, 5 + 97 + 9)); // the margins around the picture
        QCOMPARE(QImage(m_dir.filePath(u"new.png"_s)), old);
        QVERIFY(m_ui->messages.isEmpty());
    }

    // A save never puts a file in the place of a device or a FIFO, nor of what a symlink points
    // to unless that is a file, which is then written through the symlink.
    void saveRefusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saved");
        QTest::newRow("FIFO") << u"FIFO"_s << false;
        QTest::newRow("symlink to a device") << u"symlink to a device"_s << false;
        QTest::newRow("symlink to a FIFO") << u"symlink to a FIFO"_s << false;
        QTest::newRow("symlink to a file") << u"symlink to a file"_s << true;
    }
    void saveRefusesWhatIsNotAFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"saved.ifst"_s);
        const QString target = dir.filePath(u"target"_s);
        const NodeMade made = MakeNode(kind, path, target);
        if (made == NodeMade::NeedsRoot)
            QSKIP("making a device node needs root");
        QCOMPARE(made, NodeMade::Made);
        const QString pathBefore = NodeAt(path);
        const QString targetBefore = NodeAt(target);
        CTamselDoc doc(*m_ui);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        QCOMPARE(doc.OnSaveDocument(path), saved);
        QCOMPARE(NodeAt(path), pathBefore);
        QCOMPARE(NodeAt(target), targetBefore);
        QCOMPARE(doc.IsModified(), !saved);
        if (saved) {
            QVERIFY(m_ui->messages.isEmpty());
            QCOMPARE(ReadBytes(target), QByteArray("0.5,0,0,0.5,0,0\n"));
        } else {
            QCOMPARE(m_ui->messages,
                     QStringList{u"无法保存文档“%1”：这不是一个普通文件。"_s.arg(path)});
        }
        // No temporary file is left beside the name or its target.
        QCOMPARE(QDir(dir.path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                     .size(),
                 kind == u"FIFO" ? 1 : 2);
    }

    void newDocumentEmptiesButKeepsTheSettings()
    {
        CTamselDoc doc(*m_ui);
        doc.Settings().m_clrPen = RGB(1, 2, 3);
        doc.Settings().m_nExportWidth = 1234;
        CCopyPage* page = doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        doc.SelectPage(page);
        g_pHighlightPage = page;
        QSignalSpy updates(&doc, &CTamselDoc::viewsUpdateRequested);
        doc.OnNewDocument();
        QCOMPARE(doc.GetPageHead(), nullptr);
        QCOMPARE(doc.GetCurPage(), nullptr);
        QCOMPARE(g_pHighlightPage, nullptr);
        QVERIFY(!doc.IsModified());
        QCOMPARE(doc.GetTitle(), u"无标题"_s);
        QVERIFY(doc.GetPathName().isEmpty());
        QCOMPARE(doc.Settings().m_clrPen, RGB(1, 2, 3));
        QCOMPARE(doc.Settings().m_nExportWidth, 1234);
        QVERIFY(!updates.isEmpty());
    }
};

TAMSEL_TEST_MAIN(TestDocument)
#include "test_document.moc"
