#include "CAppFixture.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "FrameCommands.h"
#include "RunHere.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "base/CommandIds.h"
#include "base/Random.h"
#include "dialogs/CIfsLibraryDlg.h"
#include "export/CImageExport.h"
#include "model/CCopyPage.h"
#include "model/CIfsLibrary.h"
#include "model/CTamselDoc.h"
#include "ui/CQtUiServices.h"
#include "ui/ProfileSettings.h"

#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Row = CCopyPage::Coefficients;

// What the user does in the chooser: picks the entry in row `row` with a click and presses
// 确定 (or 取消 when `accept` is false).
std::function<int(QDialog&)> PickRow(int row, bool accept = true)
{
    // Row and button are captured by value because the handler is stored in the UI services and
    // runs later, from inside the import, when the arguments of PickRow are long gone.
    return [row, accept](QDialog& dialog) {
        auto* chooser = qobject_cast<CIfsLibraryDlg*>(&dialog);
        // A different dialog than the chooser is turned down, so an import that opens the wrong
        // one ends as cancelled and the page comparison of the test fails, instead of a null
        // pointer being used.
        if (!chooser)
            return int(QDialog::Rejected);
        // The dialog has to be shown before the click, since the rectangles of the list items
        // depend on the laid-out list. The scrolling is needed too: a row further down, as in the
        // long classic collection, would otherwise have its centre outside the viewport and the
        // click would miss it.
        dialog.show();
        QListWidget* list = chooser->EntryList();
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        QPushButton* button =
            chooser->Buttons()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        // If the click chose nothing and 确定 is disabled, no button is pressed and the dialog keeps
        // its initial result, which is QDialog::Rejected.
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        // Clicking a button ends in accept or reject, which set the result without a nested event
        // loop; the import receives the same code it would get from a modal dialog.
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

class TestLibrary : public QObject, private CAppFixture
{
    Q_OBJECT

    std::unique_ptr<CTemporaryWorkingDir> m_pDir;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }

private slots:
    void init()
    {
        m_pDir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_pDir->isValid());
        InitApp();
        g_fImageZoom = g_fPointDensity = 1.0f;
        Random::Seed(7);
    }
    void cleanup()
    {
        CleanupApp();
        m_pDir.reset();
    }

    // A library in a file: the chooser lists it, and the entry clicked becomes the pages the
    // same numbers give as lines of an IFS text file, with the zoom fitted to its attractor (the
    // lines' zoom would leave it off the canvas), in one undo step.
    void chosenEntryImportsAsItsLines()
    {
        QVERIFY(WriteBytes(Path(u"lib.ifs"_s),
                           "Small { ; a comment\n"
                           "  0.5 0 0 0.5 0 0 0.3\n  0.5 0 0 0.5 2.5 0 0.7\n}\n"
                           "Other {\n  0.1 0 0 0.1 -4 0\n  0.1 0 0 0.1 0 1\n}\n"));
        QVERIFY(WriteBytes(Path(u"lines.txt"_s), "0.1,0,0,0.1,-4,0;\r\n0.1,0,0,0.1,0,1;\r\n"));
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
        QCOMPARE(PagesFromHead(doc), PagesFromHead(expected));
        // The box's left end, x = -4 / 0.9, 30 of the frame's 600 pixels inside it.
        QCOMPARE(g_fCanvasZoom, float(600 * (4 / 0.9) / 270));
        QCOMPARE(doc.UndoStack().count(), 1);
        doc.OnEditUndo();
        QVERIFY(!doc.GetPageHead());
        QCOMPARE(g_fCanvasZoom, 1.0f);
    }

    void cancelledChooserChangesNothing()
    {
        QVERIFY(WriteBytes(Path(u"lib.ifs"_s), "A {\n 0.5 0 0 0.5 0 3\n 0.5 0 0 0.5 1 0\n}\n"));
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
                    // Uniting one-pixel rectangles gives the smallest box around the drawn pixels,
                    // from which both the size and the place of the hole are worked out.
                    bounds |= QRect(x, y, 1, 1);
                }
        // The triangle fills 90 % of the side and about a quarter of its area is drawn
        // (the Sierpinski triangle of 5 levels on 57 pixels).
        QVERIFY2(bounds.width() >= 55 && bounds.width() <= 60,
                 qPrintable(QString::number(bounds.width())));
        // 57 * 57 / 2 is 1624 in whole numbers, the area of a solid triangle of that width and
        // height, so a filled shape fails. The lower bound of 400 catches a picture with just a
        // few scattered points.
        QVERIFY(set > 400 && set < 57 * 57 / 2);
        // The centre of the box lies halfway down; a sixth of the height more is two thirds of the
        // way down, the centroid of a triangle standing on its base. For a box 57 high that is 9
        // pixels below the centre, well inside the large hole.
        const QPoint middle = bounds.center() + QPoint(0, bounds.height() / 6);
        QCOMPARE(picture.pixel(middle), qRgb(255, 255, 255));
    }

    // Every entry of the collection that ships imports through the chooser into pages within
    // the picture of a canvas zoom of 1, fitted with the frame's margin.
    void classicCollectionImportsEveryEntry()
    {
        CIfsLibrary library;
        QString error;
        QVERIFY(library.Load(ClassicCollection(), error));
        for (int row = 0; row < library.Entries().size(); ++row) {
            const CIfsLibrary::Entry& entry = library.Entries()[row];
            CTamselDoc doc(m_ui->documentHost, &m_ui->editors);
            g_fCanvasZoom = 5.0f;
            m_ui->fileNames = {ClassicCollection()};
            m_ui->dialogHandler = PickRow(row);
            doc.OnImportIfs();
            QList<Row> expected = entry.Rows();
            std::reverse(expected.begin(), expected.end());
            QCOMPARE(PagesFromHead(doc), expected);
            QVERIFY2(g_fCanvasZoom >= 1.0f && g_fCanvasZoom <= 1.12f, qPrintable(entry.Name()));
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
        const QString folder = QFileInfo(ClassicCollection()).absolutePath();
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
            QVERIFY(WriteBytes(kinds + u'/' + name, "x"));
        const auto dialog = CQtUiServices::CreateSaveDialog(nullptr, filter, {});
        QCOMPARE(ShownFiles(*dialog, kinds, 3), (QStringList{u"a.txt"_s, u"b.ifs"_s, u"c.png"_s}));
        QCOMPARE(ShownFiles(*dialog, folder, 1), QStringList{u"classic.ifs"_s});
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
        Start({u"tamsel"_s, Path(u"two.png"_s)});
        CTamselDoc* opened = Main()->GetActiveDocument();
        QVERIFY(SameBits(PagesFromHead(*opened), PagesFromHead(doc)));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path(u"two.png"_s))});
        CMainFrame* main = Main();
        const QPoint at = main->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &drop);
        QCOMPARE(m_app->GetFrames().size(), 2);
        QVERIFY(SameBits(PagesFromHead(*m_app->GetFrames().last()->GetActiveDocument()),
                         PagesFromHead(doc)));
        for (CMainFrame* frame : m_app->GetFrames())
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
        QVERIFY(WriteBytes(path, "First {\n 0.5 0 0 0.5 0 0\n 0.5 0 0 0.5 0.5 0\n}\n"
                                 "Second {\n 0.5 0 0 0.5 -0.25 0\n 0.5 0 0 0.5 0.25 0\n"
                                 " 0.5 0 0 0.5 0 0.5\n}\n"));
        if (way == u"recent"_s)
            ProfileSettings().setValue(u"Recent File List/File1"_s, path);
        m_ui->dialogHandler = PickRow(1);
        if (way == u"command line"_s) {
            Start({u"tamsel"_s, path});
        } else {
            m_ui->dialogHandler = {};
            Start();
            if (withPages)
                QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
            m_ui->dialogHandler = PickRow(1);
            CMainFrame* main = Main();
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
        QCOMPARE(m_app->GetFrames().size(), withPages ? 2 : 1);
        const CTamselDoc* imported = m_app->GetFrames().last()->GetActiveDocument();
        // The head is the last map: pages are added in front.
        QCOMPARE(PagesFromHead(*imported), (QList<Row>{{0.5, 0, 0, 0.5, 0, 0.5},
                                                       {0.5, 0, 0, 0.5, 0.25, 0},
                                                       {0.5, 0, 0, 0.5, -0.25, 0}}));
        QCOMPARE(imported->UndoStack().count(), 1);
        if (withPages)
            QCOMPARE(PagesFromHead(*Main()->GetActiveDocument()).size(), 1);
        for (CMainFrame* frame : m_app->GetFrames())
            frame->GetActiveDocument()->SetModifiedFlag(false);
    }

    // Cancelled, the chooser opens nothing: the program starts with an empty document, and the
    // library stays among the recent files.
    void cancelledChooserOfAnOpenedLibraryOpensNothing()
    {
        const QString path = Path(u"lib.ifs"_s);
        QVERIFY(WriteBytes(path, "Only {\n 0.5 0 0 0.5 0 0\n 0.5 0 0 0.5 0.5 0\n}\n"));
        ProfileSettings().setValue(u"Recent File List/File1"_s, path);
        m_ui->dialogHandler = PickRow(0, false);
        Start({u"tamsel"_s, path});
        QCOMPARE(m_app->GetFrames().size(), 1);
        QVERIFY(!Main()->GetActiveDocument()->GetPageHead());
        ChooseRecentFile(Main());
        QCOMPARE(m_ui->dialogTitles.size(), 2);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(m_app->GetFrames().size(), 1);
        QVERIFY(!Main()->GetActiveDocument()->GetPageHead());
        QCOMPARE(m_app->RecentFiles().Paths(), QStringList{path});
    }
};

TAMSEL_TEST_MAIN(TestLibrary)
#include "test_library.moc"
