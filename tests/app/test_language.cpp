#include "CAppFixture.h"
#include "FrameCommands.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "app/CMainFrame.h"
#include "ui/ProfileSettings.h"
#include "ui/QtTranslations.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <algorithm>

using namespace Qt::StringLiterals;
using QtTranslations::Language;

namespace {

bool HasChinese(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x303f) || (u >= 0x3400 && u <= 0x9fff) ||
               (u >= 0xff00 && u <= 0xffef);
    });
}

// The language menu of the 设置 menu.
QMenu* LanguageMenu(CMainFrame* frame)
{
    return frame->findChild<QMenu*>(u"languageMenu"_s);
}

QAction* LanguageItem(CMainFrame* frame, const QString& code)
{
    return LanguageMenu(frame)->findChild<QAction*>(u"language_"_s + code);
}

// Every text of a menu and its submenus a person reads: the items, their prompts and tips.
// The language menu names each language in its own words and is left out.
void CollectMenuTexts(const QMenu* menu, QStringList& texts)
{
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu() && action->menu()->objectName() == u"languageMenu"_s)
            continue;
        texts << action->text() << action->statusTip() << action->toolTip();
        if (action->menu())
            CollectMenuTexts(action->menu(), texts);
    }
}

// The texts of a run of the program that are Chinese: none when it speaks English.
QStringList ChineseLines(const ProgramRun& run)
{
    QStringList lines;
    for (const QByteArray& output : {run.out, run.err})
        for (const QString& line : QString::fromUtf8(output).split(u'\n'))
            if (HasChinese(line))
                lines << line;
    return lines;
}

} // namespace

// The program in English: the windows when the user has chosen it (in the 设置 menu, kept in the
// profile) or asked for it with --language, and every line of the command line as well.
class TestLanguage : public QObject, private CAppFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // tamsel run in the test's folder, as from a plain shell, with a profile of its own that
    // holds `profileLanguage` ("" for none).
    ProgramRun Tamsel(const QStringList& arguments, const QString& profileLanguage) const
    {
        QTemporaryDir config;
        if (!profileLanguage.isEmpty()) {
            QSettings profile(config.filePath(u"应用程序向导生成的本地应用程序/Tamsel.conf"_s),
                              QSettings::IniFormat);
            profile.setValue(u"Language"_s, profileLanguage);
        }
        return RunProgram(QStringLiteral(TAMSEL_BINARY), arguments,
                          ProgramOptions()
                              .In(m_dir.path())
                              .Set(u"XDG_CONFIG_HOME"_s, config.path())
                              .Timeout(60000));
    }

private slots:
    void init() { InitApp(); }
    void cleanup()
    {
        CleanupApp();
        QVERIFY(QtTranslations::Install(Language::Chinese));
    }

    // The menus, the bars and the status bar of a window made in English have no Chinese
    // left; the menu keys are English ones.
    void windowSpeaksEnglishWhenChosen()
    {
        QVERIFY(QtTranslations::Install(Language::English));
        Start();
        CMainFrame* frame = Main();
        QStringList titles;
        QStringList texts{frame->windowTitle(), frame->GetToolBar()->windowTitle(),
                          frame->GetConsoleBar()->windowTitle()};
        for (QAction* top : frame->menuBar()->actions()) {
            titles << top->text();
            emit top->menu()->aboutToShow();
            CollectMenuTexts(top->menu(), texts);
        }
        QCOMPARE(titles,
                 (QStringList{u"&File"_s, u"&Edit"_s, u"&View"_s, u"&Help"_s, u"&Settings"_s}));
        for (const QAction* action : frame->GetToolBar()->actions())
            texts << action->toolTip() << action->statusTip();
        for (const QAbstractButton* button :
             frame->GetConsoleBar()->findChildren<QAbstractButton*>())
            texts << button->text() << button->toolTip();
        for (const QLabel* label : frame->GetConsoleBar()->findChildren<QLabel*>())
            texts << label->text();
        for (const QLabel* label : frame->statusBar()->findChildren<QLabel*>())
            texts << label->text();
        QStringList chinese;
        std::copy_if(texts.cbegin(), texts.cend(), std::back_inserter(chinese), HasChinese);
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(u" | "_s)));
        QCOMPARE(frame->statusBar()->findChildren<QLabel*>().first()->text(), u"Ready"_s);
        QCOMPARE(ItemOf(frame, ID_FILE_SAVE_AS)->text(), u"Save &As..."_s);
    }

    // Longer English words widen the console bar's controls, each in the order of the
    // template, none covering the next, every text whole.
    void consoleBarFitsTheEnglishTexts()
    {
        QVERIFY(QtTranslations::Install(Language::English));
        Start();
        QList<QWidget*> controls;
        for (QWidget* widget : Main()->GetConsoleBar()->findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget))
                if (widget->objectName() != u"qt_toolbar_ext_button"_s)
                    controls << widget;
        QCOMPARE(controls.size(), 10);
        std::sort(controls.begin(), controls.end(),
                  [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QWidget* control = controls[i];
            const auto* button = qobject_cast<const QAbstractButton*>(control);
            const QString text =
                button ? button->text() : qobject_cast<const QLabel*>(control)->text();
            QVERIFY2(control->fontMetrics().horizontalAdvance(text) < control->width(),
                     qPrintable(text));
            if (i + 1 < controls.size())
                QVERIFY2(control->geometry().right() < controls[i + 1]->x(), qPrintable(text));
            QVERIFY(control->geometry().right() < control->parentWidget()->width());
        }
    }

    // Qt's own texts and the locale follow the language: Chinese with Qt's Chinese catalogue,
    // English with Qt's own texts.
    void qtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<int>("locale");
        QTest::newRow("Chinese") << int(Language::Chinese) << u"确定"_s << int(QLocale::Chinese);
        QTest::newRow("English") << int(Language::English) << u"OK"_s << int(QLocale::English);
    }
    void qtTextsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, ok);
        QFETCH(int, locale);
        QVERIFY(QtTranslations::Install(Language(language)));
        QCOMPARE(int(QtTranslations::Installed()), language);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), ok);
        QCOMPARE(int(QLocale().language()), locale);
        // Installing again replaces: no catalogue of the other language stays.
        QVERIFY(QtTranslations::Install(Language(language)));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), ok);
    }

    // The language menu ticks the profile's choice and keeps a new one there; the windows stay
    // in the language they speak, and say when the choice takes effect.
    void languageMenuKeepsTheChoiceInTheProfile()
    {
        Start();
        QVERIFY(LanguageMenu(Main()));
        QVERIFY(LanguageItem(Main(), u"zh_CN"_s)->isChecked());
        QVERIFY(!LanguageItem(Main(), u"en"_s)->isChecked());
        QCOMPARE(LanguageItem(Main(), u"zh_CN"_s)->text(), u"中文"_s);
        QCOMPARE(LanguageItem(Main(), u"en"_s)->text(), u"English"_s);

        LanguageItem(Main(), u"en"_s)->trigger();
        QCOMPARE(ProfileSettings().value(u"Language"_s).toString(), u"en"_s);
        QCOMPARE(QtTranslations::Saved(), Language::English);
        QCOMPARE(QtTranslations::ForThisRun(), Language::English);
        QVERIFY(LanguageItem(Main(), u"en"_s)->isChecked());
        QVERIFY(!LanguageItem(Main(), u"zh_CN"_s)->isChecked());
        QCOMPARE(m_ui->messages, QStringList{u"下次启动 Tamsel 时，界面将使用英文。"_s});
        QCOMPARE(Main()->menuBar()->actions().first()->text(), u"文件(&F)"_s);
        // Another window shows the choice as well.
        CMainFrame* second = NewFrame();
        emit LanguageMenu(second)->aboutToShow();
        QVERIFY(LanguageItem(second, u"en"_s)->isChecked());

        // Back to the language the program speaks: nothing to wait for, nothing said.
        LanguageItem(Main(), u"zh_CN"_s)->trigger();
        QCOMPARE(ProfileSettings().value(u"Language"_s).toString(), u"zh_CN"_s);
        QCOMPARE(m_ui->messages.size(), 1);
        emit LanguageMenu(second)->aboutToShow();
        QVERIFY(LanguageItem(second, u"zh_CN"_s)->isChecked());
    }

    // The next start reads the choice: the program started again ticks it and speaks it.
    void chosenLanguageHoldsAtTheNextStart()
    {
        QtTranslations::Save(Language::English);
        Start();
        QVERIFY(LanguageItem(Main(), u"en"_s)->isChecked());
        QCOMPARE(QtTranslations::ForThisRun(), Language::English);
        const ProgramRun run = Tamsel({u"--bogus"_s}, u"en"_s);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tamsel: Unknown option bogus. (tamsel --help shows the usage)\n"_s);
    }

    // The command line in the language of the run: --language for this run, else the profile's,
    // else Chinese. A refused command line says so in one line and exits with 2, before any
    // window or display is needed.
    void commandLineSpeaksTheLanguageOfTheRun_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("err"); // compared when not empty
        const QString usage = u" (tamsel --help shows the usage)\n"_s;
        const QString chineseUsage = u"（tamsel --help 显示用法）\n"_s;
        QTest::newRow("--help") << QStringList{u"--language"_s, u"en"_s, u"--help"_s} << QString()
                                << 0 << true << QString();
        QTest::newRow("--render of a missing file")
            << QStringList{u"--language"_s, u"en"_s, u"--render"_s, u"absent.txt"_s, u"o.png"_s}
            << QString() << 1 << true << QString();
        QTest::newRow("--render without its files")
            << QStringList{u"--render"_s, u"--language=en"_s} << QString() << 2 << true
            << u"tamsel: --render needs the two arguments IFS_FILE and IMAGE_FILE (tamsel --help "
               "shows the usage).\n"_s;
        QTest::newRow("--info's switch without a value")
            << QStringList{u"--info"_s, u"a.txt"_s, u"--threads"_s, u"--language"_s, u"en"_s}
            << QString() << 2 << true << u"tamsel: Missing value after --threads."_s + usage;
        QTest::newRow("--list, unknown option")
            << QStringList{u"--language"_s, u"en"_s, u"--list"_s, u"lib.ifs"_s, u"--bogus"_s}
            << QString() << 2 << true << u"tamsel: Unknown option bogus."_s + usage;
        QTest::newRow("window, unknown option")
            << QStringList{u"--language"_s, u"en"_s, u"--bogus"_s} << QString() << 2 << true
            << u"tamsel: Unknown option bogus."_s + usage;
        QTest::newRow("window, unknown option, Chinese")
            << QStringList{u"--bogus"_s} << QString() << 2 << false
            << u"tamsel: 未知的选项 bogus。"_s + chineseUsage;
        QTest::newRow("unknown option among Qt's own")
            << QStringList{u"-platform"_s, u"offscreen"_s, u"-style"_s,
                           u"fusion"_s,    u"--bogus=1"_s, u"a.ifst"_s}
            << QString() << 2 << false << u"tamsel: 未知的选项 bogus。"_s + chineseUsage;
        QTest::newRow("/p without a document")
            << QStringList{u"--language"_s, u"en"_s, u"/p"_s} << QString() << 2 << true
            << u"tamsel: The document to print is missing (usage: tamsel /p DOCUMENT, or "
               "tamsel /pt DOCUMENT PRINTER).\n"_s;
        QTest::newRow("the profile's English") << QStringList{u"--bogus"_s} << u"en"_s << 2 << true
                                               << u"tamsel: Unknown option bogus."_s + usage;
        QTest::newRow("--language over the profile")
            << QStringList{u"--language"_s, u"zh_CN"_s, u"--bogus"_s} << u"en"_s << 2 << false
            << u"tamsel: 未知的选项 bogus。"_s + chineseUsage;
        QTest::newRow("a language the program does not speak")
            << QStringList{u"--language"_s, u"fr"_s, u"--help"_s} << QString() << 2 << false
            << u"tamsel: --language 需要 zh_CN 或 en，而不是“fr”。"_s + chineseUsage;
        QTest::newRow("a language the program does not speak, profile English")
            << QStringList{u"--language"_s, u"fr"_s} << u"en"_s << 2 << true
            << u"tamsel: --language needs zh_CN or en, not \"fr\"."_s + usage;
        QTest::newRow("--language without its value")
            << QStringList{u"--help"_s, u"--language"_s} << QString() << 2 << false
            << u"tamsel: --language 后面缺少值。"_s + chineseUsage;
    }
    void commandLineSpeaksTheLanguageOfTheRun()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, profile);
        QFETCH(int, exitCode);
        QFETCH(bool, english);
        QFETCH(QString, err);
        const ProgramRun run = Tamsel(arguments, profile);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY(run.out.isEmpty());
            QCOMPARE(run.err.count('\n'), 1);
            QVERIFY(run.err.startsWith("tamsel: "));
        }
        if (!err.isEmpty())
            QCOMPARE(QString::fromUtf8(run.err), err);
        if (english)
            QVERIFY2(ChineseLines(run).isEmpty(), qPrintable(ChineseLines(run).join(u'\n')));
        else
            QVERIFY(!ChineseLines(run).isEmpty());
    }

    // --help in English names every switch, --language too, with the English names of the
    // arguments.
    void helpInEnglish()
    {
        const ProgramRun run = Tamsel({u"--help"_s, u"--language"_s, u"en"_s}, QString());
        QCOMPARE(run.exitCode, 0);
        const QString help = QString::fromUtf8(run.out);
        QVERIFY(help.startsWith(u"Usage: tamsel [DOCUMENT]\n"_s));
        for (const QString& line : {u"      tamsel /pt DOCUMENT PRINTER [DRIVER [PORT]]\n"_s,
                                    u"\n  --language zh_CN|en   the language of this run"_s,
                                    u"\nExit codes: 0 success, 1 failure, 2 wrong command line."_s})
            QVERIFY2(help.contains(line), qPrintable(line));
        QVERIFY(run.err.isEmpty());
    }
};

TAMSEL_TEST_MAIN(TestLanguage)
#include "test_language.moc"
