#include "CAppFixture.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "FileNodes.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "model/CIfsPicture.h"
#include "model/CSettingsRecord.h"
#include "model/CTamselDoc.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr uid_t kNobody = 65534;

// In the child, as root: the ordinary user "nobody", whom a mode of 000 keeps out.
void BecomeNobody()
{
    if (::getuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(126);
}

// A PNG picture with the text chunks of a picture of the program: the IFS lines and, unless
// empty, the settings.
QByteArray Picture(const QByteArray& ifs, const QByteArray& settings)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!ifs.isEmpty())
        image.setText(QString::fromLatin1(CIfsPicture::kIfsKey), QString::fromLatin1(ifs));
    if (!settings.isEmpty())
        image.setText(QString::fromLatin1(CIfsPicture::kSettingsKey),
                      QString::fromLatin1(settings));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The maps of an IFS library's entry as text: each line inside the braces that is no comment,
// its first `numbers` numbers.
QStringList EntryMaps(const QString& text, qsizetype numbers = 6)
{
    QStringList maps;
    bool inside = false;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.endsWith(u'{'))
            inside = true;
        else if (trimmed == u"}")
            inside = false;
        else if (inside && !trimmed.startsWith(u';'))
            maps << trimmed.split(u' ').mid(0, numbers).join(u' ');
    }
    return maps;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_pDir;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }
    // tamsel run in the test's folder, as from a plain shell.
    ProgramRun Tamsel(const QStringList& arguments, ProgramOptions options = {}) const
    {
        return RunProgram(ProgramForEveryone(QStringLiteral(TAMSEL_BINARY)), arguments,
                          options.In(m_pDir->path()).Timeout(120000));
    }
    // The folder open to an ordinary user as well.
    bool OpenToEveryone() const
    {
        return QFile::setPermissions(m_pDir->path(), QFile::permissions(m_pDir->path()) |
                                                         QFile::ReadOther | QFile::WriteOther |
                                                         QFile::ExeOther);
    }

private slots:
    void init()
    {
        m_pDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pDir->isValid());
        QVERIFY(WriteBytes(Path(u"tri.txt"_s), kSierpinskiIfs));
        // The same three maps as a document, newest page first.
        QVERIFY(WriteBytes(Path(u"tri.ifst"_s), "0.5,0,0,0.5,0.25,0.5\n0.5,0,0,0.5,0.5,0\n"
                                                "0.5,0,0,0.5,0,0\n"));
        QVERIFY(WriteBytes(Path(u"lib.ifs"_s), "Triangle {\n  0.5 0 0 0.5 0 0 0.5\n"
                                               "  0.5 0 0 0.5 0.5 0 0.5\n}\n"
                                               "Dust {\n  0.3 0 0 0.3 0 0 1\n}\n"));
    }
    void cleanup() { m_pDir.reset(); }

    // Everything the commands write on standard output is checked up to its close: a failed
    // write is one line on stderr and exit 1, never a cut output with exit 0.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("fileSizeLimit"); // else /dev/full
        QTest::addColumn<QString>("reason");
        const QString full = u"磁盘空间不足"_s;
        const QString tooLarge = u"文件超过了系统允许的大小"_s;
        const QList<std::pair<const char*, QStringList>> commands{
            {"--help", {u"--help"_s}},
            {"--version", {u"--version"_s}},
            {"--list", {u"--list"_s, u"lib.ifs"_s}},
            {"--to-ifs", {u"--to-ifs"_s, u"tri.ifst"_s, u"Triangle"_s}},
            {"--info", {u"--info"_s, u"tri.txt"_s}},
        };
        for (const auto& [name, arguments] : commands) {
            QTest::addRow("%s, /dev/full", name) << arguments << false << full;
            QTest::addRow("%s, file size limit", name) << arguments << true << tooLarge;
        }
        // The picture is written; the line that says so is not.
        QTest::newRow("--render, /dev/full")
            << QStringList{u"--render"_s, u"tri.txt"_s, u"tri.png"_s, u"--seed"_s, u"1"_s} << false
            << full;
    }
    void outputThatCannotBeWritten()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, fileSizeLimit);
        QFETCH(QString, reason);
        const QByteArray out = QFile::encodeName(Path(u"out.txt"_s));
        const ProgramRun run = Tamsel(arguments, ProgramOptions().InChild([&out, fileSizeLimit] {
            const int sink = fileSizeLimit ? ::open(out.constData(), O_WRONLY | O_CREAT, 0600)
                                           : ::open("/dev/full", O_WRONLY);
            ::dup2(sink, STDOUT_FILENO);
            ::close(sink);
            if (fileSizeLimit) {
                // Every output is longer than this.
                const rlimit limit{8, 8};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::signal(SIGXFSZ, SIG_IGN);
            }
        }));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err), u"tamsel: 无法写入标准输出：%1。\n"_s.arg(reason));
        if (fileSizeLimit)
            QCOMPARE(QFileInfo(Path(u"out.txt"_s)).size(), 8);
        if (arguments.first() == u"--render")
            QCOMPARE(QImage(Path(u"tri.png"_s)).size(), QSize(700, 700));
    }

    // --help names the switches of libraries and --render.
    void helpNamesTheSwitches()
    {
        const ProgramRun run = Tamsel({u"--help"_s});
        QCOMPARE(run.exitCode, 0);
        for (const char* name : {"--list", "--entry", "--to-ifs", "--render"})
            QVERIFY2(run.out.contains(name), name);
    }

    // Every reason the command line gives is Chinese, QCommandLineParser's own ones too.
    void usageErrorsAreChinese_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("--entry without its value")
            << QStringList{u"--render"_s, u"lib.ifs"_s, u"o.png"_s, u"--entry"_s}
            << u"--entry 后面缺少值。"_s;
        QTest::newRow("--threads without its value")
            << QStringList{u"--info"_s, u"tri.txt"_s, u"--threads"_s}
            << u"--threads 后面缺少值。"_s;
        QTest::newRow("a switch given a value")
            << QStringList{u"--render"_s, u"tri.txt"_s, u"o.png"_s, u"--colour=yes"_s}
            << u"--colour 不带值。"_s;
        QTest::newRow("unknown option")
            << QStringList{u"--list"_s, u"lib.ifs"_s, u"--bogus"_s} << u"未知的选项 bogus。"_s;
    }
    void usageErrorsAreChinese()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const ProgramRun run = Tamsel(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tamsel: %1（tamsel --help 显示用法）\n"_s.arg(reason));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(Path(u"o.png"_s)));
    }

    // Without XDG_RUNTIME_DIR a print says its reason and nothing of Qt's runtime folder: the
    // same as with a runtime folder of its own.
    void printWithoutRuntimeFolderSaysOnlyItsReason()
    {
        const QStringList print{QStringLiteral(TAMSEL_BINARY), u"/pt"_s, u"tri.ifst"_s,
                                u"Tamsel-No-Such-Printer"_s};
        QTemporaryDir runtime; // 0700, the caller's own, as the folder must be
        const ProgramRun with = RunProgram(
            u"env"_s, print,
            ProgramOptions().In(m_pDir->path()).Set(u"XDG_RUNTIME_DIR"_s, runtime.path()));
        QCOMPARE(with.exitCode, 1);
        const QString reason = QString::fromUtf8(with.err);
        QVERIFY2(reason.startsWith(u"tamsel: "_s) && reason.count(u'\n') == 1, qPrintable(reason));
        const ProgramRun without =
            RunProgram(u"env"_s, QStringList{u"-u"_s, u"XDG_RUNTIME_DIR"_s} + print,
                       ProgramOptions().In(m_pDir->path()));
        QCOMPARE(without.exitCode, 1);
        QCOMPARE(QString::fromUtf8(without.err), reason);
    }

    // A settings file that is there but cannot be read stops --render with its reason; only a
    // missing one means the defaults.
    void unreadableSettingsStopTheRender_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: drawn with the defaults
        QTest::newRow("missing") << u"missing"_s << QString();
        QTest::newRow("folder") << u"folder"_s << u"这是一个文件夹。"_s;
        QTest::newRow("no read permission") << u"mode 000"_s << u"没有访问权限。"_s;
    }
    void unreadableSettingsStopTheRender()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString conf = Path(u"conf.ini"_s);
        if (kind == u"folder") {
            QVERIFY(QDir().mkdir(conf));
        } else if (kind == u"mode 000") {
            QVERIFY(WriteBytes(conf, "Kuan:100\r\nGao:100\r\n"));
            QVERIFY(QFile::setPermissions(conf, {}));
        }
        QVERIFY(OpenToEveryone());
        const ProgramRun run =
            Tamsel({u"--render"_s, u"tri.txt"_s, u"o.png"_s, u"--seed"_s, u"1"_s},
                   ProgramOptions().InChild(BecomeNobody));
        if (reason.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(QImage(Path(u"o.png"_s)).size(), QSize(700, 700));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tamsel: 无法打开文件 ./conf.ini：%1\n"_s.arg(reason));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(Path(u"o.png"_s)));
    }

    // The window starts as a document reads the settings: a file that is there and cannot be
    // read is told in a message box, and the defaults hold.
    void windowStartTellsWhySettingsCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("conf"); // "/" for a folder of that name
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("folder")
            << QByteArray("/")
            << u"无法打开文件 ./conf.ini：这是一个文件夹。本文档使用默认设置。"_s;
        QTest::newRow("canvas zoom 0") << QByteArray("FangSuo:0\r\n") << QString();
    }
    void windowStartTellsWhySettingsCannotBeRead()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QString, message);
        const CTemporaryWorkingDir workingDir;
        QVERIFY(workingDir.isValid());
        if (conf == "/")
            QVERIFY(QDir().mkdir(u"conf.ini"_s));
        else if (!conf.isEmpty())
            QVERIFY(WriteBytes(u"conf.ini"_s, conf));
        g_fCanvasZoom = 2.0f;
        CScriptedUiServices ui;
        std::unique_ptr<CTamselApp> app;
        StartApp(app);
        QCOMPARE(ui.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(app->GetMainWnd()->GetActiveDocument()->Settings(), CSettingsRecord());
        QCOMPARE(g_fCanvasZoom, conf.isEmpty() || conf == "/" ? 2.0f : 1.0f);
    }

    // A picture's name that is a FIFO, a device or a symlink to one is refused before anything
    // is drawn, and the node stays; a symlink to a file writes the file.
    void renderRefusesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("colour");
        QTest::newRow("FIFO") << u"FIFO"_s << false;
        QTest::newRow("symlink to a device") << u"symlink to a device"_s << false;
        QTest::newRow("symlink to a device, coloured") << u"symlink to a device"_s << true;
        QTest::newRow("symlink to a FIFO") << u"symlink to a FIFO"_s << false;
        QTest::newRow("symlink to a file") << u"symlink to a file"_s << false;
    }
    void renderRefusesWhatIsNotAFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, colour);
        const QString path = Path(u"out.png"_s);
        const QString target = Path(u"target"_s);
        const NodeMade made = MakeNode(kind, path, target);
        if (made == NodeMade::NeedsRoot)
            QSKIP("making a device node needs root");
        QCOMPARE(made, NodeMade::Made);
        const QString pathBefore = NodeAt(path);
        const QString targetBefore = NodeAt(target);
        QStringList arguments{u"--render"_s, u"tri.txt"_s, u"out.png"_s, u"--seed"_s, u"1"_s};
        if (colour)
            arguments << u"--colour"_s;
        const ProgramRun run = Tamsel(arguments);
        QCOMPARE(NodeAt(path), pathBefore);
        QCOMPARE(NodeAt(target), targetBefore);
        if (kind == u"symlink to a file") {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(QImage(target).size(), QSize(700, 700));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tamsel: 无法写入文件 out.png：这不是一个普通文件。\n"_s);
        QVERIFY(run.out.isEmpty());
        // Nothing was left beside the name or its target.
        QCOMPARE(QDir(m_pDir->path())
                     .entryList({u"*out*"_s, u"*target*"_s}, QDir::AllEntries | QDir::System)
                     .size(),
                 kind == u"FIFO" ? 1 : 2);
    }

    // A picture that carries a canvas zoom of 0 or below is drawn at the default zoom, as the
    // settings file's reader takes such a zoom.
    void pictureWithCanvasZoomOfZeroOrBelowIsDrawnAtTheDefault_data()
    {
        QTest::addColumn<QByteArray>("zoom");
        QTest::newRow("0") << QByteArray("0");
        QTest::newRow("-2") << QByteArray("-2");
    }
    void pictureWithCanvasZoomOfZeroOrBelowIsDrawnAtTheDefault()
    {
        QFETCH(QByteArray, zoom);
        const QByteArray ifs = "0.5,0,0,0.5,0,0\n0.5,0,0,0.5,0.5,0\n0.5,0,0,0.5,0.25,0.5";
        const QByteArray settings = "Kuan:200\r\nGao:200\r\nTuPianFangSuo:0.3\r\nFangSuo:";
        QVERIFY(WriteBytes(Path(u"bad.png"_s), Picture(ifs, settings + zoom + "\r\n")));
        QVERIFY(WriteBytes(Path(u"default.png"_s), Picture(ifs, settings + "1\r\n")));
        const ProgramRun bad =
            Tamsel({u"--render"_s, u"bad.png"_s, u"bad-again.png"_s, u"--seed"_s, u"5"_s});
        QCOMPARE(bad.exitCode, 0);
        QVERIFY2(QString::fromUtf8(bad.out).contains(u"画布缩放 1，图片缩放 0.3，"_s),
                 bad.out.constData());
        const ProgramRun reference =
            Tamsel({u"--render"_s, u"default.png"_s, u"default-again.png"_s, u"--seed"_s, u"5"_s});
        QCOMPARE(reference.exitCode, 0);
        const QImage drawn(Path(u"bad-again.png"_s));
        QCOMPARE(drawn.size(), QSize(300, 300));
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32),
                 QImage(Path(u"default-again.png"_s)).convertToFormat(QImage::Format_RGB32));
    }

    // --to-ifs takes a picture of the program as the document it was drawn from.
    void toIfsReadsAPictureAsADocument()
    {
        const ProgramRun drawn =
            Tamsel({u"--render"_s, u"tri.txt"_s, u"tri.png"_s, u"--seed"_s, u"1"_s});
        QCOMPARE(drawn.exitCode, 0);
        const ProgramRun run = Tamsel({u"--to-ifs"_s, u"tri.png"_s, u"Triangle"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QString entry = QString::fromUtf8(run.out);
        QVERIFY2(entry.startsWith(u"Triangle {\n"_s) && entry.contains(u", tri.png\n"_s),
                 qPrintable(entry));
        // The maps in the order of the IFS text file, as from the document of the same pages.
        const QStringList maps{u"0.5 0 0 0.5 0 0"_s, u"0.5 0 0 0.5 0.5 0"_s,
                               u"0.5 0 0 0.5 0.25 0.5"_s};
        QCOMPARE(EntryMaps(entry), maps);
        const ProgramRun document = Tamsel({u"--to-ifs"_s, u"tri.ifst"_s, u"Triangle"_s});
        QCOMPARE(document.exitCode, 0);
        QCOMPARE(EntryMaps(QString::fromUtf8(document.out)), maps);

        QVERIFY(WriteBytes(Path(u"plain.png"_s), Picture({}, {})));
        const ProgramRun plain = Tamsel({u"--to-ifs"_s, u"plain.png"_s, u"Triangle"_s});
        QCOMPARE(plain.exitCode, 1);
        QVERIFY2(QString::fromUtf8(plain.err).contains(u"中没有 IFS"_s), plain.err.constData());
        QVERIFY(plain.out.isEmpty());
    }

    // --to-ifs writes each page's share of the probabilities as the p column, from a document
    // or a picture; pages of the default alone have the same share each, as before.
    void toIfsWritesTheProbabilities_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("maps");
        const QStringList shares{u"0.5 0 0 0.5 0 0 0.25"_s, u"0.5 0 0 0.5 0.5 0 0.25"_s,
                                 u"0.5 0 0 0.5 0.25 0.5 0.5"_s};
        QTest::newRow("document") << u"p.ifst"_s
                                  << QByteArray("0.5,0,0,0.5,0.25,0.5,2\n0.5,0,0,0.5,0.5,0,1\n"
                                                "0.5,0,0,0.5,0,0,1\n")
                                  << shares;
        QTest::newRow("picture") << u"p.png"_s
                                 << Picture("0.5,0,0,0.5,0,0,1;\n0.5,0,0,0.5,0.5,0,1;\n"
                                            "0.5,0,0,0.5,0.25,0.5,2;",
                                            {})
                                 << shares;
        QTest::newRow("document of defaults")
            << u"p.ifst"_s
            << QByteArray("0.5,0,0,0.5,0.25,0.5\n0.5,0,0,0.5,0.5,0\n0.5,0,0,0.5,0,0\n")
            << QStringList{u"0.5 0 0 0.5 0 0 0.3333333333333333"_s,
                           u"0.5 0 0 0.5 0.5 0 0.3333333333333333"_s,
                           u"0.5 0 0 0.5 0.25 0.5 0.3333333333333333"_s};
    }
    void toIfsWritesTheProbabilities()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, maps);
        QVERIFY(WriteBytes(Path(file), bytes));
        const ProgramRun run = Tamsel({u"--to-ifs"_s, file, u"Triangle"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(EntryMaps(QString::fromUtf8(run.out), 7), maps);
    }

    // On a terminal the progress line has a thread of its own; under a process limit that
    // allows no thread the picture is drawn all the same, the same bytes, without the line.
    void progressLineGivesWayUnderAProcessLimit()
    {
        const ProgramRun reference = Tamsel({u"--render"_s, u"tri.txt"_s, u"reference.bmp"_s,
                                             u"--seed"_s, u"9"_s, u"--threads"_s, u"1"_s});
        QCOMPARE(reference.exitCode, 0);
        QVERIFY(OpenToEveryone());
        const QByteArray folder = QFile::encodeName(m_pDir->path());
        const QByteArray program =
            QFile::encodeName(ProgramForEveryone(QStringLiteral(TAMSEL_BINARY)));
        // This environment, but in a sanitizer's build no leak check at the end: it needs a
        // thread of its own, which the limit denies.
        QByteArrayList environment;
        for (char** entry = environ; *entry; ++entry)
            if (!QByteArrayView(*entry).startsWith("ASAN_OPTIONS="))
                environment << *entry;
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        environment << "ASAN_OPTIONS=" + (asan.isEmpty() ? asan : asan + ':') + "detect_leaks=0";
        std::vector<char*> variables;
        for (QByteArray& variable : environment)
            variables.push_back(variable.data());
        variables.push_back(nullptr);
        int terminal = -1;
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // The limit counts every process and thread of the user; root is not held to it.
            BecomeNobody();
            const rlimit one{1, 1};
            if (::chdir(folder.constData()) == 0 && ::setrlimit(RLIMIT_NPROC, &one) == 0)
                ::execle(program.constData(), "tamsel", "--render", "tri.txt", "limited.bmp",
                         "--seed", "9", "--threads", "1", static_cast<char*>(nullptr),
                         variables.data());
            ::_exit(127);
        }
        QByteArray shown;
        for (;;) {
            pollfd ready{terminal, POLLIN, 0};
            char buffer[4096];
            if (::poll(&ready, 1, 120000) <= 0)
                break;
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, n);
        }
        ::close(terminal);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, shown.constData());
        QVERIFY2(shown.startsWith("已写入 limited.bmp：700×700 像素"), shown.constData());
        QVERIFY2(!shown.contains("正在导出图片"), shown.constData());
        QCOMPARE(ReadBytes(Path(u"limited.bmp"_s)), ReadBytes(Path(u"reference.bmp"_s)));
    }
};

TAMSEL_TEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
