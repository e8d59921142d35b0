#include "TestMain.h"
#include "app/CCommandLineInfo.h"
#include "app/CommandLineOptions.h"
#include "ui/QtTranslations.h"

#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using QtTranslations::Language;

// How the command line is read before anything else: --language taken out wherever it stands,
// the window's options told from Qt's own and from options the program does not know.
class TestCommandLineOptions : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QtTranslations::SetRequested(std::nullopt); }

    void languageIsTakenOut_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("requested"); // -1: none
        QTest::addColumn<QString>("refused");
        QTest::addColumn<bool>("missing");
        const int none = -1, en = int(Language::English), zh = int(Language::Chinese);
        QTest::newRow("none") << QStringList{u"--render"_s, u"a"_s, u"b"_s}
                              << QStringList{u"--render"_s, u"a"_s, u"b"_s} << none << QString()
                              << false;
        QTest::newRow("en") << QStringList{u"--language"_s, u"en"_s, u"doc.ifst"_s}
                            << QStringList{u"doc.ifst"_s} << en << QString() << false;
        QTest::newRow("joined, among others")
            << QStringList{u"/p"_s, u"--language=zh_CN"_s, u"doc.ifst"_s}
            << QStringList{u"/p"_s, u"doc.ifst"_s} << zh << QString() << false;
        QTest::newRow("spelt otherwise") << QStringList{u"--language"_s, u"EN-us"_s}
                                         << QStringList{} << en << QString() << false;
        QTest::newRow("the last one counts")
            << QStringList{u"--language"_s, u"en"_s, u"--language"_s, u"zh"_s} << QStringList{}
            << zh << QString() << false;
        QTest::newRow("after --") << QStringList{u"--"_s, u"--language"_s, u"en"_s}
                                  << QStringList{u"--"_s, u"--language"_s, u"en"_s} << none
                                  << QString() << false;
        QTest::newRow("unknown") << QStringList{u"--language"_s, u"fr"_s, u"--help"_s}
                                 << QStringList{u"--help"_s} << none << u"fr"_s << false;
        QTest::newRow("missing value") << QStringList{u"--help"_s, u"--language"_s}
                                       << QStringList{u"--help"_s} << none << QString() << true;
        QTest::newRow("an option of another name")
            << QStringList{u"--languages"_s, u"en"_s} << QStringList{u"--languages"_s, u"en"_s}
            << none << QString() << false;
    }
    void languageIsTakenOut()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, left);
        QFETCH(int, requested);
        QFETCH(QString, refused);
        QFETCH(bool, missing);
        QtTranslations::SetRequested(std::nullopt);
        std::vector<QByteArray> bytes{"tamsel"};
        for (const QString& argument : arguments)
            bytes.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& argument : bytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = int(bytes.size());
        const auto result = CommandLineOptions::TakeLanguage(argc, argv.data());
        QStringList remaining;
        for (int i = 1; i < argc; ++i)
            remaining << QString::fromUtf8(argv[std::size_t(i)]);
        QCOMPARE(remaining, left);
        QCOMPARE(argv[std::size_t(argc)], nullptr);
        QCOMPARE(result.has_value(), !refused.isEmpty() || missing);
        if (result) {
            QCOMPARE(result->value, refused);
            QCOMPARE(result->bMissing, missing);
        }
        // Without a language asked for, the saved one (Chinese in an empty profile) holds.
        QCOMPARE(int(QtTranslations::ForThisRun()),
                 requested < 0 ? int(Language::Chinese) : requested);
    }

    void windowOptionsAreRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("unknown");
        using C = CCommandLineInfo;
        QTest::newRow("a document")
            << QStringList{u"a.ifst"_s} << int(C::FileOpen) << u"a.ifst"_s << QString();
        QTest::newRow("unknown option")
            << QStringList{u"--bogus"_s} << int(C::FileNew) << QString() << u"bogus"_s;
        QTest::newRow("unknown option with a value")
            << QStringList{u"a.ifst"_s, u"-x=1"_s, u"--y"_s} << int(C::FileOpen) << u"a.ifst"_s
            << u"x"_s;
        QTest::newRow("a dash alone")
            << QStringList{u"-"_s} << int(C::FileNew) << QString() << u"-"_s;
        QTest::newRow("Qt's options and their values")
            << QStringList{u"-platform"_s, u"offscreen"_s,         u"--style"_s, u"fusion"_s,
                           u"-reverse"_s,  u"-stylesheet=a.qss"_s, u"/p"_s,      u"a.ifst"_s}
            << int(C::FilePrint) << u"a.ifst"_s << QString();
        QTest::newRow("after --") << QStringList{u"--"_s, u"-a.ifst"_s} << int(C::FileOpen)
                                  << u"-a.ifst"_s << QString();
        QTest::newRow("a file URL, as the desktop's recent files give it")
            << QStringList{u"file:///tmp/%E8%95%A8%20a.ifst"_s} << int(C::FileOpen)
            << u"/tmp/蕨 a.ifst"_s << QString();
        QTest::newRow("another URL stays a name")
            << QStringList{u"https://example.org/a.ifst"_s} << int(C::FileOpen)
            << u"https://example.org/a.ifst"_s << QString();
    }
    void windowOptionsAreRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, command);
        QFETCH(QString, file);
        QFETCH(QString, unknown);
        CCommandLineInfo info;
        info.ParseCommandLine(QStringList{u"tamsel"_s} + arguments);
        QCOMPARE(int(info.m_nShellCommand), command);
        QCOMPARE(info.m_strFileName, file);
        QCOMPARE(info.m_strUnknownOption, unknown);
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestCommandLineOptions)
#include "test_command_line_options.moc"
