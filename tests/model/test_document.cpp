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
        QCOMPARE(CDocumentFile::Format(doc.GetPageHead(), doc.UsesProbabilities()), expected);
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
        QTest::newRow("eight numbers") << QByteArray("1,2,3,4,5,6,7,8\n");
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

    // The probabilities and the switch are written only where there are any, and read back.
    void probabilitiesAndTheSwitchRoundTrip_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<double>>("probabilities"); // from the head, one for each page
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("off, defaults: as before")
            << false << QList<double>{1, 1} << QByteArray("0.5,0,0,0.5,0,0\n0.25,0,0,0.25,0,0\n");
        QTest::newRow("on, defaults") << true << QList<double>{1, 1}
                                      << QByteArray("0.5,0,0,0.5,0,0,1\n0.25,0,0,0.25,0,0,1\n");
        QTest::newRow("on") << true << QList<double>{0.1, 0}
                            << QByteArray("0.5,0,0,0.5,0,0,0.10000000000000001\n"
                                          "0.25,0,0,0.25,0,0,0\n");
        QTest::newRow("off with probabilities")
            << false << QList<double>{1, 2.5}
            << QByteArray("probabilities=off\n0.5,0,0,0.5,0,0,1\n0.25,0,0,0.25,0,0,2.5\n");
        QTest::newRow("on without pages")
            << true << QList<double>{} << QByteArray("probabilities=on\n");
    }
    void probabilitiesAndTheSwitchRoundTrip()
    {
        QFETCH(bool, on);
        QFETCH(QList<double>, probabilities);
        QFETCH(QByteArray, file);
        const QList<Coefficients> pages =
            QList<Coefficients>{{0.5, 0, 0, 0.5, 0, 0}, {0.25, 0, 0, 0.25, 0, 0}}.first(
                probabilities.size());
        CTamselDoc doc(*m_ui);
        for (qsizetype i = pages.size() - 1; i >= 0; --i)
            doc.AddPageWith(pages[i])->SetProbability(probabilities[i]);
        doc.SetUsesProbabilities(on);
        const QString path = m_dir.filePath(u"probabilities.ifst"_s);
        QVERIFY(doc.OnSaveDocument(path));
        QCOMPARE(ReadBytes(path), file);

        CTamselDoc opened(*m_ui);
        opened.SetUsesProbabilities(!on);
        QSignalSpy changed(&opened, &CTamselDoc::usesProbabilitiesChanged);
        QVERIFY(opened.OnOpenDocument(path));
        QCOMPARE(opened.UsesProbabilities(), on);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(PagesFromHead(opened), pages);
        QCOMPARE(ProbabilitiesFromHead(opened), probabilities);
        QVERIFY(!opened.IsModified());
    }

    // Files written elsewhere: the switch is on exactly when the lines have seven numbers,
    // unless the first line says otherwise.
    void readerOfProbabilities_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<double>>("probabilities");
        QTest::addColumn<bool>("on");
        QTest::newRow("six numbers") << QByteArray("1,2,3,4,5,6\n") << QList<double>{1} << false;
        QTest::newRow("seven numbers") << QByteArray("1,2,3,4,5,6,0.5\r\n7,8,9,10,11,12, 0 \r\n")
                                       << QList<double>{0.5, 0} << true;
        QTest::newRow("stated off after a mark and a blank line")
            << QByteArray("\xEF\xBB\xBF\nprobabilities=off\r\n1,2,3,4,5,6,2\n") << QList<double>{2}
            << false;
        QTest::newRow("stated on, six numbers")
            << QByteArray(" probabilities=on \n1,2,3,4,5,6\n") << QList<double>{1} << true;
    }
    void readerOfProbabilities()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<double>, probabilities);
        QFETCH(bool, on);
        CDocumentFile::Content content;
        QString error;
        QVERIFY2(CDocumentFile::Parse(text, content, error), qPrintable(error));
        QCOMPARE(content.probabilities, probabilities);
        QCOMPARE(content.pages.size(), probabilities.size());
        QCOMPARE(content.usesProbabilities, on);
    }

    void readerRefusesProbabilitiesOutOfPlace_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("six, then seven: as before")
            << QByteArray("1,2,3,4,5,6\n1,2,3,4,5,6,7\n") << u"第 2 行不是六个以逗号分隔的数。"_s;
        QTest::newRow("seven, then six")
            << QByteArray("1,2,3,4,5,6,7\n1,2,3,4,5,6\n") << u"第 2 行不是七个以逗号分隔的数。"_s;
        QTest::newRow("negative probability")
            << QByteArray("1,2,3,4,5,6,-1\n") << u"第 1 行的概率（第七个数）不是有限的非负数。"_s;
        QTest::newRow("probability not finite") << QByteArray("1,2,3,4,5,6,0.5\n1,2,3,4,5,6,inf\n")
                                                << u"第 2 行的概率（第七个数）不是有限的非负数。"_s;
        QTest::newRow("statement after a page") << QByteArray("1,2,3,4,5,6\nprobabilities=off\n")
                                                << u"第 2 行不是六个以逗号分隔的数。"_s;
        QTest::newRow("stated twice") << QByteArray("probabilities=on\nprobabilities=on\n")
                                      << u"第 2 行不是六个以逗号分隔的数。"_s;
    }
    void readerRefusesProbabilitiesOutOfPlace()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        CDocumentFile::Content content;
        content.pages = {{1, 1, 1, 1, 1, 1}};
        QString reason;
        QVERIFY(!CDocumentFile::Parse(text, content, reason));
        QCOMPARE(reason, error);
        QVERIFY(content.pages.isEmpty());
    }

    // "按概率选择映射" is one undo step; the document is modified exactly while it is away from
    // the saved state.
    void switchIsOneUndoStep()
    {
        CTamselDoc doc(*m_ui);
        doc.AddPageWith(kUnit);
        doc.SetModifiedFlag(false);
        QSignalSpy changed(&doc, &CTamselDoc::usesProbabilitiesChanged);
        QSignalSpy updates(&doc, &CTamselDoc::viewsUpdateRequested);
        doc.SetUsesProbabilities(true);
        doc.SetUsesProbabilities(true); // on already: no step
        QVERIFY(doc.UsesProbabilities());
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.UndoStack().count(), 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(updates.size(), 1);
        doc.OnEditUndo();
        QVERIFY(!doc.UsesProbabilities());
        QVERIFY(!doc.IsModified());
        QCOMPARE(updates.size(), 2);
        doc.OnEditRedo();
        QVERIFY(doc.UsesProbabilities());
        QVERIFY(doc.IsModified());
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.last().first().toBool(), true);
        QCOMPARE(updates.size(), 3);
        doc.OnNewDocument();
        QVERIFY(!doc.UsesProbabilities());
    }

    // A probability edited in the page editor is undone and redone with the coefficients; a
    // page taken out and brought back, or dragged, keeps it.
    void probabilityEditIsOneUndoStep()
    {
        CTamselDoc doc(*m_ui);
        CCopyPage* page = doc.AddPageWith(kUnit);
        doc.SelectPage(page);
        doc.SetModifiedFlag(false);
        // As the page editor records it: the page changed first, then the step.
        const Coefficients before = page->GetCoefficients();
        page->SetCoefficients(kAside);
        page->SetProbability(0.25);
        doc.RecordEdit(*page, before, CCopyPage::kDefaultProbability, doc.GetSelection());
        QVERIFY(doc.IsModified());
        doc.OnEditUndo();
        QCOMPARE(PagesFromHead(doc), QList<Coefficients>{kUnit});
        QCOMPARE(ProbabilitiesFromHead(doc), QList<double>{1});
        QVERIFY(!doc.IsModified());
        doc.OnEditRedo();
        QCOMPARE(PagesFromHead(doc), QList<Coefficients>{kAside});
        QCOMPARE(ProbabilitiesFromHead(doc), QList<double>{0.25});

        doc.SelectPage(doc.GetPageHead());
        doc.OnDeletePage();
        doc.OnEditUndo();
        QCOMPARE(ProbabilitiesFromHead(doc), QList<double>{0.25});
        page = doc.GetPageHead();
        doc.OpenChange();
        const Coefficients dragged = page->GetCoefficients();
        page->SetCoefficients(kUnit);
        doc.NoteChange(*page, dragged);
        doc.CloseChange();
        doc.OnEditUndo();
        QCOMPARE(PagesFromHead(doc), QList<Coefficients>{kAside});
        QCOMPARE(ProbabilitiesFromHead(doc), QList<double>{0.25});
    }

    // "按面积分配概率": each page's share of the areas |ad - bc|, at least 1 % of their sum.
    void probabilitiesByArea_data()
    {
        QTest::addColumn<QList<Coefficients>>("pages"); // from the head
        QTest::addColumn<QList<double>>("probabilities");
        // Barnsley's fern: the stem keeps no area and gets 1 % of the 0.9367 the others keep.
        QTest::newRow("fern") << QList<Coefficients>{{0, 0, 0, 0.16, 0, 0},
                                                     {0.85, 0.04, -0.04, 0.85, 0, 1.6},
                                                     {0.2, -0.26, 0.23, 0.22, 0, 1.6},
                                                     {-0.15, 0.28, 0.26, 0.24, 0, 0.44}}
                              << QList<double>{1 / 101.0, 0.7241 / 0.946067, 0.1038 / 0.946067,
                                               0.1088 / 0.946067};
        QTest::newRow("no area at all: the same for each")
            << QList<Coefficients>{{0, 0, 0, 0.16, 0, 0}, {1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 1}}
            << QList<double>{1 / 3.0, 1 / 3.0, 1 / 3.0};
        QTest::newRow("areas beyond the doubles: the same for each")
            << QList<Coefficients>{{1e300, 0, 0, 1e300, 0, 0}, {0.5, 0, 0, 0.5, 0, 0}}
            << QList<double>{0.5, 0.5};
    }
    void probabilitiesByArea()
    {
        QFETCH(QList<Coefficients>, pages);
        QFETCH(QList<double>, probabilities);
        CTamselDoc doc(*m_ui);
        for (auto it = pages.crbegin(); it != pages.crend(); ++it)
            doc.AddPageWith(*it);
        doc.SetModifiedFlag(false);
        doc.OnProbabilitiesByArea();
        const QList<double> given = ProbabilitiesFromHead(doc);
        QCOMPARE(given.size(), probabilities.size());
        for (qsizetype i = 0; i < given.size(); ++i)
            QVERIFY2(std::abs(given[i] - probabilities[i]) < 1e-15,
                     qPrintable(u"page %1: %2"_s.arg(i).arg(given[i], 0, 'g', 17)));
        QCOMPARE(doc.UndoStack().count(), pages.size() + 1);
        doc.OnProbabilitiesByArea(); // nothing changes: no step
        QCOMPARE(doc.UndoStack().count(), pages.size() + 1);
        doc.OnEditUndo();
        QCOMPARE(ProbabilitiesFromHead(doc), QList<double>(pages.size(), 1.0));
        QVERIFY(!doc.IsModified());
        QVERIFY(!doc.UsesProbabilities());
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
