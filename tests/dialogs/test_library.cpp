#include "AppStart.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "FrameCommands.h"
#include "ProgramRun.h"
#include "base/CommandIds.h"
#include "base/Random.h"
#include "dialogs/CIfsLibraryDlg.h"
#include "model/CCopyPage.h"
#include "model/CIfsLibrary.h"
#include "model/CIfsPicture.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"
#include "render/CImageExport.h"
#include "ui/CQtUiServices.h"
#include "ui/ProfileSettings.h"

#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <pthread.h>

#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Row = CCopyPage::Coefficients;

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QList<Row> RowsFromHead(const CTamselDoc& doc)
{
    QList<Row> rows;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        rows.append(page->GetCoefficients());
    return rows;
}

// Bit for bit: 0.0 and -0.0 differ, a NaN equals itself.
bool SameBits(const QList<Row>& a, const QList<Row>& b)
{
    return a.size() == b.size() &&
           std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(Row)) == 0;
}

void RunHere(const std::function<void()>& work, CExportProgress&)
{
    work();
}

// What the user does in the chooser: picks the entry in row `row` with a click and presses
// 确定 (or 取消 when `accept` is false).
std::function<int(QDialog&)> PickRow(int row, bool accept = true)
{
    return [row, accept](QDialog& dialog) {
        auto* chooser = qobject_cast<CIfsLibraryDlg*>(&dialog);
        if (!chooser)
            return int(QDialog::Rejected);
        dialog.show();
        QListWidget* list = chooser->EntryList();
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        QPushButton* button =
            chooser->Buttons()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        return dialog.result();
    };
}

// Whether an entry's icon shows a picture: any pixel that is not the white of paper.
bool ShowsPicture(const QListWidgetItem* item)
{
    const QImage icon =
        item->icon()
            .pixmap(QSize(CIfsLibraryDlg::kPictureSide, CIfsLibraryDlg::kPictureSide))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (icon.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

// A library of `count` entries, each a Sierpinski triangle of its own size.
QString ManyEntries(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const double s = 0.3 + 0.2 * i / count;
        text += u"T%1 { ; triangle %1\n %2 0 0 %2 0 0\n %2 0 0 %2 0.5 0\n %2 0 0 %2 0.25 0.5\n}\n"_s
                    .arg(i)
                    .arg(s);
    }
    return text;
}

// While it lives, no thread can be started in this process: every new thread asks for a stack
// no system can give (as under a memory or process limit reached after the start). Qt paints
// large areas on the threads of its global pool, which would wait for ever on a thread that
// never ran: they are started before, and kept, as in a program that has painted before.
class CNoNewThreads
{
public:
    CNoNewThreads()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        m_nExpiry = pool->expiryTimeout();
        pool->setExpiryTimeout(-1);
        QSemaphore running, release;
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([&] {
                running.release();
                release.acquire();
            });
        running.acquire(threads);
        release.release(threads);
        // Every one of them idle again, waiting for work.
        while (pool->activeThreadCount() > 0)
            QThread::yieldCurrentThread();
        pthread_getattr_default_np(&m_previous);
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        m_bValid = pthread_attr_setstacksize(&attr, std::size_t(1) << 62) == 0 &&
                   pthread_setattr_default_np(&attr) == 0;
        pthread_attr_destroy(&attr);
    }
    ~CNoNewThreads()
    {
        pthread_setattr_default_np(&m_previous);
        pthread_attr_destroy(&m_previous);
        QThreadPool::globalInstance()->setExpiryTimeout(m_nExpiry);
    }
    CNoNewThreads(const CNoNewThreads&) = delete;
    CNoNewThreads& operator=(const CNoNewThreads&) = delete;
    bool isValid() const { return m_bValid; }

private:
    pthread_attr_t m_previous;
    int m_nExpiry = 0;
    bool m_bValid = false;
};

// Picks the first of the recent files in the File menu, as the menu shows it when it opens.
void ChooseRecentFile(CMainFrame* frame)
{
    QMenu* file = frame->menuBar()->actions().first()->menu();
    emit file->aboutToShow();
    QAction* recent = ItemOf(frame, ID_FILE_MRU_FILE1);
    QVERIFY(recent && recent->isEnabled());
    recent->trigger();
}

// The names a file dialog shows in `folder` under the filter it starts with, once it has read
// the folder.
QStringList ShownFiles(QFileDialog& dialog, const QString& folder, int expected)
{
    dialog.setDirectory(folder);
    dialog.show();
    QStringList names;
    auto* files = dialog.findChild<QFileSystemModel*>();
    QAbstractProxyModel* shown = dialog.proxyModel();
    if (!files || !shown)
        return names;
    const auto read = [&] {
        names.clear();
        const QModelIndex root = shown->mapFromSource(files->index(folder));
        for (int row = 0; row < shown->rowCount(root); ++row)
            names << shown->index(row, 0, root).data().toString();
        return names.size() >= expected;
    };
    // A folder is read in the background; one that shows too few names is compared below.
    static_cast<void>(QTest::qWaitFor(read, 5000));
    names.sort();
    return names;
}

} // namespace

class TestLibrary : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTemporaryWorkingDir> m_pDir;
    std::unique_ptr<CScriptedUiServices> m_ui;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }
    QString Classic() const
    {
        return QStringLiteral(TAMSEL_SOURCE_DIR "/resources/ifs/classic.ifs");
    }
    Run Tamsel(const QStringList& arguments) const
    {
        const ProgramRun run = RunProgram(QStringLiteral(TAMSEL_BINARY), arguments,
                                          ProgramOptions().In(m_pDir->path()).Timeout(120000));
        return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_pDir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_pDir->isValid());
        m_ui = std::make_unique<CScriptedUiServices>();
        g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
        Random::Seed(7);
    }
    void cleanup()
    {
        m_ui.reset();
        m_pDir.reset();
    }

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

    // A library in a file: the chooser lists it, and the entry clicked becomes the pages the
    // same numbers give as lines of an IFS text file, with the same zoom, in one undo step.
    void chosenEntryImportsAsItsLines()
    {
        WriteBytes(Path(u"lib.ifs"_s), "Small { ; a comment\n"
                                       "  0.5 0 0 0.5 0 0 0.3\n  0.5 0 0 0.5 2.5 0 0.7\n}\n"
                                       "Other {\n  0.1 0 0 0.1 -4 0\n  0.1 0 0 0.1 0 1\n}\n");
        WriteBytes(Path(u"lines.txt"_s), "0.1,0,0,0.1,-4,0;\r\n0.1,0,0,0.1,0,1;\r\n");
        CTamselDoc expected(m_ui->documentHost, &m_ui->editors);
        QString error;
        QVERIFY(expected.ImportIfs(Path(u"lines.txt"_s), error));
        const float expectedZoom = g_fCanvasZoom;
        QCOMPARE(expectedZoom, 4.0f);
        g_fCanvasZoom = 1.0f;

        CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
        m_ui->fileNames = {Path(u"lib.ifs"_s)};
        m_ui->dialogHandler = PickRow(1);
        doc.OnImportIfs();
        QCOMPARE(m_ui->dialogTitles.size(), 1);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(RowsFromHead(doc), RowsFromHead(expected));
        QCOMPARE(g_fCanvasZoom, expectedZoom);
        QCOMPARE(doc.UndoStack().count(), 1);
        doc.OnEditUndo();
        QVERIFY(!doc.GetPageHead());
        QCOMPARE(g_fCanvasZoom, 1.0f);
    }

    void cancelledChooserChangesNothing()
    {
        WriteBytes(Path(u"lib.ifs"_s), "A {\n 0.5 0 0 0.5 0 3\n 0.5 0 0 0.5 1 0\n}\n");
        CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
        m_ui->fileNames = {Path(u"lib.ifs"_s)};
        m_ui->dialogHandler = PickRow(0, false);
        doc.OnImportIfs();
        QVERIFY(!doc.GetPageHead());
        QCOMPARE(g_fCanvasZoom, 1.0f);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(doc.UndoStack().count(), 0);
    }

    // What the chooser shows: every entry, the impossible ones greyed with their reason, the
    // comment and maps of the current one with its probabilities, a picture of each attractor.
    void chooserShowsEntries()
    {
        CIfsLibrary library;
        library.Parse(u"Space (3D) {\n 1 0 0 0 1 0 0 0 1 0 0 0 1\n}\n"
                      "Tri { ; three halves\n 0.5 0 0 0.5 0 0 0.2\n 0.5 0 0 0.5 0.5 0\n"
                      " 0.5 0 0 0.5 0.25 0.5\n}\n"_s);
        CIfsLibraryDlg dialog(library, Path(u"x.ifs"_s));
        dialog.show();
        QListWidget* list = dialog.EntryList();
        QCOMPARE(list->count(), 2);
        QVERIFY(!(list->item(0)->flags() & Qt::ItemIsEnabled));
        QVERIFY(list->item(0)->text().contains(u"三维"_s));
        // A click on the greyed entry chooses nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QCOMPARE(dialog.ChosenEntry(), 1);
        QCOMPARE(dialog.CommentLabel()->text(), u"three halves"_s);
        QTableWidget* maps = dialog.MapTable();
        QCOMPARE(maps->rowCount(), 3);
        QCOMPARE(maps->item(0, 6)->text(), u"0.2"_s);
        QCOMPARE(maps->item(1, 6)->text(), u"—"_s);
        QCOMPARE(maps->item(2, 4)->text(), u"0.25"_s);
        QVERIFY(list->item(0)->icon().isNull());
        QVERIFY(!list->item(1)->icon().isNull());
        QTRY_VERIFY(ShowsPicture(list->item(1)));
    }

    // A long library is listed at once: no picture is drawn before its entry comes into view.
    // The pictures come from a thread of their own as the entries are shown, and as the user
    // scrolls to them.
    void longLibraryIsListedAtOnce()
    {
        CIfsLibrary library;
        library.Parse(ManyEntries(1000));
        QCOMPARE(library.Entries().size(), 1000);
        CIfsLibraryDlg dialog(library, Path(u"many.ifs"_s));
        QListWidget* list = dialog.EntryList();
        QCOMPARE(list->count(), 1000);
        QVERIFY(!ShowsPicture(list->item(0)));
        QVERIFY(!ShowsPicture(list->item(999)));
        QVERIFY(!list->item(999)->icon().isNull()); // a blank of the picture's size
        QCOMPARE(list->item(999)->text(), u"T999\ntriangle 999"_s);

        QSignalSpy shown(&dialog, &CIfsLibraryDlg::pictureShown);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(ShowsPicture(list->item(0)));
        QVERIFY(!ShowsPicture(list->item(999)));
        // Only what came into view, not the whole library.
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY(shown.size() < 100);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentRow(), 999);
        QTRY_VERIFY(ShowsPicture(list->item(999)));
        QVERIFY(!ShowsPicture(list->item(500)));
        QTest::mouseClick(dialog.Buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Where no thread can be started, the chooser still lists every entry and draws the
    // pictures of those in view itself.
    void chooserWithoutAThreadDrawsInView()
    {
        CIfsLibrary library;
        library.Parse(ManyEntries(200));
        CIfsLibraryDlg dialog(library, Path(u"many.ifs"_s));
        QListWidget* list = dialog.EntryList();
        {
            const CNoNewThreads noThreads;
            QVERIFY(noThreads.isValid());
            QVERIFY_THROWS_EXCEPTION(std::system_error, std::thread([] {}).join());
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QTRY_VERIFY(ShowsPicture(list->item(0)));
        }
        QVERIFY(!ShowsPicture(list->item(199)));
        QCOMPARE(list->count(), 200);
    }

    // The picture of the Sierpinski triangle: the three corners drawn, the middle left empty.
    void pictureShowsTheAttractor()
    {
        const int side = 64;
        const QImage picture = CIfsLibraryDlg::Picture(
            {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0.5, 0, 0, 0.5, 0.25, 0.5}}, side,
            qRgb(0, 0, 0));
        int set = 0;
        QRect bounds;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (picture.pixel(x, y) == qRgb(0, 0, 0)) {
                    ++set;
                    bounds |= QRect(x, y, 1, 1);
                }
        // The triangle fills 90 % of the side and about a quarter of its area is drawn
        // (the Sierpinski triangle of 5 levels on 57 pixels).
        QVERIFY2(bounds.width() >= 55 && bounds.width() <= 60,
                 qPrintable(QString::number(bounds.width())));
        QVERIFY(set > 400 && set < 57 * 57 / 2);
        const QPoint middle = bounds.center() + QPoint(0, bounds.height() / 6);
        QCOMPARE(picture.pixel(middle), qRgb(255, 255, 255));
    }

    // Every entry of the collection that ships imports through the chooser into pages within
    // the picture of a canvas zoom of 1.
    void classicCollectionImportsEveryEntry()
    {
        CIfsLibrary library;
        QString error;
        QVERIFY(library.Load(Classic(), error));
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
            CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
            g_fCanvasZoom = 5.0f;
            m_ui->fileNames = {Classic()};
            m_ui->dialogHandler = PickRow(row);
            doc.OnImportIfs();
            QList<Row> expected = entry.Rows();
            std::reverse(expected.begin(), expected.end());
            QCOMPARE(RowsFromHead(doc), expected);
            QCOMPARE(g_fCanvasZoom, 1.0f);
        }
    }

    // The import's file dialog offers the collection's folder, starts on every kind it reads
    // together (so that a folder of libraries does not look empty), offers each kind on its own
    // after that, and keeps ".ifs" and ".png" names as they are (in any case) while a name
    // without ".txt" still gets it.
    void importDialogOffersTheCollection()
    {
        CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
        m_ui->fileNames = {Path(u"A.IFS"_s), Path(u"b.png"_s), Path(u"c"_s)};
        for (int i = 0; i < 3; ++i)
            doc.OnImportIfs();
        const QString folder = QFileInfo(Classic()).absolutePath();
        QCOMPARE(m_ui->sidebarFolders.size(), 3);
        QCOMPARE(m_ui->sidebarFolders[0], QStringList{folder});
        const QString filter = m_ui->fileFilters[0];
        QCOMPARE(filter.section(u'|', 1, 1).split(u' '),
                 (QStringList{u"*.txt"_s, u"*.ifs"_s, u"*.png"_s}));
        QCOMPARE(filter.section(u'|', 2),
                 u"文件类型(*.txt)|*.txt|IFS 库(*.ifs)|*.ifs|带 IFS 的 PNG 图片(*.png)|*.png||"_s);
        QCOMPARE(m_ui->messages.size(), 3);
        QVERIFY(m_ui->messages[0].contains(u"A.IFS"_s) &&
                !m_ui->messages[0].contains(u".IFS.txt"_s));
        QVERIFY(m_ui->messages[1].contains(u"b.png"_s) &&
                !m_ui->messages[1].contains(u"png.txt"_s));
        QVERIFY(m_ui->messages[2].contains(u"c.txt"_s));

        // The program's own dialog with that filter shows the three kinds in a folder, and the
        // collection in its folder; a document is no IFS to import.
        const QString kinds = Path(u"kinds"_s);
        QVERIFY(QDir().mkdir(kinds));
        for (const QString& name : {u"a.txt"_s, u"b.ifs"_s, u"c.png"_s, u"d.ifst"_s})
            WriteBytes(kinds + u'/' + name, "x");
        const auto dialog = CQtUiServices::CreateSaveDialog(nullptr, filter, {});
        QCOMPARE(ShownFiles(*dialog, kinds, 3), (QStringList{u"a.txt"_s, u"b.ifs"_s, u"c.png"_s}));
        QCOMPARE(ShownFiles(*dialog, folder, 1), QStringList{u"classic.ifs"_s});
    }

    // Exported as PNG and imported back, the pages come back bit for bit in the same order,
    // and the picture names the program, its settings and the seed.
    void pngRoundTripKeepsThePages()
    {
        CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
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

        CTamselDoc back(m_ui->documentHost, &m_ui->editors);
        m_ui->fileNames = {Path(u"pic.png"_s)};
        back.OnImportIfs();
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(SameBits(RowsFromHead(back), RowsFromHead(doc)));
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

    void pngWithoutItsIfsIsRefused()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(Path(u"plain.png"_s)));
        CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
        m_ui->fileNames = {Path(u"plain.png"_s)};
        doc.OnImportIfs();
        QVERIFY(!doc.GetPageHead());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].contains(u"没有 IFS"_s));
    }

    // Opened, such a picture brings its pages; dropped on a window whose document has pages, it
    // brings them in a new document.
    void openedAndDroppedPicturesBringTheirPages()
    {
        CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
        doc.AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        doc.AddPageWith({0.5, 0, 0, 0.5, 0.5, 0});
        QString error;
        QVERIFY(CImageExport::Export(doc, true, Path(u"two.png"_s), 1, RunHere, error));
        std::unique_ptr<CTamselApp> app;
        StartApp(app, {u"tamsel"_s, Path(u"two.png"_s)});
        CTamselDoc* opened = app->GetMainWnd()->GetActiveDocument();
        QVERIFY(SameBits(RowsFromHead(*opened), RowsFromHead(doc)));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path(u"two.png"_s))});
        CMainFrame* main = app->GetMainWnd();
        const QPoint at = main->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &drop);
        QCOMPARE(app->GetFrames().size(), 2);
        QVERIFY(SameBits(RowsFromHead(*app->GetFrames().last()->GetActiveDocument()),
                         RowsFromHead(doc)));
        for (CMainFrame* frame : app->GetFrames())
            frame->GetActiveDocument()->SetModifiedFlag(false);
        main->close();
    }

    // Opened as a document (文件 > 打开, dropped, named on the command line, from the recent
    // files), a library opens its chooser as 导入IFS does: the entry chosen becomes the pages
    // of the empty document in front, or of a new document beside one that has pages.
    void openedLibraryChoosesAnEntry_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("withPages"); // the document in front has a page
        for (const QString& way : {u"menu"_s, u"drop"_s, u"recent"_s}) {
            QTest::newRow(qPrintable(way + u", empty document"_s)) << way << false;
            QTest::newRow(qPrintable(way + u", document with a page"_s)) << way << true;
        }
        QTest::newRow("command line") << u"command line"_s << false;
    }
    void openedLibraryChoosesAnEntry()
    {
        QFETCH(QString, way);
        QFETCH(bool, withPages);
        const QString path = Path(u"lib.ifs"_s);
        WriteBytes(path, "First {\n 0.5 0 0 0.5 0 0\n 0.5 0 0 0.5 0.5 0\n}\n"
                         "Second {\n 0.5 0 0 0.5 -0.25 0\n 0.5 0 0 0.5 0.25 0\n"
                         " 0.5 0 0 0.5 0 0.5\n}\n");
        ProfileSettings().clear();
        if (way == u"recent"_s)
            ProfileSettings().setValue(u"Recent File List/File1"_s, path);
        std::unique_ptr<CTamselApp> app;
        m_ui->dialogHandler = PickRow(1);
        if (way == u"command line"_s) {
            StartApp(app, {u"tamsel"_s, path});
        } else {
            m_ui->dialogHandler = {};
            StartApp(app);
            if (withPages)
                QTest::mouseClick(ConsoleControl(app->GetMainWnd(), IDC_ADD_PAGE), Qt::LeftButton);
            m_ui->dialogHandler = PickRow(1);
            CMainFrame* main = app->GetMainWnd();
            if (way == u"menu"_s) {
                m_ui->fileNames = {path};
                Choose(main, ID_FILE_OPEN);
            } else if (way == u"drop"_s) {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(path)});
                const QPoint at = main->rect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(main, &enter);
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(main, &drop);
            } else {
                ChooseRecentFile(main);
            }
        }
        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.join(u'\n')));
        QCOMPARE(m_ui->dialogTitles, QStringList{u"选择 IFS：lib.ifs"_s});
        QCOMPARE(app->GetFrames().size(), withPages ? 2 : 1);
        const CTamselDoc* imported = app->GetFrames().last()->GetActiveDocument();
        // The head is the last map: pages are added in front.
        QCOMPARE(RowsFromHead(*imported), (QList<Row>{{0.5, 0, 0, 0.5, 0, 0.5},
                                                      {0.5, 0, 0, 0.5, 0.25, 0},
                                                      {0.5, 0, 0, 0.5, -0.25, 0}}));
        QCOMPARE(imported->UndoStack().count(), 1);
        if (withPages)
            QCOMPARE(RowsFromHead(*app->GetMainWnd()->GetActiveDocument()).size(), 1);
        for (CMainFrame* frame : app->GetFrames())
            frame->GetActiveDocument()->SetModifiedFlag(false);
    }

    // Cancelled, the chooser opens nothing: the program starts with an empty document, and the
    // library stays among the recent files.
    void cancelledChooserOfAnOpenedLibraryOpensNothing()
    {
        const QString path = Path(u"lib.ifs"_s);
        WriteBytes(path, "Only {\n 0.5 0 0 0.5 0 0\n 0.5 0 0 0.5 0.5 0\n}\n");
        ProfileSettings().clear();
        ProfileSettings().setValue(u"Recent File List/File1"_s, path);
        m_ui->dialogHandler = PickRow(0, false);
        std::unique_ptr<CTamselApp> app;
        StartApp(app, {u"tamsel"_s, path});
        QCOMPARE(app->GetFrames().size(), 1);
        QVERIFY(!app->GetMainWnd()->GetActiveDocument()->GetPageHead());
        ChooseRecentFile(app->GetMainWnd());
        QCOMPARE(m_ui->dialogTitles.size(), 2);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(app->GetFrames().size(), 1);
        QVERIFY(!app->GetMainWnd()->GetActiveDocument()->GetPageHead());
        QCOMPARE(app->RecentFiles().Paths(), QStringList{path});
    }

    // The switches through the program itself.
    void listPrintsTheNames()
    {
        const Run run = Tamsel({u"--list"_s, Classic()});
        QCOMPARE(run.exitCode, 0);
        CIfsLibrary library;
        QString error;
        QVERIFY(library.Load(Classic(), error));
        QCOMPARE(run.out, library.Names().join(u'\n') + u'\n');
        const Run none = Tamsel({u"--list"_s, Path(u"missing.ifs"_s)});
        QVERIFY(none.exitCode != 0);
        QVERIFY(none.err.startsWith(u"tamsel: "_s));
    }

    void renderDrawsEveryClassicEntry()
    {
        // The unit square of 600 pixels at an image zoom of 1 on 90 pixels.
        WriteBytes(Path(u"conf.ini"_s),
                   "Kuan:90\r\nGao:90\r\nZuo:5\r\nYou:5\r\nShang:5\r\nXia:5\r\n"
                   "TuPianFangSuo:0.15\r\n");
        CIfsLibrary library;
        QString error;
        QVERIFY(library.Load(Classic(), error));
        for (const QString& name : library.Names()) {
            const QString image = Path(name + u".png"_s);
            const Run run =
                Tamsel({u"--render"_s, Classic(), image, u"--entry"_s, name, u"--seed"_s, u"1"_s});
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
            Tamsel({u"--render"_s, Classic(), Path(u"x.png"_s), u"--entry"_s, u"Nope"_s});
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY(unknown.err.contains(u"Nope"_s));
        QVERIFY(unknown.err.contains(u"Fern、SierpinskiTriangle"_s));
        QVERIFY(!QFile::exists(Path(u"x.png"_s)));
        const Run unchosen = Tamsel({u"--render"_s, Classic(), Path(u"x.png"_s)});
        QCOMPARE(unchosen.exitCode, 1);
        QVERIFY(unchosen.err.contains(u"Spiral"_s));
    }

    // A document's pages as one library entry, which reads back as the same pages.
    void toIfsWritesAnEntry()
    {
        CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
        doc.AddPageWith({0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
        doc.AddPageWith({1.0 / 3, 0, 0, 1.0 / 3, -1e-5, 2.0 / 3});
        QVERIFY(doc.OnSaveDocument(Path(u"doc.ifst"_s)));
        const Run run = Tamsel({u"--to-ifs"_s, Path(u"doc.ifst"_s), u"My IFS"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith(u"My IFS {\n"_s));
        QVERIFY(run.out.contains(u"0.1 0.2 0.3 0.4 0.5 0.6 0.5\n"_s));
        WriteBytes(Path(u"out.ifs"_s), run.out.toUtf8());
        CTamselDoc back(m_ui->documentHost, &m_ui->editors);
        QString error;
        QVERIFY2(back.ImportIfs(Path(u"out.ifs"_s), error, u"My IFS"_s), qPrintable(error));
        QVERIFY(SameBits(RowsFromHead(back), RowsFromHead(doc)));
        QCOMPARE(Tamsel({u"--to-ifs"_s, Path(u"doc.ifst"_s), u"a{b"_s}).exitCode, 2);
        QCOMPARE(Tamsel({u"--to-ifs"_s, Path(u"doc.ifst"_s)}).exitCode, 2);
    }

    void helpNamesTheSwitches()
    {
        const Run run = Tamsel({u"--help"_s});
        QCOMPARE(run.exitCode, 0);
        for (const QString& name : {u"--list"_s, u"--entry"_s, u"--to-ifs"_s, u"--render"_s})
            QVERIFY2(run.out.contains(name), qPrintable(name));
    }

    // A picture drawn again from its own pages, settings and seed is the same file.
    void pictureRendersAgainByteForByte()
    {
        WriteBytes(Path(u"conf.ini"_s), "Kuan:150\r\nGao:120\r\nHuaBi:10,20,30\r\n");
        WriteBytes(Path(u"tri.txt"_s), "0.5,0,0,0.5,0,0;\r\n0.5,0,0,0.5,0.5,0;\r\n"
                                       "0.5,0,0,0.5,0.25,0.5;\r\n0.1,0,0,0.1,0,0;\r\n");
        QCOMPARE(Tamsel({u"--render"_s, u"tri.txt"_s, u"old.png"_s, u"--seed"_s, u"9"_s}).exitCode,
                 0);
        // Other settings now: the picture's own are used.
        WriteBytes(Path(u"conf.ini"_s), "Kuan:300\r\nHuaBi:200,0,0\r\n");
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

QTEST_MAIN(TestLibrary)
#include "test_library.moc"
