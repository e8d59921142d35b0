#include "ProgramRun.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// A program run to its end with no display of any kind, its outputs as text.
Run RunAsText(const QString& program, const QStringList& arguments,
              const QString& workingDir = QString(), const QString& pathFirst = QString())
{
    const ProgramRun run = RunProgram(
        program, arguments, ProgramOptions().In(workingDir).PathFirst(pathFirst).Timeout(60000));
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

Run RunTamsel(const QStringList& arguments)
{
    return RunAsText(QStringLiteral(TAMSEL_BINARY), arguments);
}

// A roff line with inline font changes as the reader of the page sees it.
QString PlainRoff(QString line)
{
    static const QRegularExpression fontChange(uR"(\\f[BIRP])"_s);
    line.remove(fontChange);
    line.replace(u"\\-"_s, u"-"_s);
    return line.simplified();
}

// The source lines of a manual page: the Chinese one, or the English one.
QStringList ManLines(const QString& path = QStringLiteral(TAMSEL_MANPAGE))
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The source lines of one section of a manual page, up to the next section.
QStringList ManSection(const QString& name, const QString& path = QStringLiteral(TAMSEL_MANPAGE))
{
    const QStringList lines = ManLines(path);
    const qsizetype start = lines.indexOf(u".SH "_s + name);
    if (start < 0)
        return {};
    QStringList section;
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(u".SH "_s); ++i)
        section << lines[i];
    return section;
}

// Every spelling of an option in "a, b, c ARG", without the argument.
QSet<QString> Spellings(const QString& column)
{
    QSet<QString> spellings;
    for (const QString& item : column.split(u", "_s))
        spellings << item.section(u' ', 0, 0);
    return spellings;
}

QString HelpText()
{
    const Run run = RunTamsel({u"--help"_s});
    return run.exitCode == 0 ? run.out : QString();
}

// The usage lines at the head of --help, each a form of the command line.
QStringList HelpForms()
{
    QStringList forms;
    for (const QString& line : HelpText().split(u'\n')) {
        if (line.trimmed().isEmpty())
            break;
        forms << QString(line).remove(u"用法："_s).simplified();
    }
    return forms;
}

// What a form of the command line spells out literally: the program's name and the options,
// without the names of the arguments, which each language gives in its own words.
QStringList Literals(const QString& form)
{
    QStringList literals;
    static const QRegularExpression literal(uR"((?:^|[\s\[])(tamsel|[-/][-a-z]+)(?=[\s\]]|$))"_s);
    for (const QRegularExpressionMatch& match : literal.globalMatch(form))
        literals << match.captured(1);
    return literals;
}

// The spellings of the options a manual page's OPTIONS section describes.
QSet<QString> ManOptions(const QString& section, const QString& path)
{
    QSet<QString> options;
    const QStringList lines = ManSection(section, path);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == u".TP"_s)
            options += Spellings(PlainRoff(lines[i + 1]));
    return options;
}

QSet<QString> HelpOptions()
{
    static const QRegularExpression entry(uR"(^  ([-/]\S*(?:, [-/]\S*)*(?: [^\s,]+)?)  )"_s,
                                          QRegularExpression::MultilineOption);
    QSet<QString> options;
    for (const QRegularExpressionMatch& match : entry.globalMatch(HelpText()))
        options += Spellings(match.captured(1));
    return options;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds an lpstat that names the queues "Fotos" and "Tamsel-PDF", and the program.
    QTemporaryDir m_bin;

    // What the bash completion offers for `line`, the text before the cursor, typed in the
    // temporary folder.
    QStringList Complete(const QString& line) const
    {
        const QString script = u"source /usr/share/bash-completion/bash_completion\n"
                               "source \"$1\"\n"
                               "COMP_LINE=$2; COMP_POINT=${#COMP_LINE}\n"
                               "read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
                               "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "_tamsel\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n"_s;
        const Run run = RunAsText(
            u"bash"_s, {u"-c"_s, script, u"bash"_s, QStringLiteral(TAMSEL_COMPLETION), line},
            m_dir.path(), m_bin.path());
        if (run.exitCode != 0 || !run.err.isEmpty())
            return {u"bash failed: "_s + run.err};
        QStringList reply = run.out.split(u'\n', Qt::SkipEmptyParts);
        reply.sort();
        return reply;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_bin.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(u"folder"_s));
        for (const QString& name :
             {u"fern.txt"_s, u"fern.png"_s, u"old.bmp"_s, u"fern.ifst"_s, u"classic.ifs"_s}) {
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A library of two entries, one with a space in its name.
        QFile library(m_dir.filePath(u"classic.ifs"_s));
        QVERIFY(library.open(QIODevice::WriteOnly));
        library.write("Fern { 0 0 0 0.16 0 0 }\nMaple Leaf { 0.5 0 0 0.5 0 0 }\n");
        library.close();
        QVERIFY(QFile::link(QStringLiteral(TAMSEL_BINARY), m_bin.filePath(u"tamsel"_s)));
        QFile lpstat(m_bin.filePath(u"lpstat"_s));
        QVERIFY(lpstat.open(QIODevice::WriteOnly));
        lpstat.write("#!/bin/sh\n[ \"$1\" = -e ] && printf 'Tamsel-PDF\\nFotos\\n'\n");
        lpstat.close();
        QVERIFY(lpstat.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void versionNeedsNoDisplay()
    {
        const Run run = RunTamsel({u"--version"_s});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Tamsel " TAMSEL_VERSION "\n"_s);
        QCOMPARE(run.err, QString());
    }

    void helpAndManualPageShowTheSameForms()
    {
        QStringList manForms;
        for (const QString& line : ManSection(u"概要"_s))
            if (!line.startsWith(u'.'))
                manForms << PlainRoff(line);
        const QStringList helpForms = HelpForms();
        QCOMPARE(helpForms, manForms);
        for (const QString& form : {u"tamsel [文档]"_s, u"tamsel /p 文档"_s, u"tamsel --version"_s})
            QVERIFY2(helpForms.contains(form), qPrintable(form));
    }

    void helpAndManualPageShowTheSameOptions()
    {
        const QSet<QString> helpOptions = HelpOptions();
        QCOMPARE(helpOptions, ManOptions(u"选项"_s, QStringLiteral(TAMSEL_MANPAGE)));
        QVERIFY(helpOptions.contains(u"--print-to"_s));
        QVERIFY(helpOptions.contains(u"/pt"_s));
    }

    // The English page gives the same forms as --help, each with the same options in the same
    // order, and describes the same options.
    void helpAndEnglishManualPageShowTheSameForms()
    {
        QList<QStringList> manForms;
        for (const QString& line : ManSection(u"SYNOPSIS"_s, QStringLiteral(TAMSEL_MANPAGE_EN)))
            if (!line.startsWith(u'.'))
                manForms << Literals(PlainRoff(line));
        QList<QStringList> helpForms;
        for (const QString& form : HelpForms())
            helpForms << Literals(form);
        QCOMPARE(manForms, helpForms);
        QCOMPARE(manForms.value(1), (QStringList{u"tamsel"_s, u"--render"_s, u"--seed"_s,
                                                 u"--threads"_s, u"--entry"_s}));
        QCOMPARE(ManOptions(u"OPTIONS"_s, QStringLiteral(TAMSEL_MANPAGE_EN)), HelpOptions());
    }

    // The English page is a translation of the Chinese one: the same requests in the same
    // order (sections, paragraphs, tagged paragraphs, examples), with the same examples.
    void englishManualPageFollowsTheChineseOne()
    {
        const auto requests = [](const QStringList& lines) {
            QStringList requests;
            for (const QString& line : lines)
                if (line.startsWith(u'.') && !line.startsWith(u".\\\""_s) &&
                    !line.startsWith(u".ad "_s) && line != u".nh"_s)
                    requests << line.section(u' ', 0, 0);
            return requests;
        };
        const QStringList chinese = ManLines();
        const QStringList english = ManLines(QStringLiteral(TAMSEL_MANPAGE_EN));
        QVERIFY(chinese.size() > 100);
        QCOMPARE(requests(english), requests(chinese));
        const auto commands = [](const QStringList& lines) {
            QStringList commands;
            for (const QString& line : lines)
                if (line.startsWith(u"tamsel \\-"_s) || line.startsWith(u"tamsel /"_s))
                    commands << Literals(PlainRoff(line)).join(u' ');
            return commands;
        };
        QCOMPARE(commands(ManSection(u"EXAMPLES"_s, QStringLiteral(TAMSEL_MANPAGE_EN))),
                 commands(ManSection(u"示例"_s)));
    }

    // As lintian checks them: man's own rendering gives no warning.
    void manualPageRendersCleanly_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("Chinese") << QStringLiteral(TAMSEL_MANPAGE);
        QTest::newRow("English") << QStringLiteral(TAMSEL_MANPAGE_EN);
    }

    void manualPageRendersCleanly()
    {
        QFETCH(QString, page);
        const Run run = RunAsText(
            u"man"_s, {u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-l"_s, u"-Tutf8"_s, u"-Z"_s, page});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
    }

    void completionOffersEveryDashOption()
    {
        QStringList dashOptions;
        for (const QString& option : HelpOptions())
            if (option.startsWith(u'-'))
                dashOptions << option;
        dashOptions.sort();
        QCOMPARE(Complete(u"tamsel -"_s), dashOptions);
    }

    void completionOffersFilesOfTheRightKind_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        // A document may be a picture that Tamsel exported; the window opens a library too.
        QTest::newRow("document") << u"tamsel "_s
                                  << QStringList{u"classic.ifs"_s, u"fern.ifst"_s, u"fern.png"_s,
                                                 u"folder"_s};
        QTest::newRow("option") << u"tamsel --re"_s << QStringList{u"--render"_s};
        QTest::newRow("ifs file") << u"tamsel --render "_s
                                  << QStringList{u"classic.ifs"_s, u"fern.png"_s, u"fern.txt"_s,
                                                 u"folder"_s};
        QTest::newRow("library") << u"tamsel --list "_s
                                 << QStringList{u"classic.ifs"_s, u"folder"_s};
        // The entries of the library on the line, as tamsel --list names them.
        QTest::newRow("entry") << u"tamsel --render classic.ifs --entry "_s
                               << QStringList{u"Fern"_s, u"Maple\\ Leaf"_s};
        QTest::newRow("entry by prefix")
            << u"tamsel --info classic.ifs --entry M"_s << QStringList{u"Maple\\ Leaf"_s};
        QTest::newRow("entry after the picture")
            << u"tamsel --render classic.ifs out.png --entry F"_s << QStringList{u"Fern"_s};
        QTest::newRow("entry without a library") << u"tamsel --render --entry "_s << QStringList{};
        QTest::newRow("entry of no library")
            << u"tamsel --render fern.txt --entry "_s << QStringList{};
        QTest::newRow("info") << u"tamsel --info "_s
                              << QStringList{u"classic.ifs"_s, u"fern.ifst"_s, u"fern.png"_s,
                                             u"fern.txt"_s, u"folder"_s};
        QTest::newRow("to-ifs") << u"tamsel --to-ifs "_s
                                << QStringList{u"fern.ifst"_s, u"fern.png"_s, u"folder"_s};
        QTest::newRow("picture") << u"tamsel --render fern.txt "_s
                                 << QStringList{u"fern.png"_s, u"folder"_s, u"old.bmp"_s};
        QTest::newRow("picture after seed")
            << u"tamsel --seed 7 --render fern.txt f"_s << QStringList{u"fern.png"_s, u"folder"_s};
        QTest::newRow("seed") << u"tamsel --render --seed "_s << QStringList{};
        QTest::newRow("language") << u"tamsel --language "_s << QStringList{u"en"_s, u"zh_CN"_s};
        QTest::newRow("document after the language")
            << u"tamsel --language en f"_s
            << QStringList{u"fern.ifst"_s, u"fern.png"_s, u"folder"_s};
        QTest::newRow("printed document")
            << u"tamsel /p "_s << QStringList{u"fern.ifst"_s, u"fern.png"_s, u"folder"_s};
        QTest::newRow("printer") << u"tamsel --print-to fern.ifst "_s
                                 << QStringList{u"Fotos"_s, u"Tamsel-PDF"_s};
        QTest::newRow("printer by prefix")
            << u"tamsel /pt fern.ifst T"_s << QStringList{u"Tamsel-PDF"_s};
        QTest::newRow("after the printer") << u"tamsel /pt fern.ifst Fotos "_s << QStringList{};
    }

    void completionOffersFilesOfTheRightKind()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(Complete(line), expected);
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
