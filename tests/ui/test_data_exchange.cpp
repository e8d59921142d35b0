#include "CScriptedUiServices.h"
#include "TestMain.h"
#include "TypeText.h"
#include "ui/CDataExchange.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

enum class Kind
{
    Double,
    Float,
    Int,
};

// A window with three edits, as a dialog has them.
struct EditsWindow
{
    EditsWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit*& edit : edits)
            layout->addWidget(edit = new QLineEdit(&window));
        window.show();
    }
    void Type(int index, const QString& text)
    {
        edits[index]->clear();
        TypeText(edits[index], text);
    }
    QWidget window;
    QLineEdit* edits[3];
};

// Exchanges `value` of `kind` with `edit`, carried in a double for the table.
void Exchange(CDataExchange& dx, Kind kind, QLineEdit* edit, double& value)
{
    switch (kind) {
    case Kind::Double:
        dx.Double(edit, value);
        return;
    case Kind::Float: {
        float f = float(value);
        dx.Float(edit, f);
        value = f;
        return;
    }
    case Kind::Int: {
        int n = int(value);
        dx.Int(edit, n);
        value = n;
        return;
    }
    }
}

} // namespace

class TestDataExchange : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFieldsInTheirFormats_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("double tenth") << Kind::Double << 0.1 << u"0.1"_s;
        QTest::newRow("double third, 15 digits")
            << Kind::Double << 1.0 / 3 << u"0.333333333333333"_s;
        QTest::newRow("double large") << Kind::Double << 1e20 << u"1e+20"_s;
        QTest::newRow("double small") << Kind::Double << 1.25e-7 << u"1.25e-07"_s;
        QTest::newRow("double negative zero") << Kind::Double << -0.0 << u"-0"_s;
        QTest::newRow("double 39.9999939")
            << Kind::Double << 39.99999386478893 << u"39.9999938647889"_s;
        QTest::newRow("float third, 6 digits") << Kind::Float << double(1.0f / 3) << u"0.333333"_s;
        QTest::newRow("float tenth") << Kind::Float << double(0.1f) << u"0.1"_s;
        QTest::newRow("float 1234567") << Kind::Float << 1234567.0 << u"1.23457e+06"_s;
        QTest::newRow("int negative") << Kind::Int << -42.0 << u"-42"_s;
        QTest::newRow("int largest") << Kind::Int << double(INT_MAX) << u"2147483647"_s;
    }
    void showsTheFieldsInTheirFormats()
    {
        QFETCH(Kind, kind);
        QFETCH(double, value);
        QFETCH(QString, shown);
        EditsWindow w;
        CDataExchange dx(false);
        Exchange(dx, kind, w.edits[0], value);
        QCOMPARE(w.edits[0]->text(), shown);
        // A number longer than the edit shows its first digits.
        QCOMPARE(w.edits[0]->cursorPosition(), 0);
        QVERIFY(dx.Succeeded());
    }

    void readsTheNumberAtTheStart_data()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::newRow("double plain") << Kind::Double << u"0.5"_s << 0.5;
        QTest::newRow("double blanks and trailing text")
            << Kind::Double << u"   -2.5e3xyz"_s << -2500.0;
        QTest::newRow("double bare fraction") << Kind::Double << u".25"_s << 0.25;
        QTest::newRow("double plus sign") << Kind::Double << u"+3"_s << 3.0;
        QTest::newRow("double decimal comma ends it") << Kind::Double << u"1,5"_s << 1.0;
        QTest::newRow("double beyond range saturates") << Kind::Double << u"-1e400"_s << -inf;
        QTest::newRow("double 17 digits kept")
            << Kind::Double << u"0.12345678901234568"_s << 0.12345678901234568;
        QTest::newRow("float rounded to float") << Kind::Float << u"0.1"_s << double(0.1f);
        QTest::newRow("int plain") << Kind::Int << u"17"_s << 17.0;
        QTest::newRow("int blanks and trailing text") << Kind::Int << u"  -7 pages"_s << -7.0;
        QTest::newRow("int stops at the point") << Kind::Int << u"3.9"_s << 3.0;
        QTest::newRow("int beyond range saturates")
            << Kind::Int << u"99999999999"_s << double(INT_MAX);
        QTest::newRow("int below range saturates")
            << Kind::Int << u"-99999999999"_s << double(INT_MIN);
    }
    void readsTheNumberAtTheStart()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(double, value);
        CScriptedUiServices ui;
        EditsWindow w;
        w.Type(0, typed);
        double read = 12345;
        CDataExchange dx(true);
        Exchange(dx, kind, w.edits[0], read);
        QVERIFY(dx.Succeeded());
        QCOMPARE(read, value);
        QVERIFY(ui.messages.isEmpty());
        // Reading leaves the text as typed.
        QCOMPARE(w.edits[0]->text(), typed);
    }

    void aFieldThatIsNotANumberStopsTheExchange_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("double word") << Kind::Double << u"abc"_s << u"请输入一个数字。"_s;
        QTest::newRow("double empty") << Kind::Double << QString() << u"请输入一个数字。"_s;
        QTest::newRow("double blanks only") << Kind::Double << u"   "_s << u"请输入一个数字。"_s;
        QTest::newRow("double lone sign") << Kind::Double << u"-"_s << u"请输入一个数字。"_s;
        QTest::newRow("double full-width digit")
            << Kind::Double << u"５"_s << u"请输入一个数字。"_s;
        QTest::newRow("float word") << Kind::Float << u"x1"_s << u"请输入一个数字。"_s;
        QTest::newRow("float beyond range") << Kind::Float << u"1e300"_s << u"请输入一个数字。"_s;
        QTest::newRow("float nan") << Kind::Float << u"nan"_s << u"请输入一个数字。"_s;
        QTest::newRow("float inf") << Kind::Float << u"-inf"_s << u"请输入一个数字。"_s;
        QTest::newRow("int word") << Kind::Int << u"zwölf"_s << u"请输入一个整数。"_s;
        QTest::newRow("int point first") << Kind::Int << u".5"_s << u"请输入一个整数。"_s;
    }
    void aFieldThatIsNotANumberStopsTheExchange()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        CScriptedUiServices ui;
        EditsWindow w;
        w.Type(0, u"4"_s);
        w.Type(1, typed);
        w.Type(2, u"6"_s);
        double values[3] = {1, 2, 3};
        CDataExchange dx(true);
        for (int i = 0; i < 3; ++i)
            Exchange(dx, kind, w.edits[i], values[i]);
        QVERIFY(!dx.Succeeded());
        QCOMPARE(values[0], 4.0);
        QCOMPARE(values[1], 2.0);
        QCOMPARE(values[2], 3.0);
        QCOMPARE(ui.messages, QStringList{message});
        QCOMPARE(ui.messageButtons.first(), CUiServices::Buttons::Ok);
        QCOMPARE(w.window.focusWidget(), w.edits[1]);
        QCOMPARE(w.edits[1]->selectedText(), typed);
        QCOMPARE(w.edits[1]->text(), typed);
    }

    void writingAfterAFailureChangesNothing()
    {
        CScriptedUiServices ui;
        EditsWindow w;
        w.Type(0, u"no"_s);
        double value = 1;
        CDataExchange dx(true);
        dx.Double(w.edits[0], value);
        QVERIFY(!dx.Succeeded());
        // Later fields of the same exchange are neither read nor reported.
        int count = 5;
        w.Type(1, u"also no"_s);
        dx.Int(w.edits[1], count);
        QCOMPARE(count, 5);
        QCOMPARE(ui.messages.size(), 1);
    }
};

TAMSEL_TEST_MAIN(TestDataExchange)
#include "test_data_exchange.moc"
