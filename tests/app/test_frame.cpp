#include "CAppFixture.h"
#include "CFileSizeLimit.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "DocumentPages.h"
#include "FrameCommands.h"
#include "PageEditorOf.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "app/CCommandLineInfo.h"
#include "app/CMainFrame.h"
#include "app/CTamselApp.h"
#include "base/CommandIds.h"
#include "base/Random.h"
#include "canvas/CTamselView.h"
#include "dialogs/CColourExportDlg.h"
#include "model/CCopyPage.h"
#include "model/CFlameFile.h"
#include "model/CTamselDoc.h"
#include "ui/CRecentFileList.h"
#include "ui/DialogItems.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Pairs the text of a menu entry with its command number, so that the expected and the actual menu
// can be compared row by row. A separator is written {{}, 0} in the expected lists.
struct MenuItem
{
    QString text; // empty: a separator
    int nID;
};

QList<MenuItem> ItemsOf(const QMenu* menu)
{
    QList<MenuItem> items;
    // The text of a separator is replaced by an empty string whatever the action holds. An action
    // without stored data yields 0, because toInt on an invalid QVariant returns 0, and so a plain
    // separator comes out as the pair of empty text and 0.
    for (const QAction* action : menu->actions())
        items.append({action->isSeparator() ? QString() : action->text(), action->data().toInt()});
    return items;
}

// The title has to match exactly, including the ampersand of the access key, as in "文件(&F)". An
// unknown title gives null, which menusHoldEveryItemWithItsCommand checks before it reads the
// menu.
QMenu* MenuOf(CMainFrame* frame, const QString& title)
{
    for (QAction* action : frame->menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

// The console bar's label and controls, left to right as they are placed.
QList<QWidget*> ConsoleBarControls(CMainFrame* frame)
{
    QList<QWidget*> controls;
    // findChildren searches every level below the bar, so it returns containers as well; labels
    // and buttons are kept and the rest dropped. QToolBar also has an extension button of its own,
    // for contents that do not fit, and it is left out because it would count as an eleventh
    // control.
    for (QWidget* widget : frame->GetConsoleBar()->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget))
            if (widget->objectName() != u"qt_toolbar_ext_button"_s)
                controls << widget;
    // findChildren returns widgets in the order of the object tree, not by position, so they are
    // sorted by their left edge. The edges are mapped to the window first, because positions
    // relative to different parents could not be compared.
    std::sort(controls.begin(), controls.end(), [](const QWidget* a, const QWidget* b) {
        return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
    });
    return controls;
}

// A rectangle in dialog units in pixels of `font`, worked out here from the definition of the
// units: a quarter of the average Latin letter's width across, an eighth of a line down.
QRect InPixels(const QFont& font, const QRect& units)
{
    const QFontMetrics metrics(font);
    const double letters =
        metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s);
    // The sample has 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds to the nearest pixel. A total of 364 pixels gives 14, then 15 / 2 = 7
    // for baseX.
    const int baseX = (int(letters) / 26 + 1) / 2;
    const double quarter = baseX / 4.0, eighth = metrics.height() / 8.0;
    const int left = qRound(units.left() * quarter), top = qRound(units.top() * eighth);
    // Both edges are converted and rounded, rather than the width, so rectangles that touch in
    // dialog units also touch in pixels. QRect's right() lies one inside the true edge, hence the
    // + 1 and - 1. With baseX 7 and a line height of 16, QRect(39, 1, 31, 14) runs from 39 * 1.75
    // = 68.25, so 68, to 70 * 1.75 = 122.5, so 123 - 1 = 122, and from 2 to 29 down.
    return QRect(QPoint(left, top), QPoint(qRound((units.right() + 1) * quarter) - 1,
                                           qRound((units.bottom() + 1) * eighth) - 1));
}

} // namespace

class TestFrame : public QObject, private CAppFixture
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files left by one function or data row are still there
    // for the next. Tests that depend on a target being absent therefore remove it first, and a
    // fixed name such as fern.ifst is written anew by each test that reads it.
    QTemporaryDir m_dir;

    QString WriteDocument(const QString& name, const QByteArray& text)
    {
        return WriteTestFile(m_dir, name, text);
    }

private slots:
    void init() { InitApp(); }
    void cleanup() { CleanupApp(); }

    void startsWithOneMaximisedUntitledWindow()
    {
        // The clock is read on both sides of Start because the second may change in between. If
        // the time is 1000 before and 1001 after, a seed of either value is accepted. The
        // comparison also requires that no random number has been drawn since seeding, as that
        // would have moved g_nState on.
        const auto before = static_cast<std::uint32_t>(std::time(nullptr));
        Start();
        const auto after = static_cast<std::uint32_t>(std::time(nullptr));
        QCOMPARE(m_app->GetFrames().size(), 1);
        QVERIFY(Main()->IsMainWindow());
        QVERIFY(Main()->isMaximized());
        QCOMPARE(Main()->windowTitle(), u"Tamsel基础版1.0"_s);
        QCOMPARE(Main()->GetActiveDocument()->GetTitle(), u"无标题"_s);
        QCOMPARE(Main()->GetActiveDocument()->GetPageHead(), nullptr);
        // The generator is seeded from the clock once the first document exists.
        QVERIFY(Random::g_nState == before || Random::g_nState == after);
        QVERIFY(Main()->acceptDrops());
    }

    void menusHoldEveryItemWithItsCommand_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<MenuItem>>("items");
        QTest::newRow("file") << u"文件(&F)"_s
                              << QList<MenuItem>{{u"新建框架(&F)"_s, 57613},
                                                 {u"新建(&N)\tCtrl+N"_s, 57600},
                                                 {u"打开(&O)...\tCtrl+O"_s, 57601},
                                                 {u"保存(&S)\tCtrl+S"_s, 57603},
                                                 {u"另存为(&A)..."_s, 57604},
                                                 {{}, 0},
                                                 {u"导出彩色图片(&C)..."_s, 32774},
                                                 {u"导出火焰(&L)..."_s, 32778},
                                                 {u"导出页框(SVG/PDF)..."_s, 32779},
                                                 {{}, 0},
                                                 {u"打印(&P)...\tCtrl+P"_s, 57607},
                                                 {u"打印预览(&V)"_s, 57609},
                                                 {u"打印设置(&R)..."_s, 57606},
                                                 {{}, 0},
                                                 {u"最近的文件"_s, 57616},
                                                 {{}, 0},
                                                 {u"退出(&X)"_s, 57665}};
        QTest::newRow("edit") << u"编辑(&E)"_s
                              << QList<MenuItem>{{u"撤消(&U)\tCtrl+Z"_s, 57643},
                                                 {u"重做(&R)\tCtrl+Y"_s, 57644},
                                                 {{}, 0},
                                                 {u"剪切(&T)\tCtrl+X"_s, 57635},
                                                 {u"复制(&C)\tCtrl+C"_s, 57634},
                                                 {u"粘贴(&P)\tCtrl+V"_s, 57637},
                                                 {{}, 0},
                                                 {u"按概率选择映射(&M)"_s, 32775},
                                                 {u"按面积分配概率(&A)"_s, 32776}};
        QTest::newRow("view") << u"视图(&V)"_s
                              << QList<MenuItem>{{u"工具栏(&T)"_s, 59392},
                                                 {u"状态栏(&S)"_s, 59393},
                                                 {{}, 0},
                                                 {u"彩色预览(&C)"_s, 32777},
                                                 {u"IFS 信息(&I)..."_s, 32773}};
        QTest::newRow("help") << u"帮助(&H)"_s << QList<MenuItem>{{u"关于 Tamsel(&A)..."_s, 57664}};
        QTest::newRow("settings") << u"设置(&S)"_s
                                  << QList<MenuItem>{{u"图片设置"_s, 32772},
                                                     {{}, 0},
                                                     {u"语言 / Language(&L)"_s, 0}};
    }
    void menusHoldEveryItemWithItsCommand()
    {
        QFETCH(QString, title);
        QFETCH(QList<MenuItem>, items);
        Start();
        const QMenu* menu = MenuOf(Main(), title);
        QVERIFY(menu);
        const QList<MenuItem> shown = ItemsOf(menu);
        QCOMPARE(shown.size(), items.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(shown[i].text, items[i].text);
            QCOMPARE(shown[i].nID, items[i].nID);
        }
        QStringList titles;
        for (const QAction* action : Main()->menuBar()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{u"文件(&F)"_s, u"编辑(&E)"_s, u"视图(&V)"_s, u"帮助(&H)"_s,
                                      u"设置(&S)"_s}));
    }

    void promptsAndTooltips_data()
    {
        QTest::addColumn<int>("nID");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("tip");
        QTest::newRow("new") << 57600 << u"创建新文档"_s << u"新建"_s;
        QTest::newRow("open") << 57601 << u"打开现有文档"_s << u"打开"_s;
        QTest::newRow("save") << 57603 << u"保存活动文档"_s << u"保存"_s;
        QTest::newRow("cut") << 57635 << u"剪切所选内容，将其放入剪贴板"_s << u"剪切"_s;
        QTest::newRow("copy") << 57634 << u"复制所选内容，将其放入剪贴板"_s << u"复制"_s;
        QTest::newRow("paste") << 57637 << u"插入剪贴板内容"_s << u"粘贴"_s;
        QTest::newRow("print") << 57607 << u"打印活动文档"_s << u"打印"_s;
        QTest::newRow("about") << 57664 << u"显示程序信息、版本号和版权信息"_s << u"关于"_s;
    }
    void promptsAndTooltips()
    {
        QFETCH(int, nID);
        QFETCH(QString, prompt);
        QFETCH(QString, tip);
        Start();
        QToolButton* button = ToolBarButton(Main(), nID);
        // A missing button ends the test here, before the lines below would use the null pointer.
        QVERIFY(button);
        QCOMPARE(button->toolTip(), tip);
        QVERIFY(!button->icon().isNull());
        // The prompt shows while the pointer is over the button, "就绪" again when it leaves.
        QTest::mouseMove(Main()->GetActiveView());
        // An empty current message means that no temporary text covers the status bar, and the
        // permanent label underneath shows through. The checks retry because hovering takes effect
        // only when the event loop delivers the enter and leave events. Starting from the view
        // makes sure that moving to the button really enters it.
        QTRY_COMPARE(Main()->statusBar()->currentMessage(), QString());
        QTest::mouseMove(button);
        QTRY_COMPARE(Main()->statusBar()->currentMessage(), prompt);
        QTest::mouseMove(Main()->GetActiveView());
        QTRY_COMPARE(Main()->statusBar()->currentMessage(), QString());
    }

    void toolBarHoldsTenEntriesInOrder()
    {
        Start();
        QList<int> entries;
        for (const QAction* action : Main()->GetToolBar()->actions())
            entries << (action->isSeparator() ? 0 : action->data().toInt());
        // Ten entries are eight commands and two separators, the separators standing as 0.
        QCOMPARE(entries,
                 (QList<int>{57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664}));
    }

    void statusBarShowsReadyAndTheLockKeys()
    {
        Start();
        const auto labels = Main()->statusBar()->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* label : labels)
            texts << label->text();
        // The rule that draws the picture stands left of the lock keys.
        QCOMPARE(texts,
                 (QStringList{u"就绪"_s, u"每个映射机会相同"_s, QString(), QString(), QString()}));
        QTest::keyClick(Main()->windowHandle(), Qt::Key_CapsLock);
        QCOMPARE(labels[2]->text(), u"CAP"_s);
        QTest::keyClick(Main()->windowHandle(), Qt::Key_ScrollLock);
        QTest::keyClick(Main()->windowHandle(), Qt::Key_NumLock);
        QCOMPARE(labels[3]->text(), u"NUM"_s);
        QCOMPARE(labels[4]->text(), u"SCRL"_s);
        QTest::keyClick(Main()->windowHandle(), Qt::Key_CapsLock);
        QCOMPARE(labels[2]->text(), QString());
    }

    void consoleBarReadsLeftToRight()
    {
        Start();
        QStringList texts;
        for (const QWidget* widget : ConsoleBarControls(Main())) {
            // Labels have no number in the expected list, so a label contributes its text alone
            // and a button contributes text, slash and control number, as in "增加页/1000".
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                texts << label->text();
            else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
                texts << button->text() + u'/' + QString::number(DialogItems::GetDlgCtrlID(button));
        }
        QCOMPARE(texts,
                 (QStringList{u"控制台"_s, u"增加页/1000"_s, u"编辑页/1015"_s, u"删除页/1001"_s,
                              u"导入IFS/1021"_s, u"保存IFS/1020"_s, u"导出图片/1019"_s,
                              u"显示效果/1018"_s, u"官网/1023"_s, u"在线帮助/1025"_s}));
        QVERIFY(qobject_cast<QCheckBox*>(ConsoleControl(Main(), IDC_SHOW_EFFECT)));
        QVERIFY(!ConsoleControl(Main(), IDC_SHOW_EFFECT)->isChecked());
        // The tab order is the order of the console bar's template.
        const int order[] = {1000, 1001, 1015, 1018, 1019, 1020, 1021, 1023, 1025};
        // The tab order differs from the order on screen: 1001 follows 1000 here, although 1015
        // stands between them from left to right. The loop starts at 1 because each step compares
        // a control with its predecessor, giving eight pairs for nine controls.
        for (int i = 1; i < 9; ++i)
            QCOMPARE(ConsoleControl(Main(), order[i - 1])->nextInFocusChain(),
                     ConsoleControl(Main(), order[i]));
    }

    void consoleBarFollowsItsTemplate_data()
    {
        QTest::addColumn<int>("nID");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("units");
        // The label has no control number to look it up by, so its row uses 0 and the test finds
        // it by its text.
        QTest::newRow("label") << 0 << u"控制台"_s << QRect(7, 4, 24, 8);
        QTest::newRow("1000") << 1000 << u"增加页"_s << QRect(39, 1, 31, 14);
        QTest::newRow("1001") << 1001 << u"删除页"_s << QRect(115, 1, 31, 14);
        QTest::newRow("1015") << 1015 << u"编辑页"_s << QRect(77, 1, 32, 14);
        QTest::newRow("1018") << 1018 << u"显示效果"_s << QRect(282, 3, 46, 10);
        QTest::newRow("1019") << 1019 << u"导出图片"_s << QRect(242, 1, 36, 14);
        QTest::newRow("1020") << 1020 << u"保存IFS"_s << QRect(200, 1, 37, 14);
        QTest::newRow("1021") << 1021 << u"导入IFS"_s << QRect(154, 1, 37, 14);
        QTest::newRow("1023") << 1023 << u"官网"_s << QRect(330, 1, 37, 14);
        QTest::newRow("1025") << 1025 << u"在线帮助"_s << QRect(372, 1, 37, 14);
    }
    void consoleBarFollowsItsTemplate()
    {
        QFETCH(int, nID);
        QFETCH(QString, text);
        QFETCH(QRect, units);
        Start();
        QWidget* control = nullptr;
        for (QWidget* each : ConsoleBarControls(Main())) {
            const auto* label = qobject_cast<QLabel*>(each);
            // With a number in the row the control is found by that number; with 0 it has to be a
            // label whose text matches. The test on label comes before its use, so buttons are
            // passed over in the second case.
            if (nID ? DialogItems::GetDlgCtrlID(each) == nID : label && label->text() == text)
                control = each;
        }
        QVERIFY(control);
        if (const auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(button->text(), text);
        QWidget* dialog = control->parentWidget();
        // The font of the bar is the basis of the units, so the expected rectangle follows
        // whatever font the platform chooses, and no pixel value is fixed in the data.
        QCOMPARE(control->geometry(), InPixels(Main()->GetConsoleBar()->font(), units));
        // The containing dialog is 414 by 16 units, and the last control ends at 372 + 37 = 409,
        // so five units remain free at the right.
        QCOMPARE(dialog->size(),
                 InPixels(Main()->GetConsoleBar()->font(), QRect(0, 0, 414, 16)).size());
    }

    void consoleBarShowsEveryControl_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sharesRow");
        QTest::newRow("1366 pixels") << 1366 << true;
        QTest::newRow("800 pixels") << 800 << false;
    }
    void consoleBarShowsEveryControl()
    {
        QFETCH(int, width);
        QFETCH(bool, sharesRow);
        Start();
        // The main window starts maximised, and a maximised window does not take on an arbitrary
        // size, so the state is cleared before the resize.
        Main()->setWindowState(Qt::WindowNoState);
        Main()->resize(width, 700);
        QTRY_COMPARE(Main()->width(), width);
        // Equal vertical positions mean that both bars stand in one row. At 1366 pixels they share
        // it, while at 800 the console bar has to have a row of its own. The check retries because
        // the layout settles after the resize.
        QTRY_COMPARE(Main()->GetConsoleBar()->y() == Main()->GetToolBar()->y(), sharesRow);
        for (int nID : {57600, 57601, 57603, 57635, 57634, 57637, 57607, 57664})
            QVERIFY(ToolBarButton(Main(), nID)->isVisible());
        const QList<QWidget*> controls = ConsoleBarControls(Main());
        QCOMPARE(controls.size(), 10);
        for (int i = 0; i < controls.size(); ++i) {
            QVERIFY2(controls[i]->isVisible(), qPrintable(QString::number(i)));
            // Inside the window, clear of its neighbour: the label does not touch "增加页".
            const QRect shown(controls[i]->mapTo(Main(), QPoint()), controls[i]->size());
            QVERIFY(Main()->rect().contains(shown));
            // The comparison is strict, so at least one pixel has to stay free between neighbours.
            // A control at 100 with a width of 50 ends before 150, and the next may start at 151
            // but not at 150.
            if (i)
                QVERIFY(controls[i - 1]->mapTo(Main(), QPoint()).x() + controls[i - 1]->width() <
                        shown.left());
        }
        const auto* extension =
            Main()->GetConsoleBar()->findChild<QWidget*>(u"qt_toolbar_ext_button"_s);
        // The extension button may be absent altogether or present but hidden. If it were visible,
        // some of the contents would have been pushed off the bar into its menu.
        QVERIFY(!extension || !extension->isVisible());
    }

    void commandsAreEnabledExactlyWhenHandled()
    {
        // The Edit commands are handled by the document and apply only with something to undo
        // or redo, a current page, or text on the clipboard: none of these at the start.
        QGuiApplication::clipboard()->clear();
        Start();
        for (int nID : {57643, 57644, 57635, 57634, 57637}) {
            emit MenuOf(Main(), u"编辑(&E)"_s)->aboutToShow();
            QVERIFY(!ItemOf(Main(), nID)->isEnabled());
            QVERIFY(Main()->HasCommandHandler(nID));
        }
        for (int nID : {57635, 57634, 57637})
            QVERIFY(!ToolBarButton(Main(), nID)->isEnabled());
        for (int nID :
             {57600, 57601, 57603, 57604, 57606, 57607, 57609, 57613, 57664, 57665, 59392, 59393})
            QVERIFY2(ItemOf(Main(), nID)->isEnabled(), qPrintable(QString::number(nID)));
        QVERIFY(ToolBarButton(Main(), 57607)->isEnabled());
        for (int nID : {57680, 57681})
            QVERIFY(!Main()->HasCommandHandler(nID));
        // Every item of every menu: enabled exactly when a class on the route handles its
        // command (the view, the document, the frame, the application) and it applies, greyed
        // otherwise. The recent-file entry is the framework's own; the print commands are left
        // to the tests of printing; the language submenu holds no command (test_language).
        const QList<int> handled = {57600, 57601, 57603, 57604, 57613, 57664, 57665, 59392,
                                    59393, 32772, 32773, 32774, 32775, 32777, 32778, 32779};
        const QList<int> inapplicable = {57643, 57644, 57635, 57634, 57637, 32776};
        const QList<int> elsewhere = {57606, 57607, 57609};
        int items = 0;
        for (QAction* top : Main()->menuBar()->actions()) {
            emit top->menu()->aboutToShow();
            for (const QAction* action : top->menu()->actions()) {
                const int nID = action->data().toInt();
                if (action->isSeparator() || action->menu() || nID == 57616 ||
                    elsewhere.contains(nID))
                    continue;
                ++items;
                QVERIFY2(handled.contains(nID) || inapplicable.contains(nID),
                         qPrintable(QString::number(nID)));
                QVERIFY2(action->isEnabled() == handled.contains(nID),
                         qPrintable(QString::number(nID)));
            }
        }
        QCOMPARE(items, handled.size() + inapplicable.size());
        for (int nID : {57600, 57601, 57603, 57664})
            QVERIFY(ToolBarButton(Main(), nID)->isEnabled());
        // All nine console-bar controls are always enabled, also with no page at all.
        QVERIFY(!Main()->GetActiveDocument()->GetPageHead());
        for (int nID : {1000, 1001, 1015, 1018, 1019, 1020, 1021, 1023, 1025})
            QVERIFY2(ConsoleControl(Main(), nID)->isEnabled(), qPrintable(QString::number(nID)));
        QVERIFY(!ItemOf(Main(), 57616)->isEnabled()); // no recent files yet
    }

    void keysOfUnhandledCommandsDoNothing()
    {
        QGuiApplication::clipboard()->clear();
        Start();
        // The pointer stays valid through the Ctrl+N below, because that command empties the
        // existing document instead of replacing the object.
        CTamselDoc* doc = Main()->GetActiveDocument();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        // No page is current and the clipboard is empty: cut, copy and paste do not apply,
        // nothing is undone yet to redo, and the panes have no handler.
        for (const QKeySequence& keys :
             {QKeySequence(u"Ctrl+Y"_s), QKeySequence(u"Ctrl+X"_s), QKeySequence(u"Ctrl+C"_s),
              QKeySequence(u"Ctrl+V"_s), QKeySequence(u"Shift+Del"_s), QKeySequence(u"F6"_s)})
            QTest::keySequence(Main(), keys);
        QCOMPARE(PageCount(*doc), 1);
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        QVERIFY(m_ui->messages.isEmpty());
        // A handled command's key does its work: Ctrl+N asks about the unsaved page.
        m_ui->answers = {CUiServices::Answer::No};
        QTest::keySequence(Main(), QKeySequence(u"Ctrl+N"_s));
        QCOMPARE(m_ui->messages, QStringList{u"是否保存对 无标题 的更改?"_s});
        QCOMPARE(PageCount(*doc), 0);
    }

    void consoleButtonsWorkOnTheLiveCanvas()
    {
        Start();
        CTamselDoc* doc = Main()->GetActiveDocument();
        CTamselView* view = Main()->GetActiveView();
        // A canvas large enough for every random page.
        Main()->setWindowState(Qt::WindowNoState);
        // The requested size exceeds the 1400 pixels waited for below, as the window also has to
        // hold borders and bars around the view.
        Main()->resize(1500, 1200);
        QTRY_VERIFY(view->width() >= 1400);
        // The seed is set after Start, because starting the application seeds the generator from
        // the clock and would overwrite it.
        Random::Seed(2); // the same two pages in every run
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QCOMPARE(PageCount(*doc), 2);
        QVERIFY(doc->IsModified());
        // Both frames are on the canvas at once. The pages are drawn from the head on, and a
        // later page's mark may cover a little of an earlier one: the last page drawn shows
        // whole, the other at least mostly.
        QCOMPARE(view->GetLayer(CTamselView::Layer::Frames).Width(), doc->m_nCanvasWidth);
        for (const CCopyPage* page = doc->GetPageHead(); page; page = page->m_pNext) {
            CDrawSurface alone;
            // A surface of the same size with a single page on it shows which pixels belong to
            // that page, without the influence of the others. The same coordinates can then be
            // looked up in the shared layer.
            QVERIFY(alone.Create(view->GetLayer(CTamselView::Layer::Frames).Width(),
                                 view->GetLayer(CTamselView::Layer::Frames).Height()));
            page->Draw(alone);
            int drawn = 0, shown = 0;
            // The outermost row and column on each side are left out of the count, so whatever is
            // drawn on the edge of the surface does not matter.
            for (int y = 1; y < alone.Height() - 1; ++y)
                for (int x = 1; x < alone.Width() - 1; ++x) {
                    if (alone.GetPixel(x, y) == RGB(255, 255, 255))
                        continue;
                    ++drawn;
                    // The comparison yields 1 or 0, so shown counts those pixels of the page that
                    // are also not white in the shared layer. It asks for some colour, not for the
                    // same one, so a mark of another page on top still counts.
                    shown += view->GetLayer(CTamselView::Layer::Frames).GetPixel(x, y) !=
                             RGB(255, 255, 255);
                }
            QVERIFY(drawn > 0);
            if (page->m_pNext)
                QVERIFY(shown > drawn * 9 / 10);
            else
                QCOMPARE(shown, drawn);
        }
        QTest::mouseClick(ConsoleControl(Main(), IDC_DELETE_PAGE), Qt::LeftButton);
        // Adding a page does not select it, so the first attempt to delete has no target and ends
        // in a message. Once the head page is selected the same button removes it.
        QCOMPARE(m_ui->messages, QStringList{u"删除失败，原因是未选中任何页，无法删除。"_s});
        doc->SelectPage(doc->GetPageHead());
        QTest::mouseClick(ConsoleControl(Main(), IDC_DELETE_PAGE), Qt::LeftButton);
        QCOMPARE(PageCount(*doc), 1);
    }

    void ifsButtonsImportAndSaveThroughTheConsoleBar()
    {
        Start();
        const QString source = WriteDocument(
            u"sierpinski.txt"_s, "0.500000,0.000000,0.000000,0.500000,-0.250000,0.000000;\n"
                                 "0.500000,0.000000,0.000000,0.500000,0.250000,0.000000;\n"
                                 "0.500000,0.000000,0.000000,0.500000,0.000000,0.500000;\n");
        CTamselDoc* doc = Main()->GetActiveDocument();
        m_ui->fileNames = {source};
        QTest::mouseClick(ConsoleControl(Main(), IDC_IMPORT_IFS), Qt::LeftButton);
        QCOMPARE(PageCount(*doc), 3);
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->m_bBackgroundDirty, 0); // the view has redrawn its grid at once
        const QString target = m_dir.filePath(u"saved.txt"_s);
        m_ui->fileNames = {target};
        QTest::mouseClick(ConsoleControl(Main(), IDC_SAVE_IFS), Qt::LeftButton);
        QCOMPARE(ReadBytes(target).count('\n'), 3);
    }

    void fullDiskKeepsEveryOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("command"); // what the user presses: Ctrl+S or a console button
        QTest::newRow("document, Ctrl+S") << u"pages.ifst"_s << 0;
        QTest::newRow("保存IFS") << u"pages.txt"_s << 1020;
        QTest::newRow("导出图片") << u"pages.bmp"_s << 1019;
    }
    void fullDiskKeepsEveryOldFile()
    {
        QFETCH(QString, name);
        QFETCH(int, command);
        const CTemporaryWorkingDir workingDir; // the default settings
        QVERIFY(workingDir.isValid());
        const QByteArray old = "0.5,0,0,0.5,0,0\n";
        const QString path = workingDir.filePath(name);
        QVERIFY(WriteBytes(path, old));
        Start(command ? QStringList{u"tamsel"_s} : QStringList{u"tamsel"_s, path});
        CTamselDoc* doc = Main()->GetActiveDocument();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(Main(), IDC_SHOW_EFFECT),
                          Qt::LeftButton); // the effect, for points
        QVERIFY(doc->IsModified());
        {
            // Room for 40 bytes: less than any of the new files, more than the old one.
            CFileSizeLimit full(40);
            QVERIFY(full.isValid());
            m_ui->fileNames = {path};
            if (command)
                QTest::mouseClick(ConsoleControl(Main(), command), Qt::LeftButton);
            else
                QTest::keySequence(Main(), QKeySequence(u"Ctrl+S"_s));
        }
        QCOMPARE(m_ui->messages.size(), 1);
        const QString expected = command ? u"无法写入文件 %1：文件超过了系统允许的大小。"_s
                                         : u"无法保存文档“%1”：文件超过了系统允许的大小。"_s;
        QCOMPARE(m_ui->messages[0], expected.arg(path));
        QCOMPARE(ReadBytes(path), old);
        QCOMPARE(QDir(workingDir.path()).entryList(QDir::Files), QStringList{name});
        // Nothing was saved: closing still asks, and cancelling keeps the window.
        QVERIFY(doc->IsModified());
        m_ui->answers = {CUiServices::Answer::Cancel};
        QVERIFY(!Main()->close());
        QCOMPARE(m_ui->messages.size(), 2);
        QCOMPARE(m_ui->messages[1], u"是否保存对 %1 的更改?"_s.arg(command ? u"无标题"_s : name));
        QCOMPARE(m_app->GetFrames().size(), 1);
    }

    void exportAndWebButtonsWorkInEveryFrame()
    {
        // No settings file: the export has its default size.
        const CTemporaryWorkingDir workingDir;
        QVERIFY(workingDir.isValid());
        Start();
        CMainFrame* second = NewFrame();
        for (int nID : {1019, 1023, 1025})
            QVERIFY(ConsoleControl(second, nID)->isEnabled());
        CTamselDoc* doc = second->GetActiveDocument();
        for (double e : {-0.25, 0.25}) {
            // The values are set on the head straight after each addition, so the loop counts on a
            // new page being linked in at the head. The two maps halve the plane and differ only
            // in m_e, which is -0.25 for one and 0.25 for the other.
            doc->OnAddPage();
            CCopyPage* page = doc->GetPageHead();
            page->m_a = page->m_d = 0.5;
            page->m_b = page->m_c = page->m_f = 0;
            page->m_e = e;
        }
        QTest::mouseClick(ConsoleControl(second, IDC_EXPORT_IMAGE),
                          Qt::LeftButton); // dialog cancelled
        QVERIFY(m_ui->messages.isEmpty());
        // The filter was recorded although nothing was saved, which proves that the dialog was
        // reached and given up, rather than that the button did nothing.
        QCOMPARE(m_ui->fileFilters, QStringList{u"文件类型(*.bmp)|*.bmp||"_s});

        QTest::mouseClick(ConsoleControl(second, IDC_SHOW_EFFECT), Qt::LeftButton);
        // The name is given without an extension on purpose; the picture is looked for under the
        // name with ".bmp" added.
        const QString target = m_dir.filePath(u"picture"_s);
        m_ui->fileNames = {target};
        QTest::mouseClick(ConsoleControl(second, IDC_EXPORT_IMAGE), Qt::LeftButton);
        QCOMPARE(m_ui->messages, QStringList{u"成功导出图片。"_s});
        const QImage picture(target + u".bmp"_s);
        QCOMPARE(picture.size(), QSize(700, 700));
        QCOMPARE(picture.pixelColor(0, 0), QColor(0, 0, 0));
        int points = 0;
        for (int y = 1; y < 699; ++y)
            for (int x = 1; x < 699; ++x)
                points += picture.pixelColor(x, y) == QColor(66, 250, 88);
        QVERIFY(points > 0);

        m_ui->fileNames = {m_dir.filePath(u"missing/picture.bmp"_s)};
        QTest::mouseClick(ConsoleControl(second, IDC_EXPORT_IMAGE), Qt::LeftButton);
        QCOMPARE(m_ui->messages.size(), 2);
        // Only the success text is excluded here, because the wording of the failure is not what
        // this test is about.
        QVERIFY(m_ui->messages.last() != u"成功导出图片。"_s);

        QTest::mouseClick(ConsoleControl(second, IDC_WEB_SITE), Qt::LeftButton);
        // The two buttons are pressed in different frames, so it also shows that neither is tied
        // to the frame created first.
        QTest::mouseClick(ConsoleControl(Main(), IDC_ONLINE_HELP), Qt::LeftButton);
        QCOMPARE(m_ui->urls.size(), 2);
        QVERIFY(m_ui->urls.last().toString().endsWith(u"/Pavane/?s=Pavane&v=1.0&b=20221215"_s));
        // The online help lives on the web site.
        QCOMPARE(m_ui->urls.last().toString(),
                 m_ui->urls.first().toString() + u"Pavane/?s=Pavane&v=1.0&b=20221215"_s);
        QCOMPARE(m_ui->urls.first().path(), u"/"_s);
        QCOMPARE(PageCount(*doc), 2);
    }

    void eachFrameHasItsOwnDocumentAndConsoleBar()
    {
        Start();
        CMainFrame* second = NewFrame();
        CMainFrame* third = NewFrame();
        QVERIFY(second && third);
        QCOMPARE(m_app->GetFrames().size(), 3);
        QVERIFY(!second->IsMainWindow() && !third->IsMainWindow());
        // Only the main window takes dropped files, the counterpart of the check in
        // startsWithOneMaximisedUntitledWindow.
        QVERIFY(!second->acceptDrops());
        QCOMPARE(second->windowTitle(), u"Tamsel基础版1.0"_s);
        QVERIFY(second->GetActiveDocument() != Main()->GetActiveDocument());
        // The secondary frame's File menu ends with "关闭" instead of "退出(&X)".
        QCOMPARE(ItemsOf(MenuOf(second, u"文件(&F)"_s)).last().text, u"关闭"_s);
        QCOMPARE(ItemsOf(MenuOf(second, u"文件(&F)"_s)).last().nID, 57602);
        QCOMPARE(ItemOf(second, 57602)->statusTip(), u"关闭活动文档"_s);
        QCOMPARE(ItemsOf(MenuOf(Main(), u"文件(&F)"_s)).last().text, u"退出(&X)"_s);

        QTest::mouseClick(ConsoleControl(second, IDC_ADD_PAGE), Qt::LeftButton);
        QCOMPARE(PageCount(*second->GetActiveDocument()), 1);
        QCOMPARE(PageCount(*Main()->GetActiveDocument()), 0);
        QCOMPARE(PageCount(*third->GetActiveDocument()), 0);
        QTest::mouseClick(ConsoleControl(second, IDC_EDIT_PAGE), Qt::LeftButton);
        // The editor belongs to the document and not to the application, so opening it in one
        // frame must leave the editor of the other closed.
        QVERIFY(PageEditorOf(*second->GetActiveDocument()).m_bOpen);
        QVERIFY(!PageEditorOf(*Main()->GetActiveDocument()).m_bOpen);
    }

    void showEffectBoxActsOnItsOwnFramesView()
    {
        Start();
        CMainFrame* second = NewFrame();
        // The view composes its picture when it paints. The wait makes sure the window is on
        // screen before the picture is taken as the point of comparison.
        QVERIFY(QTest::qWaitForWindowExposed(second));
        Random::Seed(2);
        QTest::mouseClick(ConsoleControl(second, IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(second, IDC_ADD_PAGE), Qt::LeftButton);
        CTamselView* view = second->GetActiveView();
        // copy() makes a deep copy, so drawing into the layer later cannot change the picture kept
        // for comparison.
        const QImage before = view->GetLayer(CTamselView::Layer::Composition).Image().copy();

        QTest::mouseClick(ConsoleControl(second, IDC_SHOW_EFFECT), Qt::LeftButton);
        QVERIFY(ConsoleControl(second, IDC_SHOW_EFFECT)->isChecked());
        QCOMPARE(view->IsEffectShown(), true);
        QCOMPARE(Main()->GetActiveView()->IsEffectShown(), false);
        // Ticking alone changes nothing on the canvas until the next repaint.
        QCOMPARE(view->GetLayer(CTamselView::Layer::Composition).Image(), before);
        second->GetActiveDocument()->UpdateAllViews();
        // Near the corner the canvas has to show the background colour of the document's settings
        // after the repaint, which serves as proof that the effect has replaced the previous
        // composition.
        QCOMPARE(view->GetLayer(CTamselView::Layer::Composition).GetPixel(5, 5),
                 second->GetActiveDocument()->Settings().m_clrBackground);

        // Now the other box is ticked and the first one cleared again, to rule out a state shared
        // between the frames in either direction.
        QTest::mouseClick(ConsoleControl(Main(), IDC_SHOW_EFFECT), Qt::LeftButton);
        QCOMPARE(Main()->GetActiveView()->IsEffectShown(), true);
        QTest::mouseClick(ConsoleControl(second, IDC_SHOW_EFFECT), Qt::LeftButton);
        QCOMPARE(view->IsEffectShown(), false);
        QCOMPARE(Main()->GetActiveView()->IsEffectShown(), true);
    }

    void viewMenuTogglesTheBars()
    {
        Start();
        emit MenuOf(Main(), u"视图(&V)"_s)->aboutToShow();
        QVERIFY(ItemOf(Main(), 59392)->isChecked());
        QVERIFY(ItemOf(Main(), 59393)->isChecked());
        Choose(Main(), ID_VIEW_TOOLBAR);
        // isHidden asks whether the bar itself was hidden, independently of its parents, while the
        // isVisible checks also require that the window around it is showing.
        QVERIFY(Main()->GetToolBar()->isHidden());
        QVERIFY(Main()->GetConsoleBar()->isVisible());
        QVERIFY(!ItemOf(Main(), 59392)->isChecked());
        Choose(Main(), ID_VIEW_STATUS_BAR);
        QVERIFY(Main()->statusBar()->isHidden());
        QVERIFY(!ItemOf(Main(), 59393)->isChecked());
        Choose(Main(), ID_VIEW_TOOLBAR);
        Choose(Main(), ID_VIEW_STATUS_BAR);
        QVERIFY(Main()->GetToolBar()->isVisible());
        QVERIFY(Main()->statusBar()->isVisible());
        QVERIFY(ItemOf(Main(), 59392)->isChecked() && ItemOf(Main(), 59393)->isChecked());
        // QMainWindow offers a context menu for its bars by default, built by this function. Null
        // means there is none, so the View menu remains the way to hide and show them.
        QVERIFY(Main()->createPopupMenu() == nullptr);
    }

    void newCommandEmptiesTheActiveDocumentOnly()
    {
        Start();
        CMainFrame* second = NewFrame();
        second->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(second));
        QTest::mouseClick(ConsoleControl(second, IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        // The pen colour is changed so that the test can tell pages and settings apart: the
        // command empties the pages but has to leave this colour as it is.
        second->GetActiveDocument()->Settings().m_clrPen = RGB(9, 8, 7);

        m_ui->answers = {CUiServices::Answer::Cancel};
        Choose(second, ID_FILE_NEW);
        // Cancelling stops the command before anything is removed, so the page is still there for
        // the second attempt, which answers no.
        QCOMPARE(PageCount(*second->GetActiveDocument()), 1);

        m_ui->answers = {CUiServices::Answer::No};
        Choose(second, ID_FILE_NEW);
        QCOMPARE(PageCount(*second->GetActiveDocument()), 0);
        QVERIFY(!second->GetActiveDocument()->IsModified());
        QCOMPARE(second->GetActiveDocument()->Settings().m_clrPen, RGB(9, 8, 7));
        QCOMPARE(PageCount(*Main()->GetActiveDocument()), 1);
        QCOMPARE(m_app->GetFrames().size(), 2);
    }

    void newCommandWithYesSavesFirst()
    {
        Start();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        const QString path = m_dir.filePath(u"saved first.ifst"_s);
        m_ui->answers = {CUiServices::Answer::Yes};
        m_ui->fileNames = {path};
        Choose(Main(), ID_FILE_NEW);
        QCOMPARE(PageCount(*Main()->GetActiveDocument()), 0);
        QCOMPARE(ReadBytes(path).count('\n'), 1);
        QCOMPARE(Main()->GetActiveDocument()->GetTitle(), u"无标题"_s);
    }

    void saveAndOpenThroughTheMenu()
    {
        Start();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        const QString path = m_dir.filePath(u"menu.ifst"_s);
        m_ui->fileNames = {path};
        QTest::keySequence(Main(), QKeySequence(u"Ctrl+S"_s));
        QVERIFY(QFile::exists(path));
        QVERIFY(!Main()->GetActiveDocument()->IsModified());

        // Opening the document that is open brings up its frame; another file gets a frame.
        m_ui->fileNames = {path};
        Choose(Main(), ID_FILE_OPEN);
        // The count stays at one because the path is already open, and the document is recognised
        // by that path instead of being loaded twice.
        QCOMPARE(m_app->GetFrames().size(), 1);
        const QString other = m_dir.filePath(u"other.ifst"_s);
        // The copy has equal contents under another path, so it opens in a second frame; documents
        // are told apart by path and not by contents.
        QFile::copy(path, other);
        m_ui->fileNames = {other};
        Choose(Main(), ID_FILE_OPEN);
        QCOMPARE(m_app->GetFrames().size(), 2);
        CMainFrame* opened = m_app->GetFrames().last();
        QVERIFY(!opened->IsMainWindow());
        QCOMPARE(opened->GetActiveDocument()->GetTitle(), u"other.ifst"_s);
        QCOMPARE(PageCount(*opened->GetActiveDocument()), 2);
        QCOMPARE(m_ui->fileFilters.last(), u"Tamsel Files (*.ifst)|*.ifst|所有文件(*.*)|*.*||"_s);
    }

    void saveAsAsksBeforeReplacingADocument_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("whole name") << u"fern.ifst"_s;
        QTest::newRow("extension added by the dialog") << u"fern"_s;
    }
    void saveAsAsksBeforeReplacingADocument()
    {
        QFETCH(QString, chosen);
        const QByteArray bytes = "0.5,0,0,0.5,0,0\n";
        const QString existing = WriteDocument(u"fern.ifst"_s, bytes);
        Start();
        CTamselDoc* doc = Main()->GetActiveDocument();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);

        // "否", then the dialog is cancelled: nothing is written.
        m_ui->fileNames = {m_dir.filePath(chosen), QString()};
        Choose(Main(), ID_FILE_SAVE_AS);
        QCOMPARE(m_ui->replaceQuestions, QStringList{existing});
        QCOMPARE(ReadBytes(existing), bytes);
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->GetTitle(), u"无标题"_s);

        // "否", then another name: saved there, the existing file still untouched.
        const QString other = m_dir.filePath(u"elsewhere.ifst"_s);
        QFile::remove(other);
        m_ui->fileNames = {m_dir.filePath(chosen), other};
        Choose(Main(), ID_FILE_SAVE_AS);
        QCOMPARE(ReadBytes(existing), bytes);
        QCOMPARE(ReadBytes(other).count('\n'), 2);
        QCOMPARE(doc->GetTitle(), u"elsewhere.ifst"_s);

        // "是" replaces it.
        m_ui->fileNames = {m_dir.filePath(chosen)};
        m_ui->replaceAnswers = {true};
        Choose(Main(), ID_FILE_SAVE_AS);
        QCOMPARE(m_ui->replaceQuestions.size(), 3);
        QCOMPARE(ReadBytes(existing).count('\n'), 2);
        QCOMPARE(doc->GetPathName(), existing);
        QVERIFY(!doc->IsModified());
    }

    // "导出图片" with sizes the settings allow but a picture cannot have as asked: an inner area
    // of no size is written without points; a BMP beyond its format is refused with advice the
    // window can follow. The program goes on either way.
    void exportOfUnusualSizes_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QSize>("size"); // of the picture written, none when refused
        const QString done = u"成功导出图片。"_s;
        QTest::newRow("Kuan:0") << QByteArray("Kuan:0") << done << QSize(100, 700);
        QTest::newRow("Gao:0") << QByteArray("Gao:0") << done << QSize(700, 100);
        QTest::newRow("Kuan:-5") << QByteArray("Kuan:-5") << done << QSize(95, 700);
        QTest::newRow("Gao:-1, Xia:100")
            << QByteArray("Gao:-1\nXia:100") << done << QSize(700, 149);
        QTest::newRow("BMP beyond 4 GiB")
            << QByteArray("Zuo:0\nYou:0\nShang:0\nXia:0\nKuan:140000\nGao:140000")
            << u"无法导出图片：140000×140000 像素的 BMP 文件要 9800000070 字节，超过了 BMP 格式 "
               "4294967295 字节（4 GiB）的上限。请在“图片设置”中减小导出图片的宽度、高度或页边距。"_s
            << QSize();
    }
    void exportOfUnusualSizes()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, message);
        QFETCH(QSize, size);
        const CTemporaryWorkingDir workingDir;
        QVERIFY(workingDir.isValid());
        QVERIFY(WriteBytes(u"conf.ini"_s, settings));
        Start();
        CTamselDoc* doc = Main()->GetActiveDocument();
        doc->AddPageWith({0.5, 0, 0, 0.5, 0, 0});
        doc->AddPageWith({0.5, 0, 0, 0.5, 0.5, 0});
        QTest::mouseClick(ConsoleControl(Main(), IDC_SHOW_EFFECT), Qt::LeftButton); // 显示效果
        const QString target = m_dir.filePath(u"unusual.bmp"_s);
        QFile::remove(target);
        m_ui->fileNames = {target};
        QTest::mouseClick(ConsoleControl(Main(), IDC_EXPORT_IMAGE), Qt::LeftButton);
        QCOMPARE(m_ui->messages, QStringList{message});
        QCOMPARE(QFile::exists(target), size.isValid());
        if (size.isValid()) {
            const QImage picture(target);
            QCOMPARE(picture.size(), size);
            QCOMPARE(picture.pixelColor(0, 0), QColor(0, 0, 0));
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    QVERIFY(picture.pixelColor(x, y) != QColor(66, 250, 88));
        }
        QCOMPARE(PageCount(*doc), 2);
        QVERIFY(Main()->isVisible());
    }

    // A name on the command line whose bytes are not UTF-8 cannot name its file: the start
    // says so instead of looking for another file.
    void undecodableNameOnTheCommandLineIsRefused()
    {
        // The byte 0xff does not occur in UTF-8, so the name cannot be decoded. The hexadecimal
        // escape ends at the dot, which is not a hexadecimal digit; a letter from a to f in its
        // place would be taken into the escape.
        const QByteArray path = QFile::encodeName(m_dir.path()) + "/d\xff.ifst";
        QByteArray program("tamsel");
        // The arguments are built as raw bytes because a QString could not carry the undecodable
        // one. Both byte arrays have to outlive the parsing, since argv points straight into them,
        // and the list ends in a null pointer as it does for main.
        char* argv[] = {program.data(), const_cast<char*>(path.constData()), nullptr};
        CCommandLineInfo cmdInfo;
        cmdInfo.ParseCommandLine(2, argv);
        // A local object is used because the return value of InitInstance is what matters here.
        // m_app stays empty, so Main() cannot be used in this test.
        CTamselApp app;
        QVERIFY(!app.InitInstance(cmdInfo));
        QCOMPARE(app.GetFrames().size(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        // Only the beginning of the message is compared, up to the last character before the
        // undecodable byte, so the test leaves open how that byte is displayed.
        QVERIFY2(m_ui->messages.first().startsWith(u"无法使用文件名“%1/d"_s.arg(m_dir.path())),
                 qPrintable(m_ui->messages.first()));
    }

    void ifsAndImageExportReplaceWithoutAsking()
    {
        const CTemporaryWorkingDir workingDir;
        QVERIFY(workingDir.isValid());
        Start();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        const QString text = WriteDocument(u"pages.txt"_s, "old");
        const QString picture = WriteDocument(u"picture.bmp"_s, "old");
        m_ui->fileNames = {text, picture};
        QTest::mouseClick(ConsoleControl(Main(), IDC_SAVE_IFS), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(Main(), IDC_EXPORT_IMAGE), Qt::LeftButton);
        QVERIFY(m_ui->replaceQuestions.isEmpty());
        QVERIFY(ReadBytes(text) != "old");
        QVERIFY(ReadBytes(picture).startsWith("BM"));
    }

    void saveDialogProposesTheDocumentsName()
    {
        const QString path = WriteDocument(u"fern.ifst"_s, "0.5,0,0,0.5,0,0\n");
        Start();
        // No file name is waiting at this point, so the dialog is cancelled, but the name it
        // proposed is recorded all the same. The open dialog that follows adds no entry, which is
        // why two are expected in the end.
        Choose(Main(), ID_FILE_SAVE_AS);
        m_ui->fileNames = {path};
        Choose(Main(), ID_FILE_OPEN);
        CMainFrame* opened = m_app->GetFrames().last();
        QVERIFY(opened != Main());
        Choose(opened, ID_FILE_SAVE_AS);
        QCOMPARE(m_ui->saveDefaultNames.size(), 2);
        QCOMPARE(m_ui->saveDefaultNames[0], u"无标题"_s);
        // The name and the directory are compared separately, so the proposal has to lead back to
        // the place the document came from and not just repeat its file name.
        QCOMPARE(QFileInfo(m_ui->saveDefaultNames[1]).fileName(), u"fern.ifst"_s);
        QCOMPARE(QFileInfo(m_ui->saveDefaultNames[1]).absolutePath(), m_dir.path());
    }

    void missingDocumentIsReportedInChinese()
    {
        Start();
        const QString path = m_dir.filePath(u"gone.ifst"_s);
        m_ui->fileNames = {path};
        Choose(Main(), ID_FILE_OPEN);
        QCOMPARE(m_ui->messages,
                 QStringList{u"无法打开文档“%1”：文件或文件夹不存在。"_s.arg(path)});
        // A directory exists and yet cannot be opened as a document, so it needs a reason of its
        // own instead of the one for a missing file.
        m_ui->fileNames = {m_dir.path()};
        Choose(Main(), ID_FILE_OPEN);
        QCOMPARE(m_ui->messages.last(), u"无法打开文档“%1”：这是一个文件夹。"_s.arg(m_dir.path()));
        // The document gets a page before it is saved, into a folder that does not exist, to show
        // that saving reports a missing folder in the same terms as opening.
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        const QString unsaved = m_dir.filePath(u"no folder/x.ifst"_s);
        m_ui->fileNames = {unsaved};
        Choose(Main(), ID_FILE_SAVE_AS);
        QCOMPARE(m_ui->messages.last(), u"无法保存文档“%1”：文件或文件夹不存在。"_s.arg(unsaved));
    }

    void openingABadFileOpensNothing()
    {
        Start();
        // The bytes start with the signature of a GIF picture, so the file exists and can be read
        // but is no list of pages. The failure has to come from its contents.
        m_ui->fileNames = {WriteDocument(u"bad.ifst"_s, "GIF89a\x01\x02")};
        Choose(Main(), ID_FILE_OPEN);
        QCOMPARE(m_app->GetFrames().size(), 1);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].contains(u"bad.ifst"_s));
    }

    void recentFilesKeepFourAndReopen()
    {
        Start();
        QStringList paths;
        for (int i = 1; i <= 5; ++i)
            paths << WriteDocument(u"recent%1.ifst"_s.arg(i), "0.5,0,0,0.5,0,0\n");
        for (const QString& path : paths) {
            m_ui->fileNames = {path};
            Choose(Main(), ID_FILE_OPEN);
        }
        QSettings settings(u"应用程序向导生成的本地应用程序"_s, u"Tamsel"_s);
        settings.beginGroup(u"Recent File List"_s);
        QCOMPARE(settings.childKeys(),
                 (QStringList{u"File1"_s, u"File2"_s, u"File3"_s, u"File4"_s}));
        // Five files were opened and four entries kept, with the newest first. File1 is therefore
        // paths[4] and File4 is paths[1], while paths[0] has dropped out.
        QCOMPARE(settings.value(u"File1"_s).toString(), paths[4]);
        QCOMPARE(settings.value(u"File4"_s).toString(), paths[1]);

        emit MenuOf(Main(), u"文件(&F)"_s)->aboutToShow();
        // The entries are numbered upwards from 57616, so 57617 is the second one and holds
        // paths[3].
        QAction* second = ItemOf(Main(), 57617);
        QVERIFY(second && second->isEnabled());
        QVERIFY(second->text().startsWith(u"&2 "_s));
        // An entry whose document is open brings up its frame.
        const int frames = m_app->GetFrames().size();
        second->trigger();
        QCOMPARE(m_app->GetFrames().size(), frames);
        // Once closed, it opens in a new frame; a file that has gone leaves the list.
        const auto holding = [&](const QString& path) {
            for (CMainFrame* frame : m_app->GetFrames())
                if (frame->GetActiveDocument()->GetPathName() == path)
                    return frame;
            return static_cast<CMainFrame*>(nullptr);
        };
        holding(paths[3])->DestroyWindow();
        // The frame leaves the list with a delay, so the check retries instead of reading the
        // count at once.
        QTRY_COMPARE(m_app->GetFrames().size(), frames - 1);
        emit MenuOf(Main(), u"文件(&F)"_s)->aboutToShow();
        // The entry is still paths[3], since bringing up an open document above left the order of
        // the list alone. Opening it anew moves it to the front, as the next lines check.
        ItemOf(Main(), 57617)->trigger();
        QCOMPARE(m_app->GetFrames().size(), frames);
        QCOMPARE(m_app->RecentFiles().Paths().first(), paths[3]);
        holding(paths[3])->DestroyWindow();
        QTRY_COMPARE(m_app->GetFrames().size(), frames - 1);
        QFile::remove(paths[3]);
        emit MenuOf(Main(), u"文件(&F)"_s)->aboutToShow();
        // paths[3] is now at the front, so the entry to press is 57616. Its file is gone, which
        // leads to one message, no new frame and a list shortened from four to three.
        ItemOf(Main(), 57616)->trigger();
        QCOMPARE(m_app->GetFrames().size(), frames - 1);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_app->RecentFiles().Paths().size(), 3);
        QVERIFY(!m_app->RecentFiles().Paths().contains(paths[3]));
    }

    void displayNamesAreShortened_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        // The three rows show the steps of shortening. A path of 14 characters stays whole, and
        // one of 42 loses its middle and keeps the last folder. In the third the folders go and
        // the name remains uncut, although it is 44 characters long by itself.
        QTest::newRow("short") << u"/home/a/x.ifst"_s << u"/home/a/x.ifst"_s;
        QTest::newRow("middle left out")
            << u"/home/someone/documents/fractals/fern.ifst"_s << u"/.../fractals/fern.ifst"_s;
        QTest::newRow("name only") << u"/home/a/an extremely long fractal document name.ifst"_s
                                   << u"an extremely long fractal document name.ifst"_s;
    }
    void displayNamesAreShortened()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(CRecentFileList::GetDisplayName(path), shown);
    }

    void closingASecondaryFrameAsksAboutItsDocumentOnly()
    {
        Start();
        CMainFrame* second = NewFrame();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(second, IDC_ADD_PAGE), Qt::LeftButton);
        m_ui->answers = {CUiServices::Answer::Cancel};
        Choose(second, ID_FILE_CLOSE);
        // Closing may be finished only by the event loop. Letting pending events run first means
        // that a frame closed by mistake would be missing from the count below.
        QTest::qWait(0);
        QCOMPARE(m_app->GetFrames().size(), 2);
        m_ui->answers = {CUiServices::Answer::No};
        QVERIFY(second->close());
        QTRY_COMPARE(m_app->GetFrames().size(), 1);
        // One question for the cancelled attempt and one for the successful one, both about the
        // second frame. The main window has an unsaved page too, but closing another frame must
        // not ask about it.
        QCOMPARE(m_ui->messages.size(), 2);
        QCOMPARE(PageCount(*Main()->GetActiveDocument()), 1);
    }

    void closeItemClosesTheSecondaryFrame()
    {
        Start();
        CMainFrame* second = NewFrame();
        Choose(second, ID_FILE_CLOSE);
        QTRY_COMPARE(m_app->GetFrames().size(), 1);
        QVERIFY(m_ui->messages.isEmpty()); // nothing unsaved, nothing asked
    }

    // The desktop's usual keys: Ctrl+Shift+S saves under a new name, F1 opens the online help,
    // Ctrl+W closes the window it is typed in (the main window with every other), Ctrl+Q ends
    // the program from any window. The menu items that have them show them.
    void desktopKeysReachTheirCommands_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("inSecondFrame");
        QTest::addColumn<int>("framesLeft");
        QTest::addColumn<int>("saveDialogs");
        QTest::addColumn<int>("urls");
        QTest::newRow("Ctrl+Shift+S") << u"Ctrl+Shift+S"_s << false << 2 << 1 << 0;
        QTest::newRow("F1") << u"F1"_s << true << 2 << 0 << 1;
        QTest::newRow("Ctrl+W, main window") << u"Ctrl+W"_s << false << 0 << 0 << 0;
        QTest::newRow("Ctrl+W, other frame") << u"Ctrl+W"_s << true << 1 << 0 << 0;
        QTest::newRow("Ctrl+Q, main window") << u"Ctrl+Q"_s << false << 0 << 0 << 0;
        QTest::newRow("Ctrl+Q, other frame") << u"Ctrl+Q"_s << true << 0 << 0 << 0;
    }
    void desktopKeysReachTheirCommands()
    {
        QFETCH(QString, keys);
        QFETCH(bool, inSecondFrame);
        QFETCH(int, framesLeft);
        QFETCH(int, saveDialogs);
        QFETCH(int, urls);
        Start();
        CMainFrame* second = NewFrame();
        QCOMPARE(ItemOf(Main(), ID_FILE_SAVE_AS)->shortcut(), QKeySequence(u"Ctrl+Shift+S"_s));
        QCOMPARE(ItemOf(Main(), ID_APP_EXIT)->shortcut(), QKeySequence(u"Ctrl+Q"_s));
        QCOMPARE(ItemOf(second, ID_FILE_CLOSE)->shortcut(), QKeySequence(u"Ctrl+W"_s));
        CMainFrame* frame = inSecondFrame ? second : Main();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QTest::keySequence(frame, QKeySequence(keys));
        QTRY_COMPARE(m_app->GetFrames().size(), framesLeft);
        QCOMPARE(m_ui->fileFilters.size(), saveDialogs);
        QCOMPARE(m_ui->urls.size(), urls);
        QVERIFY(m_ui->messages.isEmpty()); // nothing unsaved, nothing asked
    }

    void closingTheMainWindowAsksAboutEveryDocumentFirst()
    {
        Start();
        CMainFrame* second = NewFrame();
        CMainFrame* third = NewFrame();
        QTest::mouseClick(ConsoleControl(Main(), IDC_ADD_PAGE), Qt::LeftButton);
        QTest::mouseClick(ConsoleControl(third, IDC_ADD_PAGE), Qt::LeftButton);
        // Cancel at the second question: everything stays open.
        m_ui->answers = {CUiServices::Answer::No, CUiServices::Answer::Cancel};
        QVERIFY(!Main()->close());
        QTest::qWait(0);
        QCOMPARE(m_app->GetFrames().size(), 3);
        QCOMPARE(m_ui->messages.size(), 2);
        QVERIFY(second->isVisible() && third->isVisible());

        m_ui->answers = {CUiServices::Answer::No, CUiServices::Answer::No};
        Choose(Main(), ID_APP_EXIT);
        QTRY_COMPARE(m_app->GetFrames().size(), 0);
        // The refusal at the first question was not remembered after the cancel, so both documents
        // are asked about again and the count goes from two to four.
        QCOMPARE(m_ui->messages.size(), 4);
        QCOMPARE(m_app->GetMainWnd(), nullptr);
    }

    void eachSavePromptComesWithItsWindowInFront()
    {
        Start();
        CMainFrame* second = NewFrame();
        CMainFrame* third = NewFrame();
        for (CMainFrame* frame : {Main(), second, third})
            QTest::mouseClick(ConsoleControl(frame, IDC_ADD_PAGE), Qt::LeftButton);
        // The third frame is in front; the questions go through the frames in their order.
        QTRY_COMPARE(QApplication::activeWindow(), third);
        m_ui->answers = {CUiServices::Answer::No, CUiServices::Answer::No,
                         CUiServices::Answer::Cancel};
        QVERIFY(!Main()->close());
        const QList<QWidget*> frames{Main(), second, third};
        // All three documents are untitled, so the messages are identical and cannot show which
        // window asked. The owners and the active windows recorded with them settle that.
        QCOMPARE(m_ui->messages, QStringList(3, u"是否保存对 无标题 的更改?"_s));
        QCOMPARE(m_ui->messageOwners, frames);
        // The owner alone would not prove that the window was visible to the user; the window
        // active at the moment of each question has to be the same frame.
        QCOMPARE(m_ui->activeWindows, frames);
    }

    void savePromptOfTheNewCommandBelongsToItsFrame()
    {
        Start();
        CMainFrame* second = NewFrame();
        QTest::mouseClick(ConsoleControl(second, IDC_ADD_PAGE), Qt::LeftButton);
        // The key goes to the frame's window, so the test waits until that frame is the active
        // one.
        QTRY_COMPARE(QApplication::activeWindow(), second);
        m_ui->answers = {CUiServices::Answer::Cancel};
        QTest::keySequence(second, QKeySequence(u"Ctrl+N"_s));
        QCOMPARE(m_ui->messageOwners, QList<QWidget*>{second});
        QCOMPARE(PageCount(*second->GetActiveDocument()), 1);
    }

    void droppedFilesOpenAsDocuments()
    {
        Start();
        const QString path =
            WriteDocument(u"dropped.ifst"_s, "0.5,0,0,0.5,0,0\n0.5,0,0,0.5,0.25,0\n");
        // The events only point to this object, so it has to exist until both have been delivered.
        // sendEvent delivers at once, which keeps it within this function.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = Main()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Main(), &drop);
        // The dropped file gets a frame of its own even though the main window is still untitled
        // and empty, unlike a file named on the command line, which the next test expects in the
        // main window.
        QCOMPARE(m_app->GetFrames().size(), 2);
        QCOMPARE(PageCount(*m_app->GetFrames().last()->GetActiveDocument()), 2);
    }

    void documentOnTheCommandLineOpensInTheMainWindow()
    {
        const QString path = WriteDocument(u"argument.ifst"_s, "0.5,0,0,0.5,0,0\n");
        Start({u"tamsel"_s, path});
        QCOMPARE(m_app->GetFrames().size(), 1);
        QCOMPARE(Main()->GetActiveDocument()->GetTitle(), u"argument.ifst"_s);
        QCOMPARE(PageCount(*Main()->GetActiveDocument()), 1);
    }

    void unreadableDocumentOnTheCommandLineEndsTheStart()
    {
        CTamselApp app;
        QVERIFY(!app.InitInstance({u"tamsel"_s, m_dir.filePath(u"absent.ifst"_s)}));
        // No window may remain after the failed start, and the single message is how the user
        // learns of the cause.
        QCOMPARE(app.GetFrames().size(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
    }

    void imageSettingsItemOpensTheDialogOverItsFrame()
    {
        Start();
        CMainFrame* second = NewFrame();
        QVERIFY(QTest::qWaitForWindowActive(second));
        QWidget* owner = nullptr;
        // The handler takes the place of the person at the dialog, and its return value is the
        // dialog's result. It writes to a local variable by reference, so it is valid only while
        // this function runs.
        m_ui->dialogHandler = [&owner](QDialog& dialog) {
            owner = dialog.parentWidget();
            return int(QDialog::Rejected);
        };
        Choose(second, ID_IMAGE_SETTINGS);
        QCOMPARE(m_ui->dialogTitles, QStringList{u"图片设置"_s});
        QCOMPARE(owner, second);
    }

    void colourExportFromTheFileMenu()
    {
        Start();
        CTamselDoc* doc = Main()->GetActiveDocument();
        const QString ifs = WriteDocument(u"sierpinski.txt"_s, kSierpinskiIfs);
        QString error;
        QVERIFY2(doc->ImportIfs(ifs, error), qPrintable(error));
        const QString target = m_dir.filePath(u"coloured"_s);
        // The extension is left for the export to add, so the file to clear away is the one with
        // ".png".
        QFile::remove(target + u".png"_s);

        // The person picks a palette and two samples a side, then exports.
        const QString palette = CColourOptions::PaletteNames().last();
        // A dialog of another class is rejected at once, so a wrong dialog shows up in the
        // comparisons below and not as a null pointer here.
        m_ui->dialogHandler = [&](QDialog& dialog) {
            auto* options = qobject_cast<CColourExportDlg*>(&dialog);
            if (!options)
                return int(QDialog::Rejected);
            options->show();
            QTest::mouseClick(options->PaletteBox(), Qt::LeftButton);
            options->PaletteBox()->setCurrentText(palette);
            // The present value is selected first, so that the typed digit replaces it instead of
            // being added to it.
            options->SupersampleBox()->selectAll();
            QTest::keyClicks(options->SupersampleBox(), u"2"_s);
            QTest::keyClick(options, Qt::Key_Return);
            return options->result();
        };
        m_ui->fileNames = {target};
        Choose(Main(), ID_FILE_EXPORT_COLOUR);
        QCOMPARE(m_ui->dialogTitles, QStringList{u"导出彩色图片"_s});
        QCOMPARE(m_ui->fileFilters, QStringList{u"PNG 图片(*.png)|*.png||"_s});
        QCOMPARE(m_ui->messages, QStringList{u"成功导出图片。"_s});
        const QImage picture(target + u".png"_s);
        QCOMPARE(picture.size(), QSize(700, 700));
        // Unlike the plain picture's four pen colours, the points come in many shades.
        QSet<QRgb> colours;
        // Every distinct pixel value goes into the set once, so its size is the number of colours,
        // the background included. More than 20 cannot come from a few fixed pens.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));

        // The next export opens with the same choices; giving up there asks for no file.
        CColourOptions shown;
        m_ui->dialogHandler = [&shown](QDialog& dialog) {
            auto* options = qobject_cast<CColourExportDlg*>(&dialog);
            if (options)
                shown = options->Options();
            return int(QDialog::Rejected);
        };
        Choose(Main(), ID_FILE_EXPORT_COLOUR);
        QCOMPARE(shown.palette, palette);
        QCOMPARE(shown.supersample, 2);
        // Both counts are unchanged from the first export, so rejecting the options ends the
        // command before a file dialog or a message appears.
        QCOMPARE(m_ui->fileFilters.size(), 1);
        QCOMPARE(m_ui->messages.size(), 1);
    }

    void flameExportFromTheFileMenu()
    {
        Start();
        CTamselDoc* doc = Main()->GetActiveDocument();
        // No pages: nothing to export, said before any file is asked for.
        Choose(Main(), ID_FILE_EXPORT_FLAME);
        QCOMPARE(m_ui->fileFilters.size(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        const QString ifs = WriteDocument(u"sierpinski.txt"_s, kSierpinskiIfs);
        QString error;
        QVERIFY2(doc->ImportIfs(ifs, error), qPrintable(error));
        const QString target = m_dir.filePath(u"exported"_s);
        QFile::remove(target + u".flame"_s);
        m_ui->fileNames = {target};
        Choose(Main(), ID_FILE_EXPORT_FLAME);
        QCOMPARE(m_ui->fileFilters, QStringList{CFlameFile::Filter()});
        QCOMPARE(m_ui->messages.last(), u"成功导出火焰。"_s);
        // It reads back as the document's pages.
        CFlameFile flame;
        QVERIFY2(flame.Load(target + u".flame"_s, error), qPrintable(error));
        QCOMPARE(flame.Flames().size(), 1);
        QCOMPARE(flame.Flames()[0].xforms.size(), 3);
        QVERIFY(flame.Flames()[0].problem.isEmpty());
    }

    void aboutBoxShowsTheProgramsTexts()
    {
        // As main() sets it, from the version --version prints.
        QCoreApplication::setApplicationVersion(u"9.8.7.6"_s);
        Start();
        QStringList texts;
        m_ui->dialogHandler = [&texts](QDialog& dialog) {
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            QPushButton* ok = dialog.findChild<QPushButton*>();
            texts << ok->text();
            QTest::mouseClick(ok, Qt::LeftButton);
            return dialog.result();
        };
        Choose(Main(), ID_APP_ABOUT);
        QCOMPARE(m_ui->dialogTitles, QStringList{u"关于 Tamsel"_s});
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0], u"TamselIFS基础版，9.8.7.6"_s);
        QVERIFY(texts[1].contains(u"2022.10.30"_s));
        QCOMPARE(texts[2], u"确定"_s);
    }
};

TAMSEL_TEST_MAIN(TestFrame)
#include "test_frame.moc"
