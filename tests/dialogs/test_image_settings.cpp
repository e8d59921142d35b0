#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "TemplateChecks.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TypeText.h"
#include "dialogs/COutputSet.h"
#include "model/CTamselDoc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Id = COutputSet::Control;

// These edits are parsed as floats and the other number edits as integers, so they have their own
// refusal message and tests.
constexpr int kFloatEditIds[] = {Id::IDC_CANVAS_ZOOM, Id::IDC_POINT_DENSITY, Id::IDC_IMAGE_ZOOM};

// A document in a working folder of its own, UI services that never block, and a person's hands
// on the image settings dialog that "图片设置" opens.
struct Fixture
{
    // Runs the command with `play` acting on the open dialog; returns how the dialog ended.
    int Run(const std::function<void(COutputSet&)>& play)
    {
        // -1 is neither Rejected (0) nor Accepted (1), so a command that never opens the expected
        // dialog cannot pass for either outcome.
        int result = -1;
        // The handler captures `play` and `result` by reference, so it is meant to be called only
        // while this Run is on the stack. Every Run installs a new one.
        ui.dialogHandler = [&](QDialog& dialog) {
            auto* wnd = qobject_cast<COutputSet*>(&dialog);
            // A dialog of another class is turned away without calling `play`, and `result` stays
            // -1.
            if (!wnd)
                return int(QDialog::Rejected);
            wnd->show();
            wnd->activateWindow();
            // Typing and the focusWidget checks depend on an active window, so `play` is skipped
            // if activation times out.
            if (QTest::qWaitForWindowActive(wnd))
                play(*wnd);
            // A failed QCOMPARE or QVERIFY inside `play` returns from the lambda only, so the
            // dialog can still be open here even when the script meant to close it.
            if (wnd->isVisible()) // still open: the person gives up with Esc
                QTest::keyClick(wnd, Qt::Key_Escape);
            result = wnd->result();
            return result;
        };
        // The handler above runs inside this call, which is why `result` is ready on the next
        // line.
        doc.OnImageSettings();
        return result;
    }

    // Click into the edit, select all, type.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // The click gives the edit focus; select all and Backspace then empty it, so the new text
        // replaces the old instead of being inserted at the clicked position.
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        TypeText(edit, text);
    }
    static void Click(COutputSet& wnd, int id)
    {
        QTest::mouseClick(wnd.Button(id), Qt::LeftButton);
    }
    // Texts come back in the order of `ids`, so an expected list must follow the same order.
    static QList<QString> Shown(COutputSet& wnd, std::initializer_list<int> ids)
    {
        QList<QString> texts;
        for (int id : ids)
            texts << wnd.Edit(id)->text();
        return texts;
    }
    // The colour on screen a little inside the left end of a swatch, away from any text.
    static COLORREF SwatchColor(COutputSet& wnd, int labelId)
    {
        const QRect swatch = wnd.SwatchRect(labelId);
        // Grabbing renders the dialog, so this reads the painted pixel and not a stored colour
        // value.
        const QColor c = wnd.grab().toImage().pixelColor(swatch.left() + 2, swatch.center().y());
        return RGB(c.red(), c.green(), c.blue());
    }

    // Declaration order matters. The folder must exist before the document is constructed, because
    // a new document takes its settings from conf.ini in the working folder, and `ui` must exist
    // before `doc` is handed its parts. Destruction runs the other way round, so the document goes
    // first.
    CTemporaryWorkingDir dir;
    CScriptedUiServices ui;
    CTamselDoc doc{ui.documentHost, &ui.editors};
};

} // namespace

class TestImageSettings : public QObject
{
    Q_OBJECT

private slots:
    // Called before every test function and every data row, so a value left behind by one run
    // cannot reach the next.
    void init() { g_fCanvasZoom = g_fPointDensity = g_fImageZoom = 1.0f; }

    void controlsOfTheTemplate_data()
    {
        TemplateChecks::AddColumns();
        const auto row = TemplateChecks::AddRow;
        // Rectangles are x, y, width, height within the 276 by 157 area that the size test maps to
        // pixels: this button ends at 106 + 50 = 156 across and 136 + 14 = 150 down.
        row(1, "QPushButton", u"确定"_s, {106, 136, 50, 14});
        row(2, "QPushButton", u"取消"_s, {197, 136, 50, 14});
        // These colour labels have ids of their own because their swatches are located through
        // them.
        row(1021, "QLabel", u"背景颜色："_s, {89, 34, 47, 8});
        row(1022, "QLabel", u"画笔颜色："_s, {179, 35, 44, 8});
        // Id -1 is shared by several labels, so it does not identify one of them.
        row(-1, "QLabel", u"导出图片宽度："_s, {15, 55, 61, 8});
        row(-1, "QLabel", u"导出图片高度："_s, {161, 55, 61, 8});
        row(-1, "QLabel", u"上"_s, {55, 75, 10, 8});
        row(-1, "QLabel", u"下"_s, {107, 75, 10, 8});
        row(-1, "QLabel", u"左"_s, {161, 75, 10, 8});
        row(-1, "QLabel", u"右"_s, {219, 75, 10, 8});
        row(-1, "QLabel", u"页边距："_s, {15, 75, 35, 8});
        row(1000, "QPushButton", u"设置背景颜色"_s, {89, 14, 57, 14});
        row(1015, "QPushButton", u"设置画笔颜色"_s, {179, 15, 61, 14});
        row(1002, "QLineEdit", {}, {76, 52, 40, 14});
        row(1003, "QLineEdit", {}, {222, 52, 40, 14});
        // The margin ids do not follow the reading order of the layout. Going by the label to the
        // left of each edit, 1004 is left (177 beside 161), 1005 is bottom (121 beside 107), 1006
        // is top (70 beside 55) and 1007 is right (235 beside 219).
        row(1004, "QLineEdit", {}, {177, 72, 28, 14});
        row(1005, "QLineEdit", {}, {121, 72, 27, 14});
        row(1006, "QLineEdit", {}, {70, 72, 27, 14});
        row(1007, "QLineEdit", {}, {235, 72, 27, 14});
        row(1023, "QLabel", u"纸张颜色："_s, {14, 34, 47, 8});
        row(1001, "QPushButton", u"设置纸张颜色"_s, {14, 14, 57, 14});
        row(1019, "QPushButton", u"默认值"_s, {21, 136, 50, 14});
        row(-1, "QLabel", u"画布放缩："_s, {15, 101, 44, 8});
        row(1008, "QLineEdit", {}, {54, 98, 27, 14});
        row(-1, "QLabel", u"描点密度："_s, {168, 101, 44, 8});
        row(1009, "QLineEdit", {}, {220, 98, 40, 14});
        row(-1, "QLabel", u"图片放缩："_s, {90, 101, 44, 8});
        row(1010, "QLineEdit", {}, {137, 98, 18, 14});
    }
    void controlsOfTheTemplate()
    {
        COutputSet wnd;
        TemplateChecks::VerifyControl(wnd);
    }

    void tabOrderIsTemplateOrderAndOkIsTheDefault()
    {
        COutputSet wnd;
        // The ids go in sorted, but the expected order is that of the template rows above: 1015
        // comes straight after 1000, and 1001 only after 1007. Moving a row there means moving it
        // here too.
        QCOMPARE(TemplateChecks::FocusOrder(wnd, {1, 2, 1000, 1001, 1002, 1003, 1004, 1005, 1006,
                                                  1007, 1008, 1009, 1010, 1015, 1019}),
                 (QList<int>{1, 2, 1000, 1015, 1002, 1003, 1004, 1005, 1006, 1007, 1001, 1019, 1008,
                             1009, 1010}));
        QVERIFY(qobject_cast<QPushButton*>(wnd.Button(Id::IDC_OK))->isDefault());
        // These are the remaining push buttons; a second default would make it unclear which one
        // Enter presses.
        for (int id : {2, 1000, 1001, 1015, 1019})
            QVERIFY(!qobject_cast<QPushButton*>(wnd.Button(id))->isDefault());
    }

    void modalFixedInSizeAndCentredOverItsOwner()
    {
        QMainWindow owner;
        owner.setGeometry(100, 80, 900, 600);
        owner.show();
        owner.activateWindow();
        // The fixture is never told about this window. It has to be active before the command runs
        // for the dialog to take it as its parent.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        Fixture f;
        // Copied out while the dialog is open, because the checks on them come after Run.
        QWidget* parent = nullptr;
        QRect geometry;
        f.Run([&](COutputSet& wnd) {
            parent = wnd.parentWidget();
            geometry = wnd.frameGeometry();
            QVERIFY(wnd.isModal());
            QCOMPARE(wnd.size(), wnd.MapDialogRect(QRect(0, 0, 276, 157)).size());
            // Equal minimum, maximum and current sizes are what make the dialog impossible to
            // resize.
            QCOMPARE(wnd.minimumSize(), wnd.size());
            QCOMPARE(wnd.maximumSize(), wnd.size());
            const Qt::WindowFlags flags = wnd.windowFlags();
            QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
            QVERIFY(flags & Qt::WindowTitleHint);
            QVERIFY(flags & Qt::WindowCloseButtonHint);
        });
        QCOMPARE(parent, &owner);
        // Allows for rounding when odd sizes are halved: one pixel off in both directions gives 2
        // and passes, while two and one gives 3 and fails.
        QVERIFY2((geometry.center() - owner.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(u"%1,%2"_s.arg(geometry.center().x()).arg(geometry.center().y())));
        QCOMPARE(f.ui.dialogTitles, QStringList{u"图片设置"_s});
    }

    void opensWithTheDefaults()
    {
        Fixture f;
        f.Run([&](COutputSet& wnd) {
            QCOMPARE(wnd.windowTitle(), u"图片设置"_s);
            QCOMPARE(Fixture::Shown(wnd, {1002, 1003}), (QList<QString>{u"600"_s, u"600"_s}));
            QCOMPARE(Fixture::Shown(wnd, {1004, 1005, 1006, 1007}), (QList<QString>(4, u"50"_s)));
            // These come from the globals that init set to 1; the sizes, margins and colours are
            // the document's own defaults, as the new folder has no conf.ini.
            QCOMPARE(Fixture::Shown(wnd, {1008, 1009, 1010}), (QList<QString>(3, u"1"_s)));
            QCOMPARE(Fixture::SwatchColor(wnd, Id::IDC_PAPER_LABEL), RGB(255, 228, 225));
            QCOMPARE(Fixture::SwatchColor(wnd, Id::IDC_BACKGROUND_LABEL), RGB(255, 228, 225));
            QCOMPARE(Fixture::SwatchColor(wnd, Id::IDC_PEN_LABEL), RGB(66, 250, 88));
        });
    }

    void swatchesSitRightOfTheirLabels()
    {
        COutputSet wnd;
        for (int id : {1021, 1022, 1023}) {
            const QRect label = wnd.GetDlgItem(id)->geometry();
            // QRect::right() is the last column inside the rectangle, so the swatch starts on the
            // first column after the label: a label at 100 with width 50 has right() 149 and its
            // swatch starts at 150. The width is a fixed 60 pixels, whatever the label's size.
            QCOMPARE(wnd.SwatchRect(id), QRect(label.right() + 1, label.top(), 60, label.height()));
        }
    }

    void untouchedOkStoresWhatTheEditsShow()
    {
        Fixture f;
        CSettingsRecord& s = f.doc.Settings();
        // Values are put straight into the document and globals, including the largest int, a
        // negative margin and a float with more digits than the edit shows.
        s.m_clrPaper = RGB(1, 2, 3);
        s.m_nExportWidth = 2147483647;
        s.m_nMarginTop = -7;
        g_fCanvasZoom = 1.2345678f;
        g_fPointDensity = 0.25f;
        g_fImageZoom = 3e-5f;
        const int result = f.Run([&](COutputSet& wnd) {
            QCOMPARE(
                Fixture::Shown(wnd, {1002, 1006, 1008, 1009, 1010}),
                (QList<QString>{u"2147483647"_s, u"-7"_s, u"1.23457"_s, u"0.25"_s, u"3e-05"_s}));
            QCOMPARE(Fixture::SwatchColor(wnd, Id::IDC_PAPER_LABEL), RGB(1, 2, 3));
            Fixture::Click(wnd, Id::IDC_OK);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(g_fCanvasZoom, 1.23457f);
        // QCOMPARE on floats is approximate and would accept 1.2345678 as equal to 1.23457, their
        // difference being about 2 parts in a million. This exact comparison proves that OK stored
        // the rounded text and not the old value.
        QVERIFY(g_fCanvasZoom != 1.2345678f);
        QCOMPARE(g_fImageZoom, 3e-5f);
        QCOMPARE(f.doc.Settings().m_nExportWidth, 2147483647);
        // Compares the whole file, and shows that the floats are written in the same short form as
        // in the edits.
        QCOMPARE(ReadBytes(u"conf.ini"_s),
                 ConfIniWith({u"ZhiSe:1,2,3"_s, u"Kuan:2147483647"_s, u"Shang:-7"_s,
                              u"FangSuo:1.23457"_s, u"MiDu:0.25"_s, u"TuPianFangSuo:3e-05"_s}));
    }

    void typedNumbersReachTheDocumentTheGlobalsAndTheFile_data()
    {
        QTest::addColumn<QStringList>("typed");   // "id=text", in the edits
        QTest::addColumn<QList<int>>("ints");     // width, height, left, top, bottom, right
        QTest::addColumn<QList<float>>("floats"); // canvas zoom, point density, image zoom
        QTest::newRow("plain") << QStringList{u"1002=800"_s, u"1003=640"_s, u"1008=2.5"_s}
                               << QList<int>{800, 640, 50, 50, 50, 50} << QList<float>{2.5f, 1, 1};
        QTest::newRow("text after the number")
            << QStringList{u"1002=600px"_s, u"1004= 12 left"_s, u"1009=0.5x"_s}
            << QList<int>{600, 600, 12, 50, 50, 50} << QList<float>{1, 0.5f, 1};
        QTest::newRow("zero and negative")
            << QStringList{u"1003=0"_s, u"1005=-3"_s, u"1007=-2147483648"_s, u"1008=0"_s,
                           u"1010=-2"_s}
            << QList<int>{600, 0, 50, 50, -3, -2147483648} << QList<float>{0, 1, -2};
        QTest::newRow("huge") << QStringList{u"1002=2147483647"_s, u"1006=99999999999"_s,
                                             u"1009=3e38"_s}
                              << QList<int>{2147483647, 600, 50, 2147483647, 50, 50}
                              << QList<float>{1, 3e38f, 1};
        QTest::newRow("margins by their labels")
            << QStringList{u"1006=1"_s, u"1005=2"_s, u"1004=3"_s, u"1007=4"_s}
            << QList<int>{600, 600, 3, 1, 2, 4} << QList<float>{1, 1, 1};
    }
    void typedNumbersReachTheDocumentTheGlobalsAndTheFile()
    {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, ints);
        QFETCH(QList<float>, floats);
        Fixture f;
        g_fCanvasZoom = g_fPointDensity = g_fImageZoom = 7.0f; // the dialog shows these as 7
        for (int id : kFloatEditIds)
            typed.prepend(u"%1=1"_s.arg(id)); // so that each row starts from 1 everywhere
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        const int result = f.Run([&](COutputSet& wnd) {
            for (const QString& entry : std::as_const(typed))
                Fixture::Type(wnd.Edit(entry.section(u'=', 0, 0).toInt()), entry.section(u'=', 1));
            // Enter in the last edit typed is "确定".
            QTest::keyClick(wnd.Edit(typed.last().section(u'=', 0, 0).toInt()), Qt::Key_Return);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(f.ui.messages.isEmpty());
        const CSettingsRecord& s = f.doc.Settings();
        QCOMPARE((QList<int>{s.m_nExportWidth, s.m_nExportHeight, s.m_nMarginLeft, s.m_nMarginTop,
                             s.m_nMarginBottom, s.m_nMarginRight}),
                 ints);
        QCOMPARE((QList<float>{g_fCanvasZoom, g_fPointDensity, g_fImageZoom}), floats);
        QCOMPARE(f.doc.m_bBackgroundDirty, 1);
        QVERIFY(!updates.isEmpty());
        // The file holds exactly the twelve lines of the values now in force; a canvas zoom of
        // 0 or below reads back as the default, as any number that cannot be one.
        CTamselDoc reread;
        QCOMPARE(reread.Settings(), s);
        QList<float> readBack = floats;
        if (readBack[0] <= 0)
            readBack[0] = 1;
        QCOMPARE((QList<float>{g_fCanvasZoom, g_fPointDensity, g_fImageZoom}), readBack);
        const QList<QByteArray> lines = ReadBytes(u"conf.ini"_s).split('\n');
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines.last(), QByteArray());
        QCOMPARE(lines[3], "Kuan:" + QByteArray::number(ints[0]) + '\r');
    }

    // A number that is not finite, or beyond the float range, is no number for these fields.
    void notFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        // 1e999 overflows even a double, while 1e39 fits a double but lies beyond the float limit
        // of about 3.4e38, so both limits are covered. Three edits with five texts give 15 rows.
        for (const int id : kFloatEditIds)
            for (const QString& typed : {u"1e999"_s, u"nan"_s, u"inf"_s, u"-inf"_s, u"1e39"_s})
                QTest::addRow("%d %s", id, qPrintable(typed)) << id << typed;
    }
    void notFiniteNumbersAreRefused()
    {
        QFETCH(int, id);
        QFETCH(QString, typed);
        Fixture f;
        g_fCanvasZoom = g_fPointDensity = g_fImageZoom = 3.0f;
        const int result = f.Run([&](COutputSet& wnd) {
            Fixture::Type(wnd.Edit(id), typed);
            Fixture::Click(wnd, Id::IDC_OK);
            QVERIFY(wnd.isVisible());
            QCOMPARE(f.ui.messages, QStringList{u"请输入一个数字。"_s});
            QCOMPARE(QApplication::focusWidget(), wnd.Edit(id));
            // The refused text is left fully selected, so the next keystroke replaces it.
            QCOMPARE(wnd.Edit(id)->selectedText(), typed);
        });
        // The script leaves the dialog open after the refusal; the rejection comes from the Esc
        // that Run sends.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE((QList<float>{g_fCanvasZoom, g_fPointDensity, g_fImageZoom}),
                 (QList<float>{3, 3, 3}));
        QVERIFY(!QFile::exists(u"conf.ini"_s));
    }

    void colourButtonsOpenRedAndShowTheConfirmedChoice_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("label");
        QTest::newRow("paper") << 1001 << 1023;
        QTest::newRow("background") << 1000 << 1021;
        QTest::newRow("pen") << 1015 << 1022;
    }
    void colourButtonsOpenRedAndShowTheConfirmedChoice()
    {
        QFETCH(int, button);
        QFETCH(int, label);
        Fixture f;
        // All three colours start as the same blue, so a change to the wrong swatch shows up, and
        // blue cannot be confused with the red the picker opens with.
        f.doc.Settings() = {RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 0, 255)};
        const CSettingsRecord before = f.doc.Settings();
        // One answer per opening of the colour picker: nullopt stands for a cancelled picker, and
        // the second opening returns a colour.
        f.ui.colors = {std::nullopt, RGB(10, 20, 30)};
        f.Run([&](COutputSet& wnd) {
            Fixture::Click(wnd, button); // cancelled: nothing changes
            QCOMPARE(Fixture::SwatchColor(wnd, label), RGB(0, 0, 255));
            Fixture::Click(wnd, button);
            QCOMPARE(Fixture::SwatchColor(wnd, label), RGB(10, 20, 30));
            QCOMPARE(f.doc.Settings(), before); // nothing before "确定"
            for (int other : {1021, 1022, 1023})
                if (other != label)
                    QCOMPARE(Fixture::SwatchColor(wnd, other), RGB(0, 0, 255));
            QVERIFY(wnd.isVisible());
            Fixture::Click(wnd, Id::IDC_OK);
        });
        // One entry per opening. Both are red although the current colour is blue, so the picker
        // does not start from the current colour.
        QCOMPARE(f.ui.colorInitials, (QList<COLORREF>{RGB(255, 0, 0), RGB(255, 0, 0)}));
        const CSettingsRecord& s = f.doc.Settings();
        const COLORREF chosen = label == 1023   ? s.m_clrPaper
                                : label == 1021 ? s.m_clrBackground
                                                : s.m_clrPen;
        QCOMPARE(chosen, RGB(10, 20, 30));
        // The colon and line end pin the whole value: 110,20,30 or 10,20,300 would not match.
        QVERIFY(ReadBytes(u"conf.ini"_s).contains(":10,20,30\r\n"));
    }

    void chosenColourThenCancelKeepsTheDocumentButRedraws()
    {
        Fixture f;
        f.ui.colors = {RGB(1, 1, 1)};
        QSignalSpy updates(&f.doc, &CTamselDoc::viewsUpdateRequested);
        const int result = f.Run([&](COutputSet& wnd) {
            Fixture::Click(wnd, Id::IDC_SET_PAPER);
            Fixture::Type(wnd.Edit(Id::IDC_EXPORT_WIDTH), u"123"_s);
            Fixture::Type(wnd.Edit(Id::IDC_CANVAS_ZOOM), u"4"_s);
            Fixture::Click(wnd, Id::IDC_CANCEL);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(f.doc.Settings(), CSettingsRecord());
        QCOMPARE(g_fCanvasZoom, 1.0f);
        // The background is marked dirty and the views are asked to update even after a cancel,
        // although the settings are unchanged.
        QCOMPARE(f.doc.m_bBackgroundDirty, 1);
        QVERIFY(!updates.isEmpty());
        QVERIFY(!QFile::exists(u"conf.ini"_s));
    }

    void escapeWritesNothingEvenAfterABadNumber()
    {
        Fixture f;
        const int result = f.Run([&](COutputSet& wnd) {
            Fixture::Type(wnd.Edit(Id::IDC_EXPORT_HEIGHT), u"900"_s);
            Fixture::Type(wnd.Edit(Id::IDC_MARGIN_RIGHT), u"x"_s);
            Fixture::Click(wnd, Id::IDC_OK); // refused: the height is already read
            QVERIFY(wnd.isVisible());
            // Esc goes to the edit that was refused and now has focus, so it has to reach the
            // dialog from there to close it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!wnd.isVisible());
        });
        QCOMPARE(result, int(QDialog::Rejected));
        // The height was read before the right margin was refused, yet the document still has 600:
        // values read by a failed OK do not get through to it.
        QCOMPARE(f.doc.Settings().m_nExportHeight, 600);
        QVERIFY(!QFile::exists(u"conf.ini"_s));
        QCOMPARE(f.doc.m_bBackgroundDirty, 1);
    }

    void defaultsRestoreTheNineValuesOnly()
    {
        Fixture f;
        f.doc.Settings().m_nMarginLeft = 9;
        g_fCanvasZoom = 2.5f;
        g_fImageZoom = 0.5f;
        f.ui.colors = {RGB(1, 2, 3)};
        const int result = f.Run([&](COutputSet& wnd) {
            Fixture::Click(wnd, Id::IDC_SET_PEN);
            Fixture::Type(wnd.Edit(Id::IDC_EXPORT_WIDTH), u"999"_s);
            Fixture::Type(wnd.Edit(Id::IDC_CANVAS_ZOOM), u"7"_s);
            Fixture::Click(wnd, Id::IDC_DEFAULTS);
            QVERIFY(wnd.isVisible());
            // The nine restored values are three colours, two sizes and four margins. The float
            // edits go back to the globals instead: canvas zoom shows 2.5, neither the typed 7 nor
            // a default of 1.
            QCOMPARE(Fixture::Shown(wnd, {1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}),
                     (QList<QString>{u"600"_s, u"600"_s, u"50"_s, u"50"_s, u"50"_s, u"50"_s,
                                     u"2.5"_s, u"1"_s, u"0.5"_s}));
            QCOMPARE(Fixture::SwatchColor(wnd, Id::IDC_PEN_LABEL), RGB(66, 250, 88));
            QVERIFY(f.ui.messages.isEmpty());
            Fixture::Click(wnd, Id::IDC_OK);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Equality with a fresh record covers all nine at once, including the left margin that
        // started at 9 and the pen colour that was picked.
        QCOMPARE(f.doc.Settings(), CSettingsRecord());
        QCOMPARE(g_fCanvasZoom, 2.5f);
        QCOMPARE(g_fImageZoom, 0.5f);
    }

    void badNumberIsReportedOnceAndKeepsTheDialogOpen_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("later"); // an edit read after it, also bad; 0 for none
        QTest::addColumn<QString>("message");
        // The order of reading: width, height, left, top, bottom, right, then the floats.
        const int order[] = {1002, 1003, 1004, 1006, 1005, 1007, 1008, 1009, 1010};
        // Each row pairs an edit with the next one read. For 1007 that is 1008, with the integer
        // message; 1008 is paired with 1009 and has the number message; 1010 is last and gets 0.
        for (std::size_t i = 0; i < std::size(order); ++i)
            QTest::addRow("%d", order[i])
                << order[i] << (i + 1 < std::size(order) ? order[i + 1] : 0)
                << (order[i] < 1008 ? u"请输入一个整数。"_s : u"请输入一个数字。"_s);
    }
    void badNumberIsReportedOnceAndKeepsTheDialogOpen()
    {
        QFETCH(int, id);
        QFETCH(int, later);
        QFETCH(QString, message);
        Fixture f;
        const int result = f.Run([&](COutputSet& wnd) {
            Fixture::Type(wnd.Edit(id), u"abc"_s);
            if (later) // not reached: one message only
                Fixture::Type(wnd.Edit(later), u"x"_s);
            Fixture::Click(wnd, Id::IDC_OK);
            QVERIFY(wnd.isVisible());
            QCOMPARE(f.ui.messages, QStringList{message});
            QCOMPARE(QApplication::focusWidget(), wnd.Edit(id));
            QCOMPARE(wnd.Edit(id)->selectedText(), u"abc"_s);
            // 8 and 9 are valid both as integers and as floats, so the same repair works for every
            // row.
            Fixture::Type(wnd.Edit(id), u"8"_s);
            if (later)
                Fixture::Type(wnd.Edit(later), u"9"_s);
            // Key_Enter is the keypad key, where the typed-numbers test uses Key_Return; both must
            // confirm the dialog.
            QTest::keyClick(wnd.Edit(id), Qt::Key_Enter);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Still the single message from the first attempt, so the second OK raised none.
        QCOMPARE(f.ui.messages.size(), 1);
        QVERIFY(QFile::exists(u"conf.ini"_s));
    }

    void unwritableFileIsReportedAndTheValuesStillApply()
    {
        Fixture f;
        // A folder with the file's name makes opening it for writing fail without relying on file
        // permissions.
        QVERIFY(QDir().mkdir(u"conf.ini"_s)); // a folder where the file should be
        const int result = f.Run([&](COutputSet& wnd) {
            Fixture::Type(wnd.Edit(Id::IDC_EXPORT_WIDTH), u"321"_s);
            Fixture::Type(wnd.Edit(Id::IDC_CANVAS_ZOOM), u"3"_s);
            Fixture::Click(wnd, Id::IDC_OK);
        });
        // A failed write does not hold the dialog open or undo anything: the message is shown, and
        // the new width and zoom stay in force for the running program.
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f.ui.messages, QStringList{u"无法写入文件 ./conf.ini：这是一个文件夹。"_s});
        QCOMPARE(f.doc.Settings().m_nExportWidth, 321);
        QCOMPARE(g_fCanvasZoom, 3.0f);
        QVERIFY(QFileInfo(u"conf.ini"_s).isDir());
    }
};

TAMSEL_TEST_MAIN(TestImageSettings)
#include "test_image_settings.moc"
