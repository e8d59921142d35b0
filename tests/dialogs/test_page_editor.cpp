#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "PageEditorOf.h"
#include "TemplateChecks.h"
#include "TestMain.h"
#include "TypeText.h"
#include "base/Random.h"
#include "dialogs/CPageEditorDlg.h"
#include "dialogs/CTSCtrl.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "ui/ScreenPlacement.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The twelve edits that show a page, coefficients first. The inert edit is not among them, since
// it never takes part in showing or reading one.
constexpr int kEditIds[] = {IDC_A,       IDC_B,       IDC_C,       IDC_D,
                            IDC_E,       IDC_F,       IDC_TRANS_X, IDC_TRANS_Y,
                            IDC_SCALE_X, IDC_SCALE_Y, IDC_ROT_X,   IDC_ROT_Y};
// The order a to f matters: VerifyPageMatchesEdits pairs these ids by index with the page's
// members. It is not the numerical order of the ids, where c (1010) comes before b (1011).
constexpr int kCoefficientIds[] = {IDC_A, IDC_B, IDC_C, IDC_D, IDC_E, IDC_F};

// A document with its editor, UI services that never block, and a person's hands on the editor.
struct Fixture
{
    // Runs after the members below are built. Clearing the flag here lets a test take a modified
    // document as the effect of its own actions.
    Fixture() { doc.SetModifiedFlag(false); }

    // Adds a page as a given starting point and clears the modified flag again. The page is not
    // highlighted or shown by this; a test that needs it in the editor calls SelectPage.
    CCopyPage* AddPage(double a, double b, double c, double d, double e, double f)
    {
        CCopyPage* page = doc.AddPageWith({a, b, c, d, e, f});
        doc.SetModifiedFlag(false);
        return page;
    }
    // "编辑页" on the console bar; true once the window is on screen.
    bool Open()
    {
        doc.OnEditPage();
        // Without a window the result is false and no null pointer is passed on. Waiting for
        // exposure matters because mouse events aimed at a window that is not on screen yet may
        // miss.
        return editor.Window() && QTest::qWaitForWindowExposed(editor.Window());
    }
    // Null while the editor is closed, so the helpers that go through it may be called only
    // between opening and closing.
    CPageEditorDlg* Wnd() const { return editor.Window(); }
    QLineEdit* Edit(int id) const { return Wnd()->Edit(id); }
    QString Shown(int id) const { return Edit(id)->text(); }
    QListView* List() const { return Wnd()->PageList(); }
    QStringList ListEntries() const
    {
        // Read from the model and not from the view, so entries scrolled out of sight are
        // included.
        QStringList entries;
        const QAbstractItemModel* model = List()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            entries << model->index(row, 0).data().toString();
        return entries;
    }
    // Click into the edit, select all, type.
    void Type(int id, const QString& text) const
    {
        QLineEdit* edit = Edit(id);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // The old text is removed with its own key, so that an empty text leaves an empty edit.
        // Typing over the selection would not do that, since with no characters there would be
        // nothing to replace it.
        QTest::keyClick(edit, Qt::Key_Backspace);
        TypeText(edit, text);
    }
    // Entries "1002=0.1" of a data table.
    void TypeAll(const QStringList& entries) const
    {
        // Splits at the first equals sign: "1002=0.1" types 0.1 into edit 1002. What follows is
        // passed on untouched, so blanks in " 0" reach the edit.
        for (const QString& entry : entries)
            Type(entry.section(u'=', 0, 0).toInt(), entry.section(u'=', 1));
    }
    void Click(int id) const { QTest::mouseClick(Wnd()->Button(id), Qt::LeftButton); }
    // The events of a real double-click; QTest::mouseDClick alone sends only the double-click
    // event.
    void DoubleClickEntry(const QString& text) const
    {
        const QAbstractItemModel* model = List()->model();
        // The exact match keeps "1" from finding "10", and -1 asks for all hits, so that a number
        // listed twice fails the count below instead of one of them being clicked.
        const QModelIndexList items =
            model->match(model->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QWidget* viewport = List()->viewport();
        // Has to come before the rectangle is taken: scrolling moves the item, and the click needs
        // a position inside the viewport.
        List()->scrollTo(items.first());
        const QPoint at = List()->visualRect(items.first()).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    QList<int> EnabledEdits() const
    {
        QList<int> enabled;
        // Walks the ids in numerical order, which is why the expected lists have c before b and
        // the Y angle before the X angle. The range also covers the inert edit, which would turn
        // up in the result if it were ever enabled.
        for (int id = IDC_TRANS_X; id <= IDC_F; ++id)
            if (Edit(id)->isEnabled())
                enabled << id;
        return enabled;
    }
    // Entries "1009=0.5" must be shown exactly; "1009~1.3e-8" within a relative 1e-9.
    void VerifyShown(const QStringList& entries) const
    {
        // The separator picks the kind of comparison. The tolerance is relative: for
        // "1009~1.3397448292514e-8" it is about 1.3e-17, so even such a tiny value is checked to
        // nine digits, where a fixed tolerance would accept 0.
        for (const QString& entry : entries) {
            const bool exact = entry.contains(u'=');
            const QChar separator = exact ? u'=' : u'~';
            const int id = entry.section(separator, 0, 0).toInt();
            const QString expected = entry.section(separator, 1);
            if (exact) {
                QCOMPARE(Shown(id), expected);
            } else {
                const double want = expected.toDouble();
                QVERIFY2(std::abs(Shown(id).toDouble() - want) <= 1e-9 * std::abs(want),
                         qPrintable(Shown(id) + u" shown for "_s + entry));
            }
        }
    }
    // The page holds what the coefficient edits show, up to their 15 digits.
    void VerifyPageMatchesEdits(const CCopyPage& page) const
    {
        // The edits show 15 significant digits, which can be off by at most 5e-15 of the value, so
        // 1e-14 allows for the rounding and little more. Where an edit shows 0 the tolerance is 0
        // too and the page must hold exactly 0.
        const double coefficients[] = {page.m_a, page.m_b, page.m_c, page.m_d, page.m_e, page.m_f};
        for (int i = 0; i < 6; ++i) {
            const double shown = Shown(kCoefficientIds[i]).toDouble();
            QVERIFY2(std::abs(coefficients[i] - shown) <= 1e-14 * std::abs(shown),
                     qPrintable(Shown(kCoefficientIds[i])));
        }
    }

    // The order of these three members is needed: the document is built from the services, and the
    // editor belongs to the document. They are destroyed the other way round, so the services
    // outlive the document that uses them.
    CScriptedUiServices ui;
    CTamselDoc doc{ui.documentHost, &ui.editors};
    CTSCtrl& editor = PageEditorOf(doc);
};

} // namespace

class TestPageEditor : public QObject
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private slots:
    void init()
    {
        Random::Seed(5);
        // The highlight is a global pointer. Left alone, it could still point to a page of the
        // previous test's document, which has been destroyed.
        g_pHighlightPage = nullptr;
        g_fCanvasZoom = 1.0f;
    }
    void cleanup()
    {
        // Closed windows go at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void firstOpenShowsZerosInIfsCodeMode()
    {
        Fixture f;
        QVERIFY(!f.editor.m_bOpen);
        QVERIFY(f.Open());
        QVERIFY(f.editor.m_bOpen);
        QVERIFY(f.Wnd()->isVisible());
        QCOMPARE(f.Wnd()->windowTitle(), u"编辑页"_s);
        for (int id : kEditIds)
            QCOMPARE(f.Shown(id), u"0"_s);
        // A new page's probability until a page is loaded.
        QCOMPARE(f.Shown(IDC_PROBABILITY), u"1"_s);
        QVERIFY(f.Edit(IDC_PROBABILITY)->isEnabled());
        QVERIFY(f.Wnd()->Button(IDC_MODE_IFS)->isChecked());
        QVERIFY(!f.Wnd()->Button(IDC_MODE_TRS)->isChecked());
        QCOMPARE(f.editor.m_nMode, int(MODE_IFS));
        QCOMPARE(f.EnabledEdits(), (QList<int>{IDC_A, IDC_C, IDC_B, IDC_D, IDC_E, IDC_F}));
        QVERIFY(!f.Edit(IDC_INERT_EDIT)->isEnabled());
        QVERIFY(f.ListEntries().isEmpty());
        QVERIFY(f.ui.messages.isEmpty());
        QVERIFY(!f.doc.IsModified());
    }

    void opensAt1100By300KeptOnTheScreen()
    {
        Fixture f;
        QVERIFY(f.Open());
        QCOMPARE(f.editor.m_nPosX, 1100);
        QCOMPARE(f.editor.m_nPosY, 300);
        const QRect frame = f.Wnd()->frameGeometry();
        QCOMPARE(frame.size(), QSize(600, 480));
        // screenAt returns null when the point lies on no screen, as on a display 1024 pixels
        // wide; the screen the window has ended up on is used then.
        const QScreen* screen = QGuiApplication::screenAt(QPoint(1100, 300));
        const QRect available = (screen ? screen : f.Wnd()->screen())->availableGeometry();
        QVERIFY(available.contains(frame));
        // Moved no further than needed: a side leaves 1100 or 300 only for the screen's edge.
        QVERIFY(frame.left() == 1100 || frame.right() == available.right());
        QVERIFY(frame.top() == 300 || frame.bottom() == available.bottom());
    }

    void aFixedSizeToolWindowWithACloseButton()
    {
        Fixture f;
        QVERIFY(f.Open());
        const Qt::WindowFlags flags = f.Wnd()->windowFlags();
        QCOMPARE(f.Wnd()->windowType(), Qt::Tool);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Not resizable: the client area is as large as it may ever be and no smaller.
        QCOMPARE(f.Wnd()->minimumSize(), f.Wnd()->size());
        QCOMPARE(f.Wnd()->maximumSize(), f.Wnd()->size());
        QCOMPARE(f.Wnd()->frameGeometry().size(), QSize(600, 480));
    }

    void keepOnScreenMovesNoFurtherThanNeeded_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("1920x1080 holds it") << QRect(0, 0, 1920, 1080) << QPoint(1100, 300);
        // The window of 600 by 480 at (1100, 300) ends at 1700 and 780, so this screen just holds
        // it and nothing moves.
        QTest::newRow("exactly 1700x780") << QRect(0, 0, 1700, 780) << QPoint(1100, 300);
        // The window is pushed back by as much as it sticks out: 1366 - 600 = 766 across and 728 -
        // 480 = 248 down. With the panel on top the bottom edge is at 32 + 736 = 768, which gives
        // 288.
        QTest::newRow("1366x728 above a panel") << QRect(0, 0, 1366, 728) << QPoint(766, 248);
        QTest::newRow("800x600") << QRect(0, 0, 800, 600) << QPoint(200, 120);
        QTest::newRow("panel on top") << QRect(0, 32, 1024, 736) << QPoint(424, 288);
        // When the window does not fit at all, its top left corner stays visible and the overlap
        // goes to the right and the bottom, so the title bar can still be reached.
        QTest::newRow("smaller than the window") << QRect(0, 0, 500, 400) << QPoint(0, 0);
        // Screens need not start at 0. Here the left edge moves the window right to 1920 while 300
        // stays, because 300 + 480 is still within 1024. The screen above ends at 0, so the top
        // goes to -480.
        QTest::newRow("screen right of the point")
            << QRect(1920, 0, 1280, 1024) << QPoint(1920, 300);
        QTest::newRow("screen above the point")
            << QRect(0, -1200, 1920, 1200) << QPoint(1100, -480);
    }
    void keepOnScreenMovesNoFurtherThanNeeded()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, topLeft);
        QCOMPARE(KeepOnScreen(QRect(1100, 300, 600, 480), screen), topLeft);
    }

    void dialogUnitsFollowTheFont()
    {
        Fixture f;
        QVERIFY(f.Open());
        const QFontMetrics metrics = f.Wnd()->fontMetrics();
        // The width of 52 letters divided by 26 is twice the average width; adding 1 before
        // halving rounds to the nearest whole number. A total of 364 gives 14, then 15 / 2 = 7; a
        // total of 390, an average of 7.5, gives 16 / 2 = 8.
        const int letters =
            metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s);
        const int baseX = (letters / 26 + 1) / 2;
        const int baseY = metrics.height();
        // Four units across and eight down are one base unit; odd values round to nearest.
        QCOMPARE(f.Wnd()->MapDialogRect(QRect(4, 8, 8, 16)),
                 QRect(baseX, baseY, 2 * baseX, 2 * baseY));
        // Dividing by 4.0 and 8.0 keeps the fraction for the rounding. With a base width of 7, 86
        // * 7 / 4 is 150.5 and becomes 151, where whole-number division would give 150.
        QCOMPARE(f.Wnd()->MapDialogRect(QRect(86, 178, 50, 14)).topLeft(),
                 QPoint(qRound(86 * baseX / 4.0), qRound(178 * baseY / 8.0)));
    }

    void controlsOfTheTemplate_data()
    {
        TemplateChecks::AddColumns();
        const auto row = TemplateChecks::AddRow;
        row(IDC_MODIFY, "QPushButton", u"修改"_s, {86, 178, 50, 14});
        row(IDC_CANCEL, "QPushButton", u"取消"_s, {217, 178, 50, 14});
        row(IDC_PAGE_LIST, "QListView", {}, {7, 29, 65, 163});
        row(-1, "QLabel", u"选择页面"_s, {21, 14, 35, 8});
        row(-1, "QLabel", u"X平移"_s, {111, 105, 23, 8});
        row(-1, "QLabel", u"Y平移"_s, {197, 105, 22, 8});
        row(-1, "QLabel", u"X旋转"_s, {111, 143, 23, 8});
        row(-1, "QLabel", u"X拉伸"_s, {111, 125, 23, 8});
        row(-1, "QLabel", u"Y拉伸"_s, {197, 124, 22, 8});
        row(-1, "QLabel", u"Y剪切"_s, {197, 143, 22, 8});
        row(IDC_TRANS_X, "QLineEdit", {}, {142, 101, 40, 14});
        row(IDC_TRANS_Y, "QLineEdit", {}, {226, 101, 40, 14});
        row(IDC_SCALE_X, "QLineEdit", {}, {142, 121, 40, 14});
        row(IDC_SCALE_Y, "QLineEdit", {}, {226, 121, 40, 14});
        row(IDC_ROT_Y, "QLineEdit", {}, {226, 142, 40, 14});
        row(IDC_ROT_X, "QLineEdit", {}, {142, 142, 40, 14});
        row(IDC_INERT_EDIT, "QLineEdit", {}, {93, 15, 134, 14});
        row(-1, "QLabel", u"a"_s, {115, 52, 8, 8});
        row(-1, "QLabel", u"b"_s, {167, 52, 8, 8});
        row(-1, "QLabel", u"e"_s, {223, 50, 8, 8});
        row(-1, "QLabel", u"c"_s, {115, 73, 8, 8});
        row(-1, "QLabel", u"d"_s, {167, 73, 8, 8});
        row(-1, "QLabel", u"f"_s, {223, 71, 8, 8});
        row(IDC_A, "QLineEdit", {}, {127, 49, 32, 14});
        row(IDC_C, "QLineEdit", {}, {127, 69, 32, 14});
        row(IDC_B, "QLineEdit", {}, {175, 49, 32, 14});
        row(IDC_D, "QLineEdit", {}, {175, 69, 32, 14});
        row(IDC_E, "QLineEdit", {}, {235, 49, 32, 14});
        row(IDC_F, "QLineEdit", {}, {235, 69, 32, 14});
        row(-1, "QLabel", u"概率"_s, {279, 78, 24, 8});
        row(IDC_PROBABILITY, "QLineEdit", {}, {277, 88, 30, 14});
        row(IDC_INPUT, "QPushButton", u"输入"_s, {233, 15, 32, 14});
        row(IDC_NEW_PAGE, "QPushButton", u"新增"_s, {151, 178, 50, 14});
        row(IDC_MODE_IFS, "QRadioButton", u"IFS码"_s, {93, 36, 30, 10});
        row(IDC_MODE_TRS, "QRadioButton", u"TRS变换"_s, {93, 91, 44, 10});
    }
    void controlsOfTheTemplate()
    {
        Fixture f;
        QVERIFY(f.Open());
        TemplateChecks::VerifyControl(*f.Wnd());
        if (QTest::currentTestFailed())
            return;
        QFETCH(int, id);
        QFETCH(QString, text);
        QVERIFY(TemplateChecks::FindControl(*f.Wnd(), id, text)->isVisible());
    }

    void defaultButtonAndSortedList()
    {
        Fixture f;
        QVERIFY(f.Open());
        QVERIFY(qobject_cast<QPushButton*>(f.Wnd()->Button(IDC_MODIFY))->isDefault());
        // The list keeps its entries in text order, whatever the order of the pages; rows of one
        // height let it show a long list without measuring every row.
        f.doc.OnNewDocument();
        // The numbers are set on the pages after they are added, out of order and with different
        // lengths. As text "1000" comes before "20", and "3" after "21", so numeric sorting would
        // fail.
        for (int id : {100, 9, 21, 3, 1000, 20})
            f.AddPage(0.5, 0, 0, 0.5, 0, 0)->m_nId = id;
        // The window is still open, so this second command refills the list with the new numbers.
        f.doc.OnEditPage();
        QCOMPARE(f.ListEntries(),
                 (QStringList{u"100"_s, u"1000"_s, u"20"_s, u"21"_s, u"3"_s, u"9"_s}));
        QVERIFY(f.List()->uniformItemSizes());
    }

    void tabOrderIsTemplateOrder()
    {
        Fixture f;
        QVERIFY(f.Open());
        QList<int> ids{IDC_MODIFY, IDC_CANCEL};
        for (int id = IDC_INPUT; id <= IDC_PROBABILITY; ++id)
            ids << id;
        QCOMPARE(TemplateChecks::FocusOrder(*f.Wnd(), ids),
                 (QList<int>{1,    2,    1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                             1010, 1011, 1012, 1013, 1014, 1018, 1000, 1015, 1016, 1017}));
    }

    void groupBoxesFrameTheirFieldsUnderTheirRadios()
    {
        Fixture f;
        QVERIFY(f.Open());
        QList<QGroupBox*> boxes = f.Wnd()->findChildren<QGroupBox*>();
        QCOMPARE(boxes.size(), 2);
        std::sort(boxes.begin(), boxes.end(),
                  [](QGroupBox* l, QGroupBox* r) { return l->y() < r->y(); });
        const struct
        {
            QGroupBox* box;
            int radio;
            QList<int> fields;
        } groups[] = {
            {boxes[0], IDC_MODE_IFS, {IDC_A, IDC_B, IDC_C, IDC_D, IDC_E, IDC_F}},
            {boxes[1],
             IDC_MODE_TRS,
             {IDC_TRANS_X, IDC_TRANS_Y, IDC_SCALE_X, IDC_SCALE_Y, IDC_ROT_X, IDC_ROT_Y}},
        };
        for (const auto& group : groups) {
            for (int id : group.fields) {
                QVERIFY(group.box->geometry().contains(f.Edit(id)->geometry()));
                // The box lies behind: a click on the field reaches the field.
                QCOMPARE(f.Wnd()->childAt(f.Edit(id)->geometry().center()), f.Edit(id));
            }
            const QRect radio = f.Wnd()->GetDlgItem(group.radio)->geometry();
            QVERIFY(radio.top() < group.box->y() && group.box->y() < radio.bottom());
            QCOMPARE(f.Wnd()->childAt(radio.center()), f.Wnd()->GetDlgItem(group.radio));
            // The probability belongs to neither form: outside both boxes, inside the window.
            QVERIFY(!group.box->geometry().intersects(f.Edit(IDC_PROBABILITY)->geometry()));
        }
        QVERIFY(f.Wnd()->rect().contains(f.Edit(IDC_PROBABILITY)->geometry()));
    }

    void inertEditAndButtonDoNothing()
    {
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.1, 0.2);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        // Started after the page was selected and the window opened, so updates caused by the
        // setup are not counted.
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        f.Type(IDC_A, u"0.9"_s);
        // The value typed into a is not read by this button: page and editor both keep 0.5, and
        // there is no message either. Switching modes afterwards leaves the inert edit disabled in
        // both.
        f.Click(IDC_INPUT);
        QCOMPARE(page->m_a, 0.5);
        QCOMPARE(f.editor.m_dA, 0.5);
        QVERIFY(f.editor.m_bOpen && f.Wnd()->isVisible());
        QCOMPARE(updates.count(), 0);
        QVERIFY(!f.doc.IsModified());
        QVERIFY(f.ui.messages.isEmpty());
        f.Click(IDC_MODE_TRS);
        QVERIFY(!f.Edit(IDC_INERT_EDIT)->isEnabled());
        f.Click(IDC_MODE_IFS);
        QVERIFY(!f.Edit(IDC_INERT_EDIT)->isEnabled());
    }

    void listShowsNumbersSortedAsText()
    {
        Fixture f;
        const int ids[] = {2, 10, 1};
        for (int id : ids)
            f.AddPage(0.5, 0, 0, 0.5, 0, 0)->m_nId = id;
        QVERIFY(f.Open());
        QCOMPARE(f.ListEntries(), (QStringList{u"1"_s, u"10"_s, u"2"_s}));
    }

    void listOrderIsTheOrderOfTheTexts()
    {
        Fixture f;
        // Negative numbers sort by their text as well: the minus sign comes before the digits, so
        // -1, -10, -2 precede 0 and the order among them is not that of their values. INT_MIN and
        // 2147483647 cover both ends of the range.
        const QList<int> ids = {7, 70, 700, 71,    8,    -1,         -10,     -2,
                                0, 19, 1,   10000, 9999, 2147483647, INT_MIN, 1000000000};
        QStringList texts;
        for (int id : ids) {
            f.AddPage(0.5, 0, 0, 0.5, 0, 0)->m_nId = id;
            texts << QString::number(id);
        }
        texts.sort();
        QVERIFY(f.Open());
        QCOMPARE(f.ListEntries(), texts);
    }

    void reopeningWhileOpenRefillsTheListOnly()
    {
        Fixture f;
        f.AddPage(0.5, 0, 0, 0.5, 0, 0);
        QVERIFY(f.Open());
        CPageEditorDlg* wnd = f.Wnd();
        f.Click(IDC_MODE_TRS);
        f.Type(IDC_TRANS_X, u"5"_s);
        // A page is added behind the editor's back, so the second opening has something new to
        // list. The same window stays, with its mode and the typed 5, and the editor's value is
        // still 0 because no command has read the edit.
        f.doc.OnAddPage();
        f.doc.OnEditPage();
        QCOMPARE(f.Wnd(), wnd);
        QCOMPARE(f.ListEntries().size(), 2);
        QCOMPARE(f.editor.m_nMode, int(MODE_TRS));
        QVERIFY(f.Wnd()->Button(IDC_MODE_TRS)->isChecked());
        QCOMPARE(f.Shown(IDC_TRANS_X), u"5"_s);
        QCOMPARE(f.editor.m_dTransX, 0.0);
        QVERIFY(QTest::qWaitForWindowActive(wnd));
    }

    void modify_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        // The conversion uses 3.1415926 for pi. At 90 degrees the cosine is then about 2.68e-8 and
        // not 0, and times 0.5 this gives 1.34e-8 for a. The product for b keeps its negative sign
        // and is shown as -0. The angle itself stays 90.
        QTest::newRow("TRS X angle 90")
            << int(MODE_TRS) << QStringList{u"1002=0.1"_s,  u"1003=0.2"_s, u"1004=0.5"_s,
                                            u"1005=0.25"_s, u"1007=90"_s,  u"1006=0"_s}
            << QStringList{u"1009~1.3397448292514e-8"_s,
                           u"1011=-0"_s,
                           u"1010=0.5"_s,
                           u"1012=0.25"_s,
                           u"1013=0.1"_s,
                           u"1014=0.2"_s,
                           u"1007=90"_s,
                           u"1004=0.5"_s};
        // 修改 in TRS mode shows the angle as typed and does not bring it back under 360. The
        // coefficient is that of 40 degrees: 0.5 * cos 40 is about 0.38302222, and the short pi
        // accounts for the difference in the eighth decimal.
        QTest::newRow("TRS X angle 400 stays as typed")
            << int(MODE_TRS) << QStringList{u"1004=0.5"_s, u"1007=400"_s}
            << QStringList{u"1007=400"_s, u"1009~0.38302225983"_s};
        QTest::newRow("IFS a = d = 1")
            << int(MODE_IFS) << QStringList{u"1009=1"_s, u"1011=0"_s,   u"1010=0"_s,
                                            u"1012=1"_s, u"1013=0.3"_s, u"1014=-0.2"_s}
            << QStringList{u"1007=0"_s, u"1006=0"_s,   u"1004=1"_s,
                           u"1005=1"_s, u"1002=0.3"_s, u"1003=-0.2"_s};
        // With a = 0 the quotient c / a does not exist, so the angle follows from the sign of c:
        // -2 gives 270. The scale is the length of (0, -2), which is 2. With both at 0 the next
        // row expects angle and scale 0.
        QTest::newRow("IFS a = 0, c = -2")
            << int(MODE_IFS) << QStringList{u"1009=0"_s, u"1010=-2"_s, u"1011=0"_s, u"1012=1"_s}
            << QStringList{u"1007=270"_s, u"1004=2"_s, u"1006=0"_s, u"1005=1"_s};
        QTest::newRow("IFS a = c = 0") << int(MODE_IFS) << QStringList{u"1009=0"_s, u"1010=0"_s}
                                       << QStringList{u"1007=0"_s, u"1004=0"_s};
        // Leading blanks are skipped and reading stops at the first character that is not part of
        // the number. The edit is then rewritten, so the user sees 0.25 and not the text that was
        // dropped.
        QTest::newRow("IFS blanks and trailing text")
            << int(MODE_IFS) << QStringList{u"1009=  0.25xyz"_s, u"1010=0"_s}
            << QStringList{u"1009=0.25"_s, u"1004=0.25"_s};
        // The page can hold more digits than are shown, so the edit comes back shorter than typed,
        // rounded at the fifteenth digit. e and the X translation are the same number in both
        // modes.
        QTest::newRow("IFS 15 significant digits")
            << int(MODE_IFS) << QStringList{u"1013=0.123456789012345678"_s}
            << QStringList{u"1013=0.123456789012346"_s, u"1002=0.123456789012346"_s};
    }
    void modify()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        Fixture f;
        f.AddPage(0.3, 0.1, -0.1, 0.3, 0.4, 0.6);
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.25, 0.5);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        if (mode == MODE_TRS)
            f.Click(IDC_MODE_TRS);
        QCOMPARE(f.editor.m_nMode, mode);
        f.TypeAll(typed);
        // Placed after the typing, so the updates counted are those of the command itself.
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        f.Click(IDC_MODIFY);
        f.VerifyShown(shown);
        f.VerifyPageMatchesEdits(*page);
        QCOMPARE(f.doc.GetCurPage(), page);
        QVERIFY(f.doc.IsModified());
        QVERIFY(updates.count() >= 1);
        QVERIFY(f.ui.messages.isEmpty());
        // Compared exactly, unlike the edits: the editor keeps the same double as the page and not
        // the value rounded for display.
        QCOMPARE(f.editor.m_dA, page->m_a);
    }

    // The same numbers again, typed or as shown, change nothing: no undo step, not modified.
    void modifyWithUnchangedValuesIsNoChange_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("IFS as shown") << int(MODE_IFS) << QStringList{};
        QTest::newRow("IFS typed again")
            << int(MODE_IFS) << QStringList{u"1009=0.5"_s, u"1013=0.250"_s, u"1011= 0"_s};
        QTest::newRow("TRS as shown") << int(MODE_TRS) << QStringList{};
        QTest::newRow("TRS typed again")
            << int(MODE_TRS) << QStringList{u"1004=0.5"_s, u"1007=0"_s};
        QTest::newRow("probability typed again")
            << int(MODE_IFS) << QStringList{u"1018=1.0"_s, u"1009=0.5"_s};
    }
    void modifyWithUnchangedValuesIsNoChange()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.25, 0.5);
        f.doc.SelectPage(page);
        const int steps = f.doc.UndoStack().count();
        QVERIFY(f.Open());
        if (mode == MODE_TRS)
            f.Click(IDC_MODE_TRS);
        f.TypeAll(typed);
        f.Click(IDC_MODIFY);
        QCOMPARE(page->GetCoefficients(), (CCopyPage::Coefficients{0.5, 0, 0, 0.5, 0.25, 0.5}));
        QVERIFY(!f.doc.IsModified());
        QCOMPARE(f.doc.UndoStack().count(), steps);
        QVERIFY(f.ui.messages.isEmpty());
        // A real change afterwards is one step, as always.
        f.Type(mode == MODE_TRS ? IDC_TRANS_X : IDC_E, u"0.75"_s);
        f.Click(IDC_MODIFY);
        QCOMPARE(page->m_e, 0.75);
        QVERIFY(f.doc.IsModified());
        QCOMPARE(f.doc.UndoStack().count(), steps + 1);
    }

    // The probability is typed as the other numbers are, in either mode, and is one undo step
    // together with whatever else the same click changed.
    void probabilityIsAnEditOfThePage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<double>("probability");
        QTest::addColumn<double>("a");
        QTest::newRow("IFS") << int(MODE_IFS) << QStringList{u"1018=0.25"_s} << 0.25 << 0.5;
        QTest::newRow("TRS") << int(MODE_TRS) << QStringList{u"1018=3"_s} << 3.0 << 0.5;
        QTest::newRow("blanks and trailing text")
            << int(MODE_IFS) << QStringList{u"1018=  0.125xyz"_s} << 0.125 << 0.5;
        QTest::newRow("never drawn") << int(MODE_IFS) << QStringList{u"1018=0"_s} << 0.0 << 0.5;
        QTest::newRow("minus zero") << int(MODE_IFS) << QStringList{u"1018=-0"_s} << 0.0 << 0.5;
        QTest::newRow("with a coefficient")
            << int(MODE_IFS) << QStringList{u"1009=0.375"_s, u"1018=0.75"_s} << 0.75 << 0.375;
        QTest::newRow("with a TRS scale")
            << int(MODE_TRS) << QStringList{u"1004=0.25"_s, u"1018=2"_s} << 2.0 << 0.25;
    }
    void probabilityIsAnEditOfThePage()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QFETCH(double, probability);
        QFETCH(double, a);
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.25, 0.5);
        f.doc.SelectPage(page);
        const int steps = f.doc.UndoStack().count();
        QVERIFY(f.Open());
        if (mode == MODE_TRS)
            f.Click(IDC_MODE_TRS);
        f.TypeAll(typed);
        f.Click(IDC_MODIFY);
        QVERIFY(f.ui.messages.isEmpty());
        QCOMPARE(page->GetProbability(), probability);
        QVERIFY(!std::signbit(page->GetProbability()));
        QVERIFY(std::abs(page->m_a - a) < 1e-9);
        QCOMPARE(f.Shown(IDC_PROBABILITY), QString::number(probability, 'g', 15));
        QVERIFY(f.doc.IsModified());
        QCOMPARE(f.doc.UndoStack().count(), steps + 1);

        f.doc.OnEditUndo();
        QCOMPARE(page->GetProbability(), CCopyPage::kDefaultProbability);
        QCOMPARE(page->GetCoefficients(), (CCopyPage::Coefficients{0.5, 0, 0, 0.5, 0.25, 0.5}));
        QCOMPARE(f.Shown(IDC_PROBABILITY), u"1"_s);
        QCOMPARE(f.Shown(IDC_A), u"0.5"_s);
        QVERIFY(!f.doc.IsModified());
        f.doc.OnEditRedo();
        QCOMPARE(page->GetProbability(), probability);
        QVERIFY(std::abs(page->m_a - a) < 1e-9);
        QCOMPARE(f.Shown(IDC_PROBABILITY), QString::number(probability, 'g', 15));
    }

    void selectingAPageShowsItsProbability()
    {
        Fixture f;
        CCopyPage* one = f.AddPage(0.5, 0, 0, 0.5, 0.1, 0.2);
        CCopyPage* two = f.AddPage(0.25, 0, 0, 0.25, 0.3, 0.4);
        two->SetProbability(0.0625);
        f.doc.SelectPage(one);
        QVERIFY(f.Open());
        QCOMPARE(f.Shown(IDC_PROBABILITY), u"1"_s);
        f.DoubleClickEntry(QString::number(two->m_nId));
        QCOMPARE(f.Shown(IDC_PROBABILITY), u"0.0625"_s);
    }

    void newPageTakesTheTypedProbability()
    {
        Fixture f;
        CCopyPage* first = f.AddPage(0.5, 0, 0, 0.5, 0.25, 0.5);
        f.doc.SelectPage(first);
        QVERIFY(f.Open());
        f.Type(IDC_PROBABILITY, u"0.3"_s);
        f.Click(IDC_NEW_PAGE);
        QVERIFY(f.doc.GetPageHead() != first);
        QCOMPARE(f.doc.GetPageHead()->GetProbability(), 0.3);
        QCOMPARE(first->GetProbability(), CCopyPage::kDefaultProbability);
    }

    // No number is refused as in every field; a number that is no chance of a page, with its
    // own words. Either way nothing changes.
    void aProbabilityThatIsNoChanceIsRefused_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("message");
        const QString noNumber = u"请输入一个数字。"_s;
        const QString noChance = u"请输入一个不小于 0 的有限数。"_s;
        QTest::newRow("修改, a word") << int(IDC_MODIFY) << u"abc"_s << noNumber;
        QTest::newRow("修改, empty") << int(IDC_MODIFY) << QString() << noNumber;
        QTest::newRow("修改, negative") << int(IDC_MODIFY) << u"-0.5"_s << noChance;
        QTest::newRow("修改, tiny negative") << int(IDC_MODIFY) << u"-1e-300"_s << noChance;
        QTest::newRow("修改, inf") << int(IDC_MODIFY) << u"inf"_s << noChance;
        QTest::newRow("修改, nan") << int(IDC_MODIFY) << u"nan"_s << noChance;
        QTest::newRow("修改, beyond a double") << int(IDC_MODIFY) << u"1e999"_s << noChance;
        QTest::newRow("新增, negative") << int(IDC_NEW_PAGE) << u"-2"_s << noChance;
        QTest::newRow("新增, a word") << int(IDC_NEW_PAGE) << u"x"_s << noNumber;
    }
    void aProbabilityThatIsNoChanceIsRefused()
    {
        QFETCH(int, button);
        QFETCH(QString, bad);
        QFETCH(QString, message);
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.25, 0.5);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        f.Type(IDC_A, u"0.7"_s);
        f.Type(IDC_PROBABILITY, bad);
        const int counter = g_nPageCounter;
        const int steps = f.doc.UndoStack().count();
        f.Click(button);

        QCOMPARE(f.ui.messages, QStringList{message});
        QCOMPARE(f.ui.messageButtons.first(), CUiServices::Buttons::Ok);
        QCOMPARE(f.Wnd()->focusWidget(), f.Edit(IDC_PROBABILITY));
        QCOMPARE(f.Edit(IDC_PROBABILITY)->selectedText(), bad);
        QCOMPARE(page->m_a, 0.5);
        QCOMPARE(page->GetProbability(), CCopyPage::kDefaultProbability);
        QCOMPARE(f.doc.GetPageHead(), page);
        QCOMPARE(g_nPageCounter, counter);
        QCOMPARE(f.doc.UndoStack().count(), steps);
        QVERIFY(!f.doc.IsModified());
        QCOMPARE(f.Shown(IDC_PROBABILITY), bad);
    }

    void enterPressesModify()
    {
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.25, 0.5);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        f.Type(IDC_A, u"0.25"_s);
        // Return in an edit triggers the default button of the window, 修改. The X scale shows 0.25
        // afterwards, which means that the full command with its conversion ran, and the window
        // stays open.
        QTest::keyClick(f.Edit(IDC_A), Qt::Key_Return);
        QCOMPARE(page->m_a, 0.25);
        QCOMPARE(f.Shown(IDC_SCALE_X), u"0.25"_s);
        QVERIFY(f.editor.m_bOpen && f.Wnd()->isVisible());
        QVERIFY(f.doc.IsModified());
    }

    void modifyWithoutCurrentPageDoesNothing()
    {
        Fixture f;
        QVERIFY(f.Open());
        f.Type(IDC_A, u"0.25"_s);
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        f.Click(IDC_MODIFY);
        // Without a current page the command ends before it reads anything: the editor keeps 0 and
        // the typed text stays in the edit, so the user can select a page or choose 新增.
        QCOMPARE(f.editor.m_dA, 0.0);
        QCOMPARE(f.Shown(IDC_A), u"0.25"_s);
        QCOMPARE(updates.count(), 0);
        QVERIFY(!f.doc.IsModified());
    }

    void newPage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        const QStringList trsBase{u"1002=0"_s, u"1003=0"_s, u"1005=0.5"_s, u"1006=0"_s};
        // Unlike 修改, a new page is shown as converted back from its coefficients, so 400 becomes
        // nearly 40. The full turn taken off is a true 360 degrees while the typed angle was
        // converted with the short pi, which leaves it about 6.1e-6 below 40.
        QTest::newRow("TRS X angle 400")
            << int(MODE_TRS) << trsBase + QStringList{u"1004=0.5"_s, u"1007=400"_s}
            << QStringList{u"1007~39.99999385906"_s, u"1004~0.5"_s, u"1009~0.38302225983"_s};
        // A scale calculated back from coefficients is a length and cannot be negative. a = -0.5
        // with c = 0 reads as a scale of 0.5 turned by 180 degrees, which is the same map.
        QTest::newRow("TRS negative scale")
            << int(MODE_TRS) << trsBase + QStringList{u"1004=-0.5"_s, u"1007=0"_s}
            << QStringList{u"1007=180"_s, u"1004=0.5"_s, u"1009=-0.5"_s};
        QTest::newRow("IFS code") << int(MODE_IFS)
                                  << QStringList{u"1009=0.3"_s, u"1011=-0.1"_s, u"1010=0.1"_s,
                                                 u"1012=0.3"_s, u"1013=0.25"_s, u"1014=0.5"_s}
                                  << QStringList{u"1009=0.3"_s, u"1011=-0.1"_s, u"1013=0.25"_s,
                                                 u"1002=0.25"_s, u"1003=0.5"_s};
    }
    void newPage()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        Fixture f;
        CCopyPage* first = f.AddPage(0.5, 0, 0, 0.5, 0.25, 0.5);
        f.doc.SelectPage(first);
        // Set by hand to something other than null, so the test can tell that 新增 makes the new
        // page current without moving the highlight.
        g_pHighlightPage = first;
        QVERIFY(f.Open());
        if (mode == MODE_TRS)
            f.Click(IDC_MODE_TRS);
        f.TypeAll(typed);
        const int counter = g_nPageCounter;
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        f.Click(IDC_NEW_PAGE);
        CCopyPage* page = f.doc.GetPageHead();
        QVERIFY(page != first);
        // The new page goes to the front of the list and takes the next number of the global
        // counter. The list in the window still shows just the first page, since it is filled when
        // the editor is opened.
        QCOMPARE(page->m_pNext, first);
        QCOMPARE(page->m_nId, counter + 1);
        QCOMPARE(f.doc.GetCurPage(), page);
        QCOMPARE(g_pHighlightPage, first);
        QCOMPARE(f.ListEntries(), QStringList{QString::number(first->m_nId)});
        f.VerifyShown(shown);
        f.VerifyPageMatchesEdits(*page);
        QVERIFY(f.doc.IsModified());
        QVERIFY(updates.count() >= 1);
        QVERIFY(f.ui.messages.isEmpty());
    }

    void aFieldThatIsNotANumberChangesNothing_data()
    {
        QTest::addColumn<int>("button"); // 0: Enter in the edit after the bad one
        QTest::addColumn<QString>("bad");
        QTest::newRow("修改, a word") << int(IDC_MODIFY) << u"abc"_s;
        QTest::newRow("修改, blanks") << int(IDC_MODIFY) << u"   "_s;
        QTest::newRow("Enter, empty") << 0 << QString();
        QTest::newRow("新增, a word") << int(IDC_NEW_PAGE) << u"x1"_s;
        QTest::newRow("新增, empty") << int(IDC_NEW_PAGE) << QString();
    }
    void aFieldThatIsNotANumberChangesNothing()
    {
        QFETCH(int, button);
        QFETCH(QString, bad);
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0.125, -0.125, 0.5, 0.25, 0.75);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        // Good values on both sides of the bad one show where reading stops: a is taken over by
        // the editor, e is not.
        f.Type(IDC_A, u"0.7"_s);
        f.Type(IDC_D, bad);
        f.Type(IDC_E, u"0.9"_s);
        const int counter = g_nPageCounter;
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        if (button)
            f.Click(button);
        else
            QTest::keyClick(f.Edit(IDC_E), Qt::Key_Return);

        // One message only, although the command could not go on to the later fields. The focus
        // goes to the bad edit with its content selected, so the next key replaces it.
        QCOMPARE(f.ui.messages, QStringList{u"请输入一个数字。"_s});
        QCOMPARE(f.ui.messageButtons.first(), CUiServices::Buttons::Ok);
        QCOMPARE(f.Wnd()->focusWidget(), f.Edit(IDC_D));
        QCOMPARE(f.Edit(IDC_D)->selectedText(), bad);
        // a, b and c were read before d; d and what follows keep their values.
        QCOMPARE(f.editor.m_dA, 0.7);
        // Holds the page's -0.125, so reading the fields before the bad one did not disturb those
        // that were not edited.
        QCOMPARE(f.editor.m_dC, -0.125);
        QCOMPARE(f.editor.m_dD, 0.5);
        QCOMPARE(f.editor.m_dE, 0.25);
        // The command stops there: no page changed or added.
        QCOMPARE(page->m_a, 0.5);
        QCOMPARE(page->m_e, 0.25);
        QCOMPARE(f.doc.GetPageHead(), page);
        QVERIFY(!page->m_pNext);
        QCOMPARE(f.doc.GetCurPage(), page);
        // 新增 must not use up a page number when it fails, or the next page would leave a gap.
        QCOMPARE(g_nPageCounter, counter);
        QCOMPARE(updates.count(), 0);
        QVERIFY(!f.doc.IsModified());
        // The edits keep what was typed.
        QCOMPARE(f.Shown(IDC_A), u"0.7"_s);
        QCOMPARE(f.Shown(IDC_D), bad);
        QCOMPARE(f.Shown(IDC_E), u"0.9"_s);
        QVERIFY(f.editor.m_bOpen);
    }

    void aBadFieldOfTheOtherModeBlocksNothing_data()
    {
        QTest::addColumn<int>("badMode");
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("button");
        QTest::newRow("empty b, 修改 in TRS mode")
            << int(MODE_IFS) << int(IDC_B) << int(IDC_TRANS_X) << int(IDC_MODIFY);
        QTest::newRow("empty b, 新增 in TRS mode")
            << int(MODE_IFS) << int(IDC_B) << int(IDC_TRANS_X) << int(IDC_NEW_PAGE);
        QTest::newRow("empty X angle, 修改 in IFS mode")
            << int(MODE_TRS) << int(IDC_ROT_X) << int(IDC_E) << int(IDC_MODIFY);
        QTest::newRow("empty X angle, 新增 in IFS mode")
            << int(MODE_TRS) << int(IDC_ROT_X) << int(IDC_E) << int(IDC_NEW_PAGE);
    }
    void aBadFieldOfTheOtherModeBlocksNothing()
    {
        QFETCH(int, badMode);
        QFETCH(int, bad);
        QFETCH(int, typed);
        QFETCH(int, button);
        Fixture f;
        // b and c are not 0, so the X angle is a real one. A conversion that took the emptied
        // field as 0 would change the coefficients and be noticed.
        CCopyPage* page = f.AddPage(0.5, 0.25, -0.25, 0.5, 0.1, 0.2);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        // The field is emptied in its own mode; then the user switches and can no longer reach it.
        f.Click(badMode == MODE_IFS ? IDC_MODE_IFS : IDC_MODE_TRS);
        f.Type(bad, QString());
        f.Click(badMode == MODE_IFS ? IDC_MODE_TRS : IDC_MODE_IFS);
        QVERIFY(!f.Edit(bad)->isEnabled());
        f.Type(typed, u"0.375"_s);
        f.Click(button);

        QVERIFY(f.ui.messages.isEmpty());
        // 修改 changes the page that was there, while 新增 puts another one at the head; either way it
        // is the current page afterwards. 0.375 was typed as the X translation or as e, which both
        // end up in m_e.
        const CCopyPage* changed = button == IDC_NEW_PAGE ? f.doc.GetPageHead() : page;
        QVERIFY(button != IDC_NEW_PAGE || changed != page);
        QCOMPARE(f.doc.GetCurPage(), changed);
        QCOMPARE(changed->m_e, 0.375);
        QCOMPARE(changed->m_f, 0.2);
        // In TRS mode the coefficients come back through the angles, up to the short constant.
        QVERIFY(std::abs(changed->m_a - 0.5) < 1e-6);
        QVERIFY(std::abs(changed->m_b - 0.25) < 1e-6);
        // The unreachable edit shows the page again, as its mode's conversion gives it.
        const double expected = bad == IDC_B ? changed->m_b : changed->GetXAngle();
        QCOMPARE(f.Shown(bad), QString::number(expected, 'g', 15));
    }

    void modeRadiosSwitchTheEditsButConvertNothing()
    {
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.1, 0.2);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        // Typed in coefficient mode and then left behind. The command in TRS mode does not read a,
        // so the page keeps 0.5 and the edit is overwritten with it. The second half does the same
        // the other way round, with a scale of 3.
        f.Type(IDC_A, u"2"_s);
        f.Click(IDC_MODE_TRS);
        QCOMPARE(f.editor.m_nMode, int(MODE_TRS));
        QCOMPARE(f.EnabledEdits(), (QList<int>{IDC_TRANS_X, IDC_TRANS_Y, IDC_SCALE_X, IDC_SCALE_Y,
                                               IDC_ROT_Y, IDC_ROT_X}));
        QCOMPARE(f.Shown(IDC_A), u"2"_s);
        // The TRS fields as loaded apply, not a conversion of the typed a.
        f.Click(IDC_MODIFY);
        QCOMPARE(page->m_a, 0.5);
        QCOMPARE(f.Shown(IDC_A), u"0.5"_s);

        f.Type(IDC_SCALE_X, u"3"_s);
        f.Click(IDC_MODE_IFS);
        QCOMPARE(f.editor.m_nMode, int(MODE_IFS));
        QCOMPARE(f.EnabledEdits(), (QList<int>{IDC_A, IDC_C, IDC_B, IDC_D, IDC_E, IDC_F}));
        f.Click(IDC_MODIFY);
        QCOMPARE(page->m_a, 0.5);
        QCOMPARE(f.Shown(IDC_SCALE_X), u"0.5"_s);

        // Clicking the checked radio again keeps the mode.
        f.Click(IDC_MODE_IFS);
        QCOMPARE(f.editor.m_nMode, int(MODE_IFS));
        QVERIFY(f.Wnd()->Button(IDC_MODE_IFS)->isChecked());
    }

    void reopeningAfterClosingInTrsModeStartsInIfsMode_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << u"Esc"_s;
        QTest::newRow("取消") << u"取消"_s;
        QTest::newRow("close box") << u"close box"_s;
    }
    void reopeningAfterClosingInTrsModeStartsInIfsMode()
    {
        QFETCH(QString, how);
        Fixture f;
        CCopyPage* page = f.AddPage(0.5, 0, 0, 0.5, 0.1, 0.2);
        f.doc.SelectPage(page);
        QVERIFY(f.Open());
        f.Click(IDC_MODE_TRS);
        f.Type(IDC_TRANS_X, u"7"_s);
        f.Click(IDC_MODIFY);
        // The command puts 7 into the page and the editor. This is the last value read before
        // closing; the 8 typed next exists in the edit alone and is lost with the window.
        QCOMPARE(page->m_e, 7.0);
        f.Type(IDC_TRANS_Y, u"8"_s); // typed but never read

        // The QPointer turns null when the window object is destroyed, which lets the test tell
        // closing from deleting.
        QPointer<CPageEditorDlg> old = f.Wnd();
        if (how == u"Esc")
            QTest::keyClick(f.Edit(IDC_TRANS_Y), Qt::Key_Escape);
        else if (how == u"取消")
            f.Click(IDC_CANCEL);
        else
            old->close();
        QVERIFY(!f.editor.m_bOpen);
        QVERIFY(!f.Wnd());
        // Closing hides the window and the editor lets go of it at once, but the object lives
        // until its deferred deletion is processed. This way it is not destroyed while it still
        // handles the key or click that closed it.
        QVERIFY(old && !old->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        // The values belong to the editor and not to the window, so they outlast it and fill the
        // next one. The mode does not: a new window starts with the coefficients.
        QCOMPARE(f.editor.m_dTransX, 7.0);
        QCOMPARE(f.editor.m_dTransY, 0.2);

        QVERIFY(f.Open());
        QVERIFY(f.Wnd()->Button(IDC_MODE_IFS)->isChecked());
        QCOMPARE(f.editor.m_nMode, int(MODE_IFS));
        QCOMPARE(f.EnabledEdits(), (QList<int>{IDC_A, IDC_C, IDC_B, IDC_D, IDC_E, IDC_F}));
        QCOMPARE(f.Shown(IDC_TRANS_X), u"7"_s);
        QCOMPARE(f.Shown(IDC_TRANS_Y), u"0.2"_s);
        f.Type(IDC_A, u"0.4"_s);
        f.Click(IDC_MODIFY);
        QCOMPARE(page->m_a, 0.4);
        // Still 7 after 修改 in coefficient mode, since the earlier command in TRS mode had also
        // brought e up to date.
        QCOMPARE(page->m_e, 7.0);
    }

    void doubleClickMakesThePageCurrent()
    {
        Fixture f;
        CCopyPage* one = f.AddPage(0.5, 0, 0, 0.5, 0.1, 0.2);
        CCopyPage* two = f.AddPage(0, -0.25, 0.25, 0, 0.3, 0.4);
        // A third page makes the one that is double-clicked neither the current nor the newest, so
        // it can be found by its number only.
        f.AddPage(0.2, 0, 0, 0.2, 0.5, 0.6);
        f.doc.SelectPage(one);
        QVERIFY(f.Open());
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        f.DoubleClickEntry(QString::number(two->m_nId));
        QCOMPARE(f.doc.GetCurPage(), two);
        QCOMPARE(g_pHighlightPage, two);
        // a = 0 and c = 0.25 give an angle of 90 and a scale of 0.25. The fields show the page
        // right away, and looking at another page does not mark the document as modified.
        f.VerifyShown({u"1009=0"_s, u"1011=-0.25"_s, u"1010=0.25"_s, u"1013=0.3"_s, u"1007=90"_s,
                       u"1004=0.25"_s});
        QVERIFY(updates.count() >= 1);
        QVERIFY(!f.doc.IsModified());
    }

    void doubleClickOnADeletedPageChangesNothing()
    {
        Fixture f;
        CCopyPage* one = f.AddPage(0.5, 0, 0, 0.5, 0.1, 0.2);
        CCopyPage* two = f.AddPage(0, -0.25, 0.25, 0, 0.3, 0.4);
        const QString number = QString::number(two->m_nId);
        QVERIFY(f.Open());
        f.doc.SelectPage(two);
        // The list is not refilled by deleting, so the number of the deleted page is still there
        // to be clicked. The other page has become current, but its values were not loaded into
        // the editor.
        f.doc.OnDeletePage();
        QCOMPARE(f.doc.GetCurPage(), one);
        f.doc.SetModifiedFlag(false);
        // A copy of the texts before the double-click, taken in the order of kEditIds so that the
        // loop below can compare by index.
        const QStringList before = [&] {
            QStringList texts;
            for (int id : kEditIds)
                texts << f.Shown(id);
            return texts;
        }();
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        f.DoubleClickEntry(number);
        // The click itself still works as a selection in the list; looking up the page by its
        // number finds nothing, and nothing else follows.
        QCOMPARE(f.List()->currentIndex().data().toString(), number);
        QCOMPARE(f.doc.GetCurPage(), one);
        QVERIFY(!g_pHighlightPage);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(f.Shown(kEditIds[i]), before[i]);
        // 0 is the value of a from the deleted page, loaded when it was selected. Had the
        // double-click loaded the current page, it would be 0.5.
        QCOMPARE(f.editor.m_dA, 0.0);
        QCOMPARE(updates.count(), 0);
        QVERIFY(!f.doc.IsModified());
    }

    void selectingAPageShowsItWhileOpen()
    {
        Fixture f;
        CCopyPage* page = f.AddPage(0, -2, 2, 0, 0.3, 0.4);
        f.doc.SelectPage(page);
        // Selecting a page loads the editor's values even while there is no window; opening it
        // afterwards has them ready. With the window open, as below, the edits follow as well.
        QCOMPARE(f.editor.m_dC, 2.0);
        QVERIFY(f.Open());
        CCopyPage* other = f.AddPage(0.5, 0, 0, 0.5, 0.1, 0.2);
        f.doc.SelectPage(other);
        f.VerifyShown({u"1009=0.5"_s, u"1010=0"_s, u"1002=0.1"_s, u"1004=0.5"_s, u"1007=0"_s});
    }

    void ownedByTheFrameWhoseCommandOpensIt()
    {
        Fixture f;
        // The editor takes the active window as its parent, so the frame must be active before the
        // command is given. It is created on the heap because the test deletes it itself.
        auto* frame = new QMainWindow;
        frame->show();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QVERIFY(f.Open());
        QCOMPARE(f.Wnd()->parentWidget(), frame);
        // It has a parent and is still a window of its own. The parent decides about its lifetime:
        // deleting the frame deletes the editor window at once, without a close command.
        QVERIFY(f.Wnd()->isWindow());
        QPointer<CPageEditorDlg> wnd = f.Wnd();
        // Closing the frame takes the window along; the editor knows it is closed.
        delete frame;
        QVERIFY(!wnd);
        QVERIFY(!f.editor.m_bOpen);
        // There is no frame any more, so this also shows that the editor opens without a parent
        // and is not left with a pointer to the deleted window.
        QVERIFY(f.Open());
        QVERIFY(f.editor.m_bOpen);
    }

    void documentTakesItsOpenEditorAlong()
    {
        CScriptedUiServices ui;
        auto doc = std::make_unique<CTamselDoc>(ui.documentHost, &ui.editors);
        doc->OnEditPage();
        QPointer<CPageEditorDlg> wnd = PageEditorOf(*doc).Window();
        QVERIFY(wnd && wnd->isVisible());
        // Destroying the document has to remove the window immediately. Waiting for the event loop
        // would leave a window whose buttons act on a document that is gone.
        doc.reset();
        QVERIFY(!wnd);
    }

    void selectPageLoadsTheEditor()
    {
        CScriptedUiServices ui;
        CTamselDoc doc(ui.documentHost, &ui.editors);
        doc.OnAddPage();
        CCopyPage* page = doc.GetPageHead();
        // a = 0 and c = -2 give an X scale of 2 at 270 degrees; b = 0 and d = 1 give a Y scale of
        // 1. The coefficients are set on the page directly, so the editor learns of them only
        // through SelectPage.
        page->SetCoefficients({0, 0, -2, 1, 0.25, 0.5});
        // With nothing selected first, the next call is a real change of the current page and not
        // a repeat.
        doc.SelectPage(nullptr);
        QVERIFY(!doc.GetCurPage());
        doc.SelectPage(page);
        QCOMPARE(doc.GetCurPage(), page);
        const CTSCtrl& editor = PageEditorOf(doc);
        QCOMPARE(editor.m_pDoc, &doc);
        QCOMPARE(editor.m_dC, -2.0);
        QCOMPARE(editor.m_dTransX, 0.25);
        QCOMPARE(editor.m_dTransY, 0.5);
        QCOMPARE(editor.m_dRotX, 270.0);
        QCOMPARE(editor.m_dScaleX, 2.0);
        QCOMPARE(editor.m_dScaleY, 1.0);
        // SelectPage moves the current page but not the highlight; in these tests it is the
        // double-click in the list that sets it.
        QVERIFY(!g_pHighlightPage);
    }
};

TAMSEL_TEST_MAIN(TestPageEditor)
#include "test_page_editor.moc"
