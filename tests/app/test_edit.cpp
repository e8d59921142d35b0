#include "CAppFixture.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "FrameCommands.h"
#include "MouseMove.h"
#include "PageEditorOf.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TypeText.h"
#include "app/CMainFrame.h"
#include "app/CTamselApp.h"
#include "base/CommandIds.h"
#include "base/Random.h"
#include "canvas/CTamselView.h"
#include "dialogs/CPageEditorDlg.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Coefficients = CCopyPage::Coefficients;

// Small pages with room between them on a canvas of 1400 × 1000 pixels; (235, 245) lies inside
// kAside, away from every handle.
const QString kAsideLine = u"0.25,0,0,0.25,-0.7,0.5;"_s;
constexpr QPoint kInsideAside(235, 245);

// A document as the test sees it, every number exact: the pages from the head with their
// numbers, coefficients and probabilities in hexadecimal floating point (so -0 and 0 differ),
// the current and the highlighted page, and how maps are chosen.
QString StateOf(const CTamselDoc* doc)
{
    QStringList pages;
    for (const CCopyPage* page = doc->GetPageHead(); page; page = page->m_pNext) {
        QString text = QString::number(page->m_nId) + u':';
        for (double value : page->GetCoefficients()) {
            char hex[40];
            std::snprintf(hex, sizeof hex, "%a ", value);
            text += QLatin1StringView(hex);
        }
        char hex[40];
        std::snprintf(hex, sizeof hex, "p=%a", page->GetProbability());
        pages << text + QLatin1StringView(hex);
    }
    const auto idOf = [](const CCopyPage* page) { return page ? page->m_nId : 0; };
    return pages.join(u" | "_s) + u" cur=%1 hi=%2 by-probability=%3"_s.arg(idOf(doc->GetCurPage()))
                                      .arg(idOf(g_pHighlightPage))
                                      .arg(doc->UsesProbabilities());
}

} // namespace

class TestEdit : public QObject, private CAppFixture
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private:
    QTemporaryDir m_dir;

    CTSCtrl& Editor() const { return PageEditorOf(*Doc()); }

    // The application with its main window, large enough for the test pages.
    void Start()
    {
        CAppFixture::Start();
        Main()->setWindowState(Qt::WindowNoState);
        Main()->resize(1500, 1200);
        QTRY_VERIFY(View()->width() >= 1400 && View()->height() >= 1000);
    }
    void Keys(CMainFrame* frame, const QString& keys)
    {
        QTest::keySequence(frame, QKeySequence(keys));
    }
    void Click(int nID) { QTest::mouseClick(ConsoleControl(Main(), nID), Qt::LeftButton); }
    void Drag(QPoint from, const QList<QPoint>& path)
    {
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        for (const QPoint& to : path)
            QTest::mouseMove(View(), to);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, path.isEmpty() ? from : path.last());
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        return WriteTestFile(m_dir, name, bytes);
    }
    // Lets the event loop run until it waits for events: the program is idle, and the frames
    // update their commands as they do then.
    void Idle()
    {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bool Enabled(int nID)
    {
        emit MenuOf(nID)->aboutToShow();
        return ItemOf(Main(), nID)->isEnabled();
    }
    QMenu* MenuOf(int nID)
    {
        for (QAction* top : Main()->menuBar()->actions())
            if (top->menu()->actions().contains(ItemOf(Main(), nID)))
                return top->menu();
        return nullptr;
    }
    // The canvas and the page editor show the document as it is: the frames layer is what a
    // view that has just been made draws, and the editor lists every page and holds the
    // current page's values.
    void VerifyShown()
    {
        CTamselView fresh(Doc());
        fresh.resize(View()->size());
        fresh.grab(); // composes off screen, the main window stays the active one
        QCOMPARE(View()->GetLayer(CTamselView::Layer::Frames).Image(),
                 fresh.GetLayer(CTamselView::Layer::Frames).Image());
        if (Editor().Window())
            QCOMPARE(Editor().Window()->PageList()->model()->rowCount(), PageCount(*Doc()));
        const CCopyPage* current = Doc()->GetCurPage();
        if (current && Editor().Window()) {
            QCOMPARE(Editor().Window()->Edit(IDC_A)->text(),
                     QString::number(current->m_a, 'g', 15));
            QCOMPARE(Editor().Window()->Edit(IDC_F)->text(),
                     QString::number(current->m_f, 'g', 15));
        }
    }

private slots:
    void init()
    {
        InitApp();
        g_pHighlightPage = nullptr;
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { CleanupApp(); }

    void menuHoldsRedoAfterUndo()
    {
        Start();
        QAction* undo = ItemOf(Main(), 57643);
        QAction* redo = ItemOf(Main(), 57644);
        QVERIFY(undo && redo);
        QCOMPARE(redo->text(), u"重做(&R)\tCtrl+Y"_s);
        QCOMPARE(undo->statusTip(), u"撤消上一操作"_s);
        QCOMPARE(redo->statusTip(), u"重做上次撤消的操作"_s);
        const QList<QAction*> items = MenuOf(57643)->actions();
        QCOMPARE(items.indexOf(redo), items.indexOf(undo) + 1);
        QVERIFY(items[items.indexOf(redo) + 1]->isSeparator());
    }

    // Every kind of change, one after another through the console bar, the keys, the mouse and
    // the page editor; then undone step by step back to the empty document and redone again,
    // the exact document at every step.
    void undoAndRedoWalkTheWholeHistory()
    {
        Start();
        Random::Seed(11);
        QStringList states{StateOf(Doc())};
        const auto done = [&] { states << StateOf(Doc()); };

        m_ui->fileNames = {WriteFile(u"two.txt"_s, "0.25,0,0,0.25,-0.7,0.5;\r\n"
                                                   "0.2,0,0,0.2,0.6,0.7;\r\n")};
        Click(IDC_IMPORT_IFS);
        QCOMPARE(PagesFromHead(*Doc()), (QList<Coefficients>{{0.2, 0, 0, 0.2, 0.6, 0.7}, kAside}));
        done();

        QGuiApplication::clipboard()->setText(
            u"0.3,0,0,0.3,0.1,0.6;\n0.1,0.05,-0.05,0.1,-0.3,0.2;"_s);
        Keys(Main(), u"Ctrl+V"_s);
        QCOMPARE(PageCount(*Doc()), 4);
        done();

        Drag(kInsideAside, {{250, 255}, {265, 260}, {295, 285}});
        QCOMPARE(Doc()->GetCurPage()->m_e, -0.7 + 60 / 600.0);
        done();

        Click(IDC_ADD_PAGE);
        QCOMPARE(PageCount(*Doc()), 5);
        done();

        Click(IDC_EDIT_PAGE);
        QVERIFY(QTest::qWaitForWindowExposed(Editor().Window()));
        QLineEdit* a = Editor().Window()->Edit(IDC_A);
        QTest::mouseClick(a, Qt::LeftButton);
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
        TypeText(a, u"0.125"_s);
        QTest::mouseClick(Editor().Window()->Button(IDC_MODIFY), Qt::LeftButton);
        QCOMPARE(Doc()->GetCurPage()->m_a, 0.125);
        done();

        QLineEdit* probability = Editor().Window()->Edit(IDC_PROBABILITY);
        QTest::mouseClick(probability, Qt::LeftButton);
        QTest::keyClick(probability, Qt::Key_A, Qt::ControlModifier);
        TypeText(probability, u"0.5"_s);
        QTest::mouseClick(Editor().Window()->Button(IDC_MODIFY), Qt::LeftButton);
        QCOMPARE(Doc()->GetCurPage()->GetProbability(), 0.5);
        done();

        QTest::mouseClick(a, Qt::LeftButton);
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
        TypeText(a, u"0.375"_s);
        QTest::mouseClick(Editor().Window()->Button(IDC_NEW_PAGE), Qt::LeftButton);
        QCOMPARE(PageCount(*Doc()), 6);
        QCOMPARE(Doc()->GetCurPage(), Doc()->GetPageHead());
        QCOMPARE(Doc()->GetCurPage()->m_a, 0.375);
        done();

        Main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Main()));
        Click(IDC_DELETE_PAGE);
        QCOMPARE(PageCount(*Doc()), 5);
        done();

        const Coefficients cut = Doc()->GetCurPage()->GetCoefficients();
        Keys(Main(), u"Ctrl+X"_s);
        QCOMPARE(PageCount(*Doc()), 4);
        // The clipboard holds the page's line, every number reading back exactly.
        const QString line = QGuiApplication::clipboard()->text();
        QVERIFY(line.endsWith(u';'));
        const QStringList numbers = line.chopped(1).split(u',');
        QCOMPARE(numbers.size(), 6);
        Coefficients read{};
        for (int k = 0; k < 6; ++k)
            read[k] = numbers[k].toDouble();
        QVERIFY(SameBits(read, cut));
        done();

        Choose(Main(), ID_EDIT_PROBABILITIES_BY_AREA);
        QVERIFY(Doc()->GetPageHead()->GetProbability() < 1);
        done();

        Choose(Main(), ID_EDIT_USE_PROBABILITIES);
        QVERIFY(Doc()->UsesProbabilities());
        done();

        QCOMPARE(states.size(), 12);
        for (qsizetype i = states.size() - 1; i > 0; --i) {
            QVERIFY(Enabled(57643));
            Keys(Main(), u"Ctrl+Z"_s);
            QCOMPARE(StateOf(Doc()), states[i - 1]);
            VerifyShown();
        }
        QVERIFY(!Enabled(57643));
        Keys(Main(), u"Ctrl+Z"_s);
        QCOMPARE(StateOf(Doc()), states[0]);
        for (qsizetype i = 1; i < states.size(); ++i) {
            QVERIFY(Enabled(57644));
            Keys(Main(), u"Ctrl+Y"_s);
            QCOMPARE(StateOf(Doc()), states[i]);
            VerifyShown();
        }
        QVERIFY(!Enabled(57644));
    }

    void undoAndRedoKeysAndItems_data()
    {
        QTest::addColumn<QString>("keys"); // empty: the menu item
        QTest::addColumn<int>("nID");
        QTest::addColumn<int>("pages");
        QTest::newRow("Ctrl+Z") << u"Ctrl+Z"_s << 0 << 0;
        QTest::newRow("Alt+Backspace") << u"Alt+Backspace"_s << 0 << 0;
        QTest::newRow("撤消") << QString() << 57643 << 0;
        QTest::newRow("Ctrl+Y") << u"Ctrl+Y"_s << 0 << 2;
        QTest::newRow("Ctrl+Shift+Z") << u"Ctrl+Shift+Z"_s << 0 << 2;
        QTest::newRow("重做") << QString() << 57644 << 2;
    }
    void undoAndRedoKeysAndItems()
    {
        QFETCH(QString, keys);
        QFETCH(int, nID);
        QFETCH(int, pages);
        Start();
        Click(IDC_ADD_PAGE);
        Click(IDC_ADD_PAGE);
        Keys(Main(), u"Ctrl+Z"_s);
        QCOMPARE(PageCount(*Doc()), 1);
        if (keys.isEmpty())
            Choose(Main(), nID);
        else
            Keys(Main(), keys);
        QCOMPARE(PageCount(*Doc()), pages);
    }

    void dragIsOneStepWhenItChangesAPage_data()
    {
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("step");
        QTest::newRow("several movements")
            << QList<QPoint>{{240, 250}, {260, 250}, {280, 300}} << Qt::KeyboardModifiers() << true;
        QTest::newRow("away and back")
            << QList<QPoint>{{300, 300}, {235, 245}} << Qt::KeyboardModifiers() << true;
        QTest::newRow("no movement") << QList<QPoint>{} << Qt::KeyboardModifiers() << false;
        QTest::newRow("Shift only looks") << QList<QPoint>{{260, 250}, {280, 300}}
                                          << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }
    void dragIsOneStepWhenItChangesAPage()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, step);
        Start();
        QGuiApplication::clipboard()->setText(kAsideLine);
        Keys(Main(), u"Ctrl+V"_s);
        const QString pasted = StateOf(Doc());
        QTest::mousePress(View(), Qt::LeftButton, modifiers, kInsideAside);
        const QString pressed = StateOf(Doc()); // the page is now current and highlighted
        for (const QPoint& to : path)
            SendMouseMove(View(), to, Qt::LeftButton, modifiers);
        QTest::mouseRelease(View(), Qt::LeftButton, modifiers,
                            path.isEmpty() ? kInsideAside : path.last());
        const QString dragged = StateOf(Doc());
        if (!step)
            QCOMPARE(dragged, pressed);
        // With a step the drag is undone from its press on, so the page is no longer current;
        // without one the paste is undone.
        Keys(Main(), u"Ctrl+Z"_s);
        if (step)
            QCOMPARE(StateOf(Doc()), pasted);
        else
            QCOMPARE(PageCount(*Doc()), 0);
        Keys(Main(), u"Ctrl+Y"_s);
        QCOMPARE(StateOf(Doc()), step ? dragged : pasted);
    }

    // A deleted or cut page comes back at its place in the list, with its number.
    void deletedPageComesBackInItsPlace_data()
    {
        QTest::addColumn<int>("position"); // from the head
        QTest::addColumn<QString>("keys"); // empty: "删除页"
        for (int position : {0, 1, 3}) {
            QTest::addRow("删除页 at %d", position) << position << QString();
            QTest::addRow("Ctrl+X at %d", position) << position << u"Ctrl+X"_s;
        }
    }
    void deletedPageComesBackInItsPlace()
    {
        QFETCH(int, position);
        QFETCH(QString, keys);
        Start();
        QGuiApplication::clipboard()->setText(
            u"0.1,0,0,0.1,0,0;\n0.2,0,0,0.2,0,0;\n0.3,0,0,0.3,0,0;\n0.4,0,0,0.4,0,0;"_s);
        Keys(Main(), u"Ctrl+V"_s);
        CCopyPage* page = Doc()->GetPageHead();
        for (int i = 0; i < position; ++i)
            page = page->m_pNext;
        Doc()->SelectPage(page);
        g_pHighlightPage = page;
        const QString before = StateOf(Doc());
        if (keys.isEmpty())
            Click(IDC_DELETE_PAGE);
        else
            Keys(Main(), keys);
        const QString after = StateOf(Doc());
        QCOMPARE(PageCount(*Doc()), 3);
        Keys(Main(), u"Ctrl+Z"_s);
        QCOMPARE(StateOf(Doc()), before);
        Keys(Main(), u"Ctrl+Y"_s);
        QCOMPARE(StateOf(Doc()), after);
    }

    void modifiedFlagFollowsTheHistory_data()
    {
        // After two pages, a save and a third page: keys, or "增加页" for the console button.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("modified");
        const QString add = u"增加页"_s;
        QTest::newRow("the third page") << QStringList{} << true;
        QTest::newRow("back at the save") << QStringList{u"Ctrl+Z"_s} << false;
        QTest::newRow("before the save") << QStringList{u"Ctrl+Z"_s, u"Ctrl+Z"_s} << true;
        QTest::newRow("back, then forward to the save")
            << QStringList{u"Ctrl+Z"_s, u"Ctrl+Z"_s, u"Ctrl+Y"_s} << false;
        QTest::newRow("forward past the save") << QStringList{u"Ctrl+Z"_s, u"Ctrl+Y"_s} << true;
        QTest::newRow("a new branch at the save") << QStringList{u"Ctrl+Z"_s, add} << true;
        QTest::newRow("a new branch at the save undone")
            << QStringList{u"Ctrl+Z"_s, add, u"Ctrl+Z"_s} << false;
        // The branch that led to the save is gone: the saved pages cannot come back by undo
        // or redo, only by a save.
        QTest::newRow("a new branch before the save")
            << QStringList{u"Ctrl+Z"_s, u"Ctrl+Z"_s, add} << true;
        QTest::newRow("a new branch before the save undone")
            << QStringList{u"Ctrl+Z"_s, u"Ctrl+Z"_s, add, u"Ctrl+Z"_s} << true;
    }
    void modifiedFlagFollowsTheHistory()
    {
        QFETCH(QStringList, actions);
        QFETCH(bool, modified);
        Start();
        Click(IDC_ADD_PAGE);
        Click(IDC_ADD_PAGE);
        const QString saved = m_dir.filePath(u"saved.ifst"_s);
        QFile::remove(saved); // left by an earlier row: the save dialog would ask to replace it
        m_ui->fileNames = {saved};
        Keys(Main(), u"Ctrl+S"_s);
        QVERIFY(!Doc()->IsModified());
        Click(IDC_ADD_PAGE);
        QVERIFY(Doc()->IsModified());
        for (const QString& action : actions) {
            if (action == u"增加页"_s)
                Click(IDC_ADD_PAGE);
            else
                Keys(Main(), action);
        }
        QCOMPARE(Doc()->IsModified(), modified);
        // "新建" asks exactly when the document is modified.
        m_ui->answers = {CUiServices::Answer::No};
        Choose(Main(), ID_FILE_NEW);
        QCOMPARE(m_ui->messages,
                 modified ? QStringList{u"是否保存对 saved.ifst 的更改?"_s} : QStringList{});
        QCOMPARE(PageCount(*Doc()), 0);
    }

    void newAndOpenStartACleanHistory()
    {
        Start();
        Click(IDC_ADD_PAGE);
        m_ui->answers = {CUiServices::Answer::No};
        Choose(Main(), ID_FILE_NEW);
        QVERIFY(!Enabled(57643));
        QVERIFY(!Enabled(57644));
        Keys(Main(), u"Ctrl+Z"_s);
        QCOMPARE(PageCount(*Doc()), 0);
        QVERIFY(!Doc()->IsModified());

        m_ui->fileNames = {WriteFile(u"one.ifst"_s, "0.5,0,0,0.5,0,0\n")};
        Choose(Main(), ID_FILE_OPEN);
        CMainFrame* opened = m_app->GetFrames().last();
        QVERIFY(opened != Main());
        CTamselDoc* doc = opened->GetActiveDocument();
        QCOMPARE(PageCount(*doc), 1);
        QVERIFY(!doc->IsModified());
        QVERIFY(!doc->UndoStack().canUndo());
        Keys(opened, u"Ctrl+Z"_s);
        QCOMPARE(PageCount(*doc), 1);
    }

    void copyAndPasteBetweenFramesIsExact()
    {
        Start();
        // Numbers that no fixed count of decimals carries: they must come back bit for bit.
        const Coefficients awkward{0.1 + 0.2, 1.0 / 3, -0.0, 1e-300, 5e-324, -2.5e-8};
        CCopyPage* page = Doc()->AddPageWith(awkward);
        Doc()->SelectPage(page);
        Keys(Main(), u"Ctrl+C"_s);
        QVERIFY(Enabled(57637));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"0.30000000000000004,0.3333333333333333,-0,1e-300,5e-324,-2.5e-08;"_s);

        Choose(Main(), ID_FILE_NEW_FRAME);
        CMainFrame* second = m_app->GetFrames().last();
        QVERIFY(second != Main());
        QVERIFY(QTest::qWaitForWindowActive(second));
        Keys(second, u"Ctrl+V"_s);
        CTamselDoc* other = second->GetActiveDocument();
        QCOMPARE(PageCount(*other), 1);
        QVERIFY(SameBits(other->GetPageHead()->GetCoefficients(), awkward));
        QVERIFY(other->GetPageHead()->m_nId != page->m_nId);
        QVERIFY(other->IsModified());
        QCOMPARE(PageCount(*Doc()), 1);

        // Cut in the second frame, paste twice in the first: one page less there, two more here.
        other->SelectPage(other->GetPageHead());
        Keys(second, u"Ctrl+X"_s);
        QCOMPARE(PageCount(*other), 0);
        Main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Main()));
        Keys(Main(), u"Ctrl+V"_s);
        Keys(Main(), u"Shift+Ins"_s);
        const QList<Coefficients> rows = PagesFromHead(*Doc());
        QCOMPARE(rows.size(), 3);
        for (const Coefficients& row : rows)
            QVERIFY(SameBits(row, awkward));
        // The cut is one step: undone, the page is back.
        second->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second));
        Keys(second, u"Ctrl+Z"_s);
        QCOMPARE(PageCount(*other), 1);
        QVERIFY(SameBits(other->GetPageHead()->GetCoefficients(), awkward));
    }

    // The import's step holds the canvas zoom it fitted: undo gives back the zoom it replaced
    // and redo fits it again, the canvas's grid labels following each time.
    void undoOfTheImportRestoresTheZoom_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<float>("fitted");
        QTest::newRow("zoom 5") << QByteArray("0.5,0,0,0.5,0,-5;\r\n0.5,0,0,0.5,1,1;\r\n") << 5.0f;
        QTest::newRow("beyond the float range")
            << QByteArray("0.5,0,0,0.5,1e39,0;\r\n0.5,0,0,0.5,1,1;\r\n") << FLT_MAX;
    }
    void undoOfTheImportRestoresTheZoom()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(float, fitted);
        Start();
        g_fCanvasZoom = 2.0f;
        Doc()->SetModifiedFlag(false);
        const QString empty = StateOf(Doc());
        // The canvas's grid, labels included, is the one a view just made draws at the zoom.
        const auto gridShowsTheZoom = [this] {
            View()->grab();
            CTamselView fresh(Doc());
            fresh.resize(View()->size());
            fresh.grab();
            return View()->GetLayer(CTamselView::Layer::Grid).Image() ==
                   fresh.GetLayer(CTamselView::Layer::Grid).Image();
        };
        m_ui->fileNames = {WriteFile(u"in.txt"_s, bytes)};
        Click(IDC_IMPORT_IFS);
        const QString imported = StateOf(Doc());
        QCOMPARE(PageCount(*Doc()), 2);
        QCOMPARE(g_fCanvasZoom, fitted);
        QVERIFY(gridShowsTheZoom());
        Keys(Main(), u"Ctrl+Z"_s);
        QCOMPARE(StateOf(Doc()), empty);
        QCOMPARE(g_fCanvasZoom, 2.0f);
        QVERIFY(gridShowsTheZoom());
        QVERIFY(!Doc()->IsModified());
        Keys(Main(), u"Ctrl+Y"_s);
        QCOMPARE(StateOf(Doc()), imported);
        QCOMPARE(g_fCanvasZoom, fitted);
        QVERIFY(gridShowsTheZoom());
        QVERIFY(Doc()->IsModified());
    }

    void pasteAddsThePagesOfAText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Coefficients>>("added"); // from the head
        QTest::newRow("IFS file lines, CR LF")
            << u"0.500000,0.000000,0.000000,0.500000,-0.250000,0.000000;\r\n"
               "0.500000,0.000000,0.000000,0.500000,0.250000,0.000000;\r\n"
               "0.500000,0.000000,0.000000,0.500000,0.000000,0.500000;\r\n"_s
            << QList<Coefficients>{
                   {0.5, 0, 0, 0.5, 0, 0.5}, {0.5, 0, 0, 0.5, 0.25, 0}, {0.5, 0, 0, 0.5, -0.25, 0}};
        QTest::newRow("LF, no semicolon")
            << u"0.5,0,0,0.5,0,0\n0.1,0.2,0.3,0.4,0.5,0.6"_s
            << QList<Coefficients>{{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {0.5, 0, 0, 0.5, 0, 0}};
        QTest::newRow("five fields keep f")
            << u"1,2,3,4,5,7;\n1,2,3,4,6"_s
            << QList<Coefficients>{{1, 2, 3, 4, 6, 7}, {1, 2, 3, 4, 5, 7}};
        QTest::newRow("a short line ends it")
            << u"0.5,0,0,0.5,0,0;\n1,2,3\n0.1,0.1,0.1,0.1,0.1,0.1;"_s
            << QList<Coefficients>{{0.5, 0, 0, 0.5, 0, 0}};
        QTest::newRow("seventh field")
            << u" 0.5, 0, 0, 0.5, 0, 0;,9"_s << QList<Coefficients>{{0.5, 0, 0, 0.5, 0, 0}};
        QTest::newRow("no numbers") << u"hello"_s << QList<Coefficients>{};
        QTest::newRow("beyond the float range")
            << u"0.5,0,0,0.5,1e39,0;"_s << QList<Coefficients>{{0.5, 0, 0, 0.5, 1e39, 0}};
    }
    void pasteAddsThePagesOfAText()
    {
        QFETCH(QString, text);
        QFETCH(QList<Coefficients>, added);
        Start();
        CCopyPage* first = Doc()->AddPageWith(kAside);
        Doc()->SelectPage(first);
        g_fCanvasZoom = 2.0f;
        const QString before = StateOf(Doc());
        const int steps = Doc()->UndoStack().count();
        QGuiApplication::clipboard()->setText(text);
        QVERIFY(Enabled(57637));
        Keys(Main(), u"Ctrl+V"_s);
        QCOMPARE(PagesFromHead(*Doc()), added + QList<Coefficients>{kAside});
        QCOMPARE(g_fCanvasZoom, 2.0f);
        QCOMPARE(Doc()->GetCurPage(), first);
        // All the pages of one paste are one step; a text without pages makes none.
        QCOMPARE(Doc()->UndoStack().count(), steps + (added.isEmpty() ? 0 : 1));
        if (added.isEmpty())
            return;
        Keys(Main(), u"Ctrl+Z"_s);
        QCOMPARE(StateOf(Doc()), before);
    }

    void toolBarAndItemsFollowTheEditCommands()
    {
        Start();
        const auto buttonsEnabled = [this] {
            QList<bool> enabled;
            for (int nID : {57635, 57634, 57637})
                enabled << ToolBarButton(Main(), nID)->isEnabled();
            return enabled;
        };
        Idle();
        QCOMPARE(buttonsEnabled(), (QList<bool>{false, false, false}));
        QGuiApplication::clipboard()->setText(kAsideLine);
        Idle();
        QCOMPARE(buttonsEnabled(), (QList<bool>{false, false, true}));
        Keys(Main(), u"Ctrl+V"_s);
        QVERIFY(Enabled(57643));
        QVERIFY(!Enabled(57644));
        QTest::mousePress(View(), Qt::LeftButton, {}, kInsideAside);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, kInsideAside);
        Idle();
        QCOMPARE(buttonsEnabled(), (QList<bool>{true, true, true}));
        QGuiApplication::clipboard()->clear();
        Idle();
        QCOMPARE(buttonsEnabled(), (QList<bool>{true, true, false}));
        QTest::mouseClick(ToolBarButton(Main(), 57635), Qt::LeftButton);
        QCOMPARE(PageCount(*Doc()), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), kAsideLine);
        Idle();
        QCOMPARE(buttonsEnabled(), (QList<bool>{false, false, true}));
        QVERIFY(Enabled(57643));
        Keys(Main(), u"Ctrl+Z"_s);
        QVERIFY(Enabled(57644));
        QCOMPARE(PageCount(*Doc()), 1);
    }

    // "按概率选择映射" turns the document's switch over; its check mark and the rule in the status
    // bar follow the document, through undo and redo too.
    void probabilitySwitchFollowsTheDocument()
    {
        Start();
        QAction* item = ItemOf(Main(), ID_EDIT_USE_PROBABILITIES);
        QVERIFY(item && item->isCheckable());
        const auto* rule = Main()->findChild<QLabel*>(u"mapRule"_s);
        QVERIFY(rule && rule->isVisible());
        const auto verify = [&](bool on) {
            QCOMPARE(Doc()->UsesProbabilities(), on);
            QCOMPARE(item->isChecked(), on);
            QCOMPARE(rule->text(), on ? u"按概率选择映射"_s : u"每个映射机会相同"_s);
            // Opening the menu shows the same.
            QVERIFY(Enabled(ID_EDIT_USE_PROBABILITIES));
            QCOMPARE(item->isChecked(), on);
        };
        verify(false);
        Choose(Main(), ID_EDIT_USE_PROBABILITIES);
        verify(true);
        QVERIFY(Doc()->IsModified());
        Keys(Main(), u"Ctrl+Z"_s);
        verify(false);
        QVERIFY(!Doc()->IsModified());
        Keys(Main(), u"Ctrl+Y"_s);
        verify(true);
        Choose(Main(), ID_EDIT_USE_PROBABILITIES);
        verify(false);
        QCOMPARE(Doc()->UndoStack().count(), 2);
    }

    // "按面积分配概率" gives the pages shares of their areas |ad − bc| in one undo step; with
    // no page it does not apply.
    void probabilitiesByAreaIsOneStep()
    {
        Start();
        QVERIFY(!Enabled(ID_EDIT_PROBABILITIES_BY_AREA));
        // Areas 0.25, 0.0625 (mirrored) and 0.25 (turned): shares 4/9, 1/9 and 4/9.
        QGuiApplication::clipboard()->setText(
            u"0.5,0,0,0.5,0,0;\n0.25,0,0,-0.25,0.5,0;\n0,0.5,-0.5,0,0,0.5;"_s);
        Keys(Main(), u"Ctrl+V"_s);
        const QString pasted = StateOf(Doc());
        QVERIFY(Enabled(ID_EDIT_PROBABILITIES_BY_AREA));
        const int steps = Doc()->UndoStack().count();
        Choose(Main(), ID_EDIT_PROBABILITIES_BY_AREA);
        QCOMPARE(Doc()->UndoStack().count(), steps + 1);
        const auto shares = [this] {
            QList<double> found;
            for (const CCopyPage* page = Doc()->GetPageHead(); page; page = page->m_pNext)
                found << page->GetProbability();
            return found;
        };
        const QList<double> expected{4 / 9.0, 1 / 9.0, 4 / 9.0};
        const auto verifyShares = [&] {
            const QList<double> found = shares();
            QCOMPARE(found.size(), expected.size());
            for (qsizetype i = 0; i < found.size(); ++i)
                QVERIFY2(std::abs(found[i] - expected[i]) < 1e-12, qPrintable(QString::number(i)));
        };
        verifyShares();
        const QString shared = StateOf(Doc());
        Keys(Main(), u"Ctrl+Z"_s);
        QCOMPARE(StateOf(Doc()), pasted);
        QCOMPARE(shares(), (QList<double>{1, 1, 1}));
        Keys(Main(), u"Ctrl+Y"_s);
        QCOMPARE(StateOf(Doc()), shared);
        verifyShares();
    }

    // The page editor's edits keep the keys of their own text: nothing reaches the document.
    void editorEditsKeepTheirShortcuts_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("edit");      // the edit's text afterwards
        QTest::addColumn<QString>("clipboard"); // the clipboard's text afterwards
        QTest::newRow("Ctrl+Z") << u"Ctrl+Z"_s << u"0.75"_s << kAsideLine;
        QTest::newRow("Ctrl+C") << u"Ctrl+C"_s << u"0.25"_s << u"0.25"_s;
        QTest::newRow("Ctrl+X") << u"Ctrl+X"_s << QString() << u"0.25"_s;
        QTest::newRow("Ctrl+V") << u"Ctrl+V"_s << kAsideLine << kAsideLine;
        QTest::newRow("Ctrl+Y") << u"Ctrl+Y"_s << u"0.25"_s << kAsideLine;
        QTest::newRow("Ctrl+Shift+Z") << u"Ctrl+Shift+Z"_s << u"0.25"_s << kAsideLine;
    }
    void editorEditsKeepTheirShortcuts()
    {
        QFETCH(QString, keys);
        QFETCH(QString, edit);
        QFETCH(QString, clipboard);
        Start();
        // Everything on the document's side applies: undo and redo, a current page for cut and
        // copy, text to paste.
        Doc()->AddPageWith({0.75, 0, 0, 0.75, 0, 0});
        Doc()->AddPageWith(kAside);
        Keys(Main(), u"Ctrl+Z"_s);
        Doc()->SelectPage(Doc()->GetPageHead());
        QGuiApplication::clipboard()->setText(kAsideLine);
        const QString before = StateOf(Doc());

        Click(IDC_EDIT_PAGE);
        CPageEditorDlg* window = Editor().Window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QLineEdit* a = window->Edit(IDC_A);
        QTest::mouseClick(a, Qt::LeftButton);
        QCOMPARE(a->text(), u"0.75"_s);
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
        TypeText(a, u"0.25"_s);
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
        QTest::keySequence(a, QKeySequence(keys));
        QCOMPARE(a->text(), edit);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        QCOMPARE(StateOf(Doc()), before);
    }
};

TAMSEL_TEST_MAIN(TestEdit)
#include "test_edit.moc"
