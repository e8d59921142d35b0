#include "CFileSizeLimit.h"
#include "CScriptedDocumentHost.h"
#include "CTemporaryWorkingDir.h"
#include "PixelColour.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "export/CImageExport.h"
#include "export/CPictureLimits.h"
#include "model/CCopyPage.h"
#include "model/CIfsPicture.h"
#include "model/CTamselDoc.h"
#include "model/FileChoice.h"
#include "render/CExportProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 228, 225);
constexpr COLORREF kPen = RGB(66, 250, 88);

// A library whose entry "Grid" holds 22 small copies on a grid, each with its probability, some
// 0: the document it becomes chooses its maps by them.
QByteArray GridLibrary()
{
    QByteArray text = "Grid {\n";
    for (int i = 0; i < 22; ++i)
        text += QByteArray::number(0.18) + " 0.01 0 0.18 " +
                QByteArray::number(-0.45 + 0.2 * (i % 5)) + ' ' +
                QByteArray::number(0.2 * (i / 5)) + ' ' + QByteArray::number(i % 4 * 0.1) + '\n';
    return text + "}\n";
}

// Where the pixels of one colour lie, and how many there are.
QRect BoundsOf(const QImage& image, COLORREF color, int* count)
{
    QRect bounds;
    *count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ColorAt(image, x, y) == color) {
                bounds |= QRect(x, y, 1, 1);
                ++*count;
            }
    return bounds;
}

// Runs an export's work on the calling thread.
void RunHere(const std::function<void()>& work, CExportProgress&)
{
    work();
}

// Runs an export's work on a thread and asks it to stop once part of it is done.
void CancelHalfWay(const std::function<void()>& work, CExportProgress& progress)
{
    std::jthread worker(work);
    while (progress.Fraction() == 0.0)
        std::this_thread::yield();
    progress.Cancel();
}

using Run = ProgramRun;

// Built with AddressSanitizer, as the program is then.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// In the program's process before it starts: at most `bytes` of address space.
void LimitAddressSpace(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_AS, &limit);
}

// In the program's process before it starts: the ordinary user 65534 at a limit of `processes`
// tasks, `others` of which other programs of the user hold. The program cannot see those; they
// end with it.
void LimitProcesses(rlim_t processes, int others)
{
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(126);
    const pid_t program = getpid();
    for (int i = 0; i < others; ++i)
        if (fork() == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() == program) {
                for (int fd = 0; fd < 1024; ++fd)
                    close(fd);
                pause();
            }
            _exit(0);
        }
    const rlimit limit{processes, processes};
    setrlimit(RLIMIT_NPROC, &limit);
}

} // namespace

class TestImageExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<CTemporaryWorkingDir> m_pDir;

    QString Path(const QString& name) const { return m_pDir->filePath(name); }

    // The program itself, from the temporary folder, with no display of any kind; `inChild` runs
    // in the new process just before the program starts.
    Run RunTamsel(const QStringList& arguments,
                  const std::function<void()>& inChild = nullptr) const
    {
        return RunProgram(QStringLiteral(TAMSEL_BINARY), arguments, inChild);
    }
    Run RunProgram(const QString& program, const QStringList& arguments,
                   const std::function<void()>& inChild) const
    {
        return ::RunProgram(program, arguments,
                            ProgramOptions().In(m_pDir->path()).InChild(inChild));
    }

    // A document in the temporary folder holding the three pages, imported as the command does.
    static void Import(CTamselDoc& doc, const QString& path)
    {
        QString error;
        QVERIFY2(doc.ImportIfs(path, error), qPrintable(error));
    }

    // The formats the export streams from its hit mask.
    static void AddStreamedFormats()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << u"pic.png"_s;
        QTest::newRow("bmp") << u"pic.bmp"_s;
    }

private slots:

    void init()
    {
        m_pDir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_pDir->isValid());
        QVERIFY(WriteBytes(Path(u"in.txt"_s), kSierpinskiIfs));
        g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
        Random::Seed(3);
    }

    void cleanup() { m_pDir.reset(); }

    void defaultPictureWithTheEffect()
    {
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        CDrawSurface picture;
        QString error;
        QVERIFY(CImageExport::Render(doc, true, picture, error));
        const QImage image = picture.Image();
        QCOMPARE(image.size(), QSize(700, 700));
        for (const QPoint corner : {QPoint(0, 0), QPoint(699, 0), QPoint(0, 699), QPoint(699, 699)})
            QCOMPARE(ColorAt(image, corner.x(), corner.y()), kBlack);
        QCOMPARE(ColorAt(image, 10, 10), kPaper);
        int points = 0;
        // The triangle over x in [0, 1], y in [0, 1], the origin at (350, 650).
        const QRect bounds = BoundsOf(image, kPen, &points);
        QVERIFY2(points > 15000, qPrintable(QString::number(points)));
        QVERIFY(QRect(350, 50, 350, 601).contains(bounds));
        QVERIFY(bounds.width() > 340 && bounds.height() > 590);
        QCOMPARE(g_fPointDensity, 1.0f);
    }

    void pictureWithoutTheEffectHasNoPoints()
    {
        QVERIFY(WriteBytes(u"conf.ini"_s, "DiSe:0,0,255\nZuo:20\nKuan:100\nGao:80\nMiDu:0.5\n"));
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        CDrawSurface picture;
        QString error;
        QVERIFY(CImageExport::Render(doc, false, picture, error));
        const QImage image = picture.Image();
        QCOMPARE(image.size(), QSize(170, 180));
        int points = 0;
        BoundsOf(image, kPen, &points);
        QCOMPARE(points, 0);
        int background = 0;
        // The inner area and the two-pixel outline around it in the background colour.
        QCOMPARE(BoundsOf(image, RGB(0, 0, 255), &background), QRect(19, 49, 102, 82));
        QCOMPARE(background, 102 * 82);
        QCOMPARE(g_fPointDensity, 0.5f); // raised only when points are drawn
    }

    void refusedPictures_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("effect");
        QTest::addColumn<QString>("reason");
        QTest::newRow("width 2,000,000,000")
            << QByteArray("Kuan:2000000000") << true
            << u"图片宽 2000000100 像素，每行要 8000000400 字节，超过了绘图表面每行最多 "
               "2147483647 字节的上限（宽度最多 536870911 像素）。"_s;
        QTest::newRow("sum beyond int")
            << QByteArray("Kuan:2147483647\nZuo:2147483647") << false
            << u"图片尺寸 4294967344×700 像素超过了每边最多 2147483647 像素的上限。"_s;
        QTest::newRow("huge height")
            << QByteArray("Gao:2147483647") << false
            << u"图片尺寸 700×2147483747 像素超过了每边最多 2147483647 像素的上限。"_s;
        QTest::newRow("negative width")
            << QByteArray("Kuan:-200") << true << u"图片尺寸 -100×700 无效"_s;
        QTest::newRow("zero height")
            << QByteArray("Gao:0\nShang:0\nXia:0") << true << u"图片尺寸 700×0 无效"_s;
        QTest::newRow("absurd density") << QByteArray("MiDu:1e30") << true << u"点太多"_s;
        QTest::newRow("largest float density") << QByteArray("MiDu:3e38") << true << u"点太多"_s;
    }
    void refusedPictures()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, effect);
        QFETCH(QString, reason);
        QVERIFY(WriteBytes(u"conf.ini"_s, settings));
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        const float density = g_fPointDensity;
        CDrawSurface picture;
        QString error;
        QVERIFY(!CImageExport::Render(doc, effect, picture, error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(picture.IsNull());
        QCOMPARE(g_fPointDensity, density);
    }

    // Kuan, Gao and the margins of the picture, its format, and the limit it passes; nothing is
    // drawn, so even pictures of many gigabytes are refused at once.
    void formatLimits_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QByteArray noMargins = "Zuo:0\nYou:0\nShang:0\nXia:0\n";
        QTest::newRow("BMP of 140000×140000")
            << noMargins + "Kuan:140000\nGao:140000" << u"o.bmp"_s
            << u"无法导出图片：140000×140000 像素的 BMP 文件要 9800000070 字节，超过了 BMP 格式 "
               "4294967295 字节（4 GiB）的上限。请减小图片尺寸，或改用 .png 格式。"_s;
        QTest::newRow("PNG side")
            << noMargins + "Kuan:1\nGao:1000001" << u"o.png"_s
            << u"无法导出图片：PNG 图片每边最多 1000000 像素，这张图片是 1×1000001 像素。"_s;
        QTest::newRow("PNG of 536870911 pixels in a row")
            << noMargins + "Kuan:536870911\nGao:1" << u"o.png"_s
            << u"PNG 图片每边最多 1000000 像素，这张图片是 536870911×1 像素"_s;
        QTest::newRow("row of the drawing surface")
            << QByteArray("Kuan:536870911\nGao:1") << u"o.png"_s
            << u"每行要 2147484044 字节，超过了绘图表面每行最多 2147483647 字节的上限"_s;
        QTest::newRow("side")
            << QByteArray("Kuan:2147483647\nGao:1") << u"o.bmp"_s
            << u"图片尺寸 2147483747×101 像素超过了每边最多 2147483647 像素的上限"_s;
        QTest::newRow("JPEG side")
            << noMargins + "Kuan:65501\nGao:1" << u"o.jpg"_s << u"JPEG 图片每边最多 65500 像素"_s;
    }
    void formatLimits()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QVERIFY(WriteBytes(u"conf.ini"_s, settings));
        QVERIFY(WriteBytes(Path(name), "old"));
        const Run run = RunTamsel({u"--render"_s, u"in.txt"_s, name});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(reason), run.err.constData());
        QCOMPARE(ReadBytes(Path(name)), QByteArray("old"));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files).size(), 3);
    }

    // The limits hold to the byte: the largest file passes, one row more does not.
    void limitsAreExact_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("passes");
        // 8 pixels make a 4-byte row: 70 + 4 × 1073741806 = 4294967294 bytes.
        QTest::newRow("largest BMP") << QByteArray("bmp") << 8 << 1073741806 << true;
        QTest::newRow("one row more") << QByteArray("bmp") << 8 << 1073741807 << false;
        QTest::newRow("widest BMP") << QByteArray("bmp") << 536870911 << 1 << true;
        QTest::newRow("largest PNG") << QByteArray("png") << 1000000 << 1000000 << true;
        QTest::newRow("PNG one wider") << QByteArray("png") << 1000001 << 1 << false;
        QTest::newRow("widest surface") << QByteArray("tif") << 536870911 << 1 << true;
        QTest::newRow("surface one wider") << QByteArray("tif") << 536870912 << 1 << false;
        QTest::newRow("zero is drawing's to refuse") << QByteArray("bmp") << 0 << 1 << true;
    }
    void limitsAreExact()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, passes);
        CSettingsRecord settings;
        settings.m_nMarginLeft = settings.m_nMarginTop = 0;
        settings.m_nMarginRight = settings.m_nMarginBottom = 0;
        settings.m_nExportWidth = width;
        settings.m_nExportHeight = height;
        QString error;
        QCOMPARE(CPictureLimits::Check(settings, format, error), passes);
        QCOMPARE(error.isEmpty(), passes);
    }

    // The limits are those of the writers themselves: a picture at the limit is written, one
    // pixel more is refused by the writer.
    void sideLimitsAreTheWriters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::newRow("png") << u"wide.png"_s << int(CPictureLimits::kMaxPngSide);
        QTest::newRow("jpg") << u"wide.jpg"_s << int(CPictureLimits::kMaxJpegSide);
    }
    void sideLimitsAreTheWriters()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        CDrawSurface picture;
        QString error;
        QVERIFY(picture.Create(limit, 1));
        QVERIFY2(CImageExport::Save(picture, Path(name), error), qPrintable(error));
        QCOMPARE(QImageReader(Path(name)).size(), QSize(limit, 1));
        QVERIFY(picture.Create(limit + 1, 1));
        QVERIFY(!CImageExport::Save(picture, Path(name), error));
    }

    void nonFiniteSettingsDrawAsTheDefaults()
    {
        QVERIFY(WriteBytes(u"conf.ini"_s, "MiDu:nan\nTuPianFangSuo:inf\nFangSuo:nan\n"));
        const Run run = RunTamsel({u"--render"_s, u"in.txt"_s, u"out.png"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(QString::fromUtf8(run.out).contains(u"画布缩放 1，图片缩放 1，点密度 1。"_s));
        int points = 0;
        BoundsOf(QImage(Path(u"out.png"_s)), kPen, &points);
        QVERIFY2(points > 15000, qPrintable(QString::number(points)));
    }

    void renderCommandOnAFullDiskKeepsTheOldFile()
    {
        QVERIFY(WriteBytes(Path(u"o.png"_s), "old"));
        Run run;
        {
            // The limit and the ignored signal are inherited by the program.
            CFileSizeLimit full(100);
            QVERIFY(full.isValid());
            run = RunTamsel({u"--render"_s, u"in.txt"_s, u"o.png"_s});
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tamsel: 无法写入文件 o.png：文件超过了系统允许的大小。\n"_s);
        QCOMPARE(ReadBytes(Path(u"o.png"_s)), QByteArray("old"));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files),
                 (QStringList{u"in.txt"_s, u"o.png"_s}));
    }

    // The same limit with the signal it raises left as it comes, as a shell leaves it: the write
    // fails and is reported, the program is not killed.
    void renderCommandUnderAFileSizeLimitReportsTheWrite_data() { AddStreamedFormats(); }
    void renderCommandUnderAFileSizeLimitReportsTheWrite()
    {
        QFETCH(QString, name);
        const Run run = RunTamsel({u"--render"_s, u"in.txt"_s, name}, [] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1000;
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tamsel: 无法写入文件 %1：文件超过了系统允许的大小。\n"_s.arg(name));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{u"in.txt"_s});
    }

    // An inner area of no size, or below, has no points to draw: the picture is its paper with
    // the black outline, as large as the margins make it.
    void innerAreaOfNoSizeIsWrittenWithoutPoints_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Kuan:0") << QByteArray("Kuan:0") << u"o.png"_s << QSize(100, 700);
        QTest::newRow("Gao:0") << QByteArray("Gao:0") << u"o.bmp"_s << QSize(700, 100);
        QTest::newRow("Kuan:-5") << QByteArray("Kuan:-5") << u"o.bmp"_s << QSize(95, 700);
        QTest::newRow("Gao:-1, Xia:100")
            << QByteArray("Gao:-1\nXia:100") << u"o.png"_s << QSize(700, 149);
        QTest::newRow("Kuan:0 as a PPM") << QByteArray("Kuan:0") << u"o.ppm"_s << QSize(100, 700);
    }
    void innerAreaOfNoSizeIsWrittenWithoutPoints()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QVERIFY(WriteBytes(u"conf.ini"_s, settings + "\nDiSe:0,0,255\n"));
        const Run run = RunTamsel({u"--render"_s, u"in.txt"_s, name, u"--threads"_s, u"4"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.err.isEmpty());
        QVERIFY(QString::fromUtf8(run.out).contains(
            u"%1×%2 像素，3 页"_s.arg(size.width()).arg(size.height())));
        const QImage image(Path(name));
        QCOMPARE(image.size(), size);
        int points = 0;
        BoundsOf(image, kPen, &points);
        QCOMPARE(points, 0);
        for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)})
            QCOMPARE(ColorAt(image, corner.x(), corner.y()), kBlack);
        QCOMPARE(ColorAt(image, 10, 10), kPaper);
    }

    // The names in the temporary folder, byte for byte, sorted.
    QList<QByteArray> RawNames() const
    {
        QList<QByteArray> names;
        if (DIR* dir = opendir(QFile::encodeName(m_pDir->path()).constData())) {
            while (const dirent* entry = readdir(dir))
                if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, ".."))
                    names << QByteArray(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Names whose bytes are not UTF-8 cannot be carried through the program unchanged: they are
    // refused with one line naming them, and nothing is written. UTF-8 names go through.
    void fileNamesOfAnyBytes_data()
    {
        QTest::addColumn<QString>("command"); // the program's arguments, $A and $B the names
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("exitCode");
        const QString render = u"--render $A $B"_s;
        QTest::newRow("input not UTF-8")
            << render << QByteArray("in\xff.txt") << QByteArray("o.png") << 1;
        QTest::newRow("output not UTF-8")
            << render << QByteArray("in.txt") << QByteArray("o\xfe.png") << 1;
        QTest::newRow("UTF-8 names")
            << render << QByteArray("输入.txt") << QByteArray("图片.png") << 0;
        QTest::newRow("document to print not UTF-8")
            << u"/p $A"_s << QByteArray("d\xff.ifst") << QByteArray() << 2;
    }
    void fileNamesOfAnyBytes()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, exitCode);
        const QByteArray folder = QFile::encodeName(m_pDir->path()) + '/';
        for (const QByteArray& name : {QByteArray("in\xff.txt"), QByteArray("输入.txt")}) {
            const int fd = ::open((folder + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, kSierpinskiIfs.constData(), kSierpinskiIfs.size()),
                     ssize_t(kSierpinskiIfs.size()));
            ::close(fd);
        }
        QVERIFY(QFile::copy(Path(u"in.txt"_s), Path(u"d.ifst"_s)));
        QVERIFY(::rename((folder + "d.ifst").constData(), (folder + "d\xff.ifst").constData()) ==
                0);
        const QList<QByteArray> before = RawNames();
        // The shell's printf gives the program the names byte for byte, past the encoding
        // QProcess gives its arguments.
        const auto bytesOf = [](const QByteArray& name) {
            QString octal;
            for (const char c : name)
                octal += u"\\%1"_s.arg(uint(static_cast<unsigned char>(c)), 3, 8, QChar(u'0'));
            return u"\"$(printf '%1')\""_s.arg(octal);
        };
        command.replace(u"$A"_s, bytesOf(a)).replace(u"$B"_s, bytesOf(b));
        const Run run = RunProgram(
            u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" "_s + command, QStringLiteral(TAMSEL_BINARY)},
            nullptr);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 0) {
            QVERIFY(run.err.isEmpty());
            QList<QByteArray> written = before + QList<QByteArray>{b};
            std::sort(written.begin(), written.end());
            QCOMPARE(RawNames(), written);
            QCOMPARE(QImage(Path(QString::fromUtf8(b))).size(), QSize(700, 700));
            return;
        }
        // One line of the program's own; Qt may add warnings about the environment.
        const QStringList lines = QString::fromUtf8(run.err).split(u'\n').filter(u"tamsel: "_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"tamsel: 无法使用文件名“"_s), qPrintable(lines.first()));
        QVERIFY(lines.first().contains(QString::fromUtf8(a.isValidUtf8() ? b : a)));
        QCOMPARE(RawNames(), before);
    }

    void renderCommandRefusesUnreadableSettings()
    {
        QVERIFY(QFile::link(u"/dev/zero"_s, u"conf.ini"_s));
        const Run run = RunTamsel({u"--render"_s, u"in.txt"_s, u"o.png"_s});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 u"tamsel: 无法打开文件 ./conf.ini：这不是一个普通文件。\n"_s);
        QVERIFY(!QFile::exists(Path(u"o.png"_s)));
    }

    void absurdDensityWithoutTheEffectDrawsNoPoints()
    {
        QVERIFY(WriteBytes(u"conf.ini"_s, "MiDu:1e30"));
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        CDrawSurface picture;
        QString error;
        QVERIFY(CImageExport::Render(doc, false, picture, error));
        // Paper with its black outline and the background-coloured inner area, not one point in
        // the pen colour.
        QCOMPARE(picture.Width(), 700);
        QCOMPARE(picture.Height(), 700);
        const CSettingsRecord& settings = doc.Settings();
        QVERIFY(settings.m_clrPen != settings.m_clrPaper &&
                settings.m_clrPen != settings.m_clrBackground);
        int others = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const COLORREF c = picture.GetPixel(x, y);
                others +=
                    c != settings.m_clrPaper && c != settings.m_clrBackground && c != RGB(0, 0, 0);
            }
        QCOMPARE(others, 0);
    }

    void densityRaisedByTheExportIsWritten()
    {
        QVERIFY(WriteBytes(u"conf.ini"_s, "MiDu:0.25"));
        CTamselDoc doc;
        QCOMPARE(g_fPointDensity, 0.25f);
        Import(doc, Path(u"in.txt"_s));
        CDrawSurface picture;
        QString error;
        QVERIFY(CImageExport::Render(doc, true, picture, error));
        QCOMPARE(g_fPointDensity, 1.0f);
        QVERIFY(doc.WriteSettings());
        QVERIFY(ReadBytes(u"conf.ini"_s).contains("\r\nMiDu:1\r\n"));
    }

    void savedFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("bmp") << u"pic.bmp"_s << QByteArray("BM");
        QTest::newRow("png") << u"pic.png"_s << QByteArray("\x89PNG");
        QTest::newRow("upper-case extension") << u"pic.PNG"_s << QByteArray("\x89PNG");
    }
    void savedFormats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        CDrawSurface picture;
        QVERIFY(picture.Create(5, 4));
        picture.SetPixel(1, 2, RGB(10, 20, 30));
        QVERIFY(WriteBytes(Path(name), "old")); // replaced without a question
        QString error;
        QVERIFY2(CImageExport::Save(picture, Path(name), error), qPrintable(error));
        QVERIFY(ReadBytes(Path(name)).startsWith(magic));
        const QImage saved(Path(name));
        QCOMPARE(saved.size(), QSize(5, 4));
        QCOMPARE(ColorAt(saved, 1, 2), RGB(10, 20, 30));
        QCOMPARE(ColorAt(saved, 0, 0), RGB(255, 255, 255));
    }

    void unsavablePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown extension") << u"pic.xyz"_s << u"不支持这种图片格式"_s;
        QTest::newRow("no extension") << u"pic"_s << u"不支持这种图片格式"_s;
        QTest::newRow("missing folder") << u"no/such/pic.bmp"_s << u"无法写入文件"_s;
        QTest::newRow("a folder") << u"folder.png"_s << u"无法写入文件"_s;
    }
    void unsavablePictures()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkdir(u"folder.png"_s));
        CDrawSurface picture;
        QVERIFY(picture.Create(5, 4));
        QString error;
        QVERIFY(!CImageExport::Save(picture, Path(name), error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(error.contains(QDir::toNativeSeparators(Path(name))));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files), QStringList{u"in.txt"_s});
    }

    // ---- tamsel --render ----

    void renderCommandWritesThePictureOfTheExport()
    {
        const Run run = RunTamsel({u"--render"_s, u"in.txt"_s, u"out.png"_s, u"--seed"_s, u"7"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(run.err.isEmpty());
        QCOMPARE(run.out.count('\n'), 1);
        QVERIFY(run.out.startsWith("已写入 out.png：700×700 像素，3 页"));

        // The same pixels as the export of a document that imported the file, same seed.
        Random::Seed(7);
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        CDrawSurface picture;
        QString error;
        QVERIFY(CImageExport::Render(doc, true, picture, error));
        const QImage saved(Path(u"out.png"_s));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), picture.Image());

        const Run again = RunTamsel({u"--render"_s, u"in.txt"_s, u"again.png"_s, u"--seed=7"_s});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(ReadBytes(Path(u"again.png"_s)), ReadBytes(Path(u"out.png"_s)));
    }

    void renderCommandReadsTheSettingsFile()
    {
        const QByteArray settings =
            "Kuan:200\r\nHuaBi:255,0,0\r\nZuo:0\r\nTuPianFangSuo:0.5\r\nFangSuo:2\r\n";
        QVERIFY(WriteBytes(u"conf.ini"_s, settings));
        const Run run = RunTamsel({u"--render"_s, u"in.txt"_s, u"out.bmp"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // The import fits the canvas zoom to the numbers read, as "导入IFS" does.
        QVERIFY(QString::fromUtf8(run.out).contains(u"画布缩放 1，图片缩放 0.5，点密度 1"_s));
        const QImage image(Path(u"out.bmp"_s));
        QCOMPARE(image.size(), QSize(250, 700));
        int points = 0;
        // Image zoom 0.5 halves the triangle: the origin at (100, 650), its apex at (250, 350).
        const QRect bounds = BoundsOf(image, RGB(255, 0, 0), &points);
        QVERIFY(points > 1000);
        QVERIFY(QRect(100, 350, 150, 301).contains(bounds));
        QVERIFY(bounds.height() > 250);
        BoundsOf(image, kPen, &points);
        QCOMPARE(points, 0);
        // The command never writes the settings.
        QCOMPARE(ReadBytes(u"conf.ini"_s), settings);
    }

    void renderCommandErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device as input")
            << QStringList{u"--render"_s, u"/dev/zero"_s, u"o.png"_s} << QByteArray()
            << u"无法打开文件 /dev/zero：这不是一个普通文件。"_s;
        QTest::newRow("missing input")
            << QStringList{u"--render"_s, u"gone.txt"_s, u"o.png"_s} << QByteArray()
            << u"无法打开文件 gone.txt：文件或文件夹不存在。"_s;
        QTest::newRow("unknown format") << QStringList{u"--render"_s, u"in.txt"_s, u"o.xyz"_s}
                                        << QByteArray() << u"不支持这种图片格式"_s;
        QTest::newRow("unwritable output")
            << QStringList{u"--render"_s, u"in.txt"_s, u"no/such/o.png"_s} << QByteArray()
            << u"无法写入文件 no/such/o.png：文件或文件夹不存在。"_s;
        QTest::newRow("too large")
            << QStringList{u"--render"_s, u"in.txt"_s, u"o.png"_s} << QByteArray("Kuan:2000000000")
            << u"每行最多 2147483647 字节"_s;
        QTest::newRow("one file") << QStringList{u"--render"_s, u"in.txt"_s} << QByteArray()
                                  << u"两个参数"_s;
        QTest::newRow("bad seed") << QStringList{u"--render"_s, u"in.txt"_s, u"o.png"_s,
                                                 u"--seed"_s, u"-1"_s}
                                  << QByteArray() << u"--seed"_s;
        QTest::newRow("unknown option")
            << QStringList{u"--render"_s, u"in.txt"_s, u"o.png"_s, u"--fast"_s} << QByteArray()
            << u"未知的选项 fast"_s;
        const QStringList colour{u"--render"_s, u"in.txt"_s, u"o.png"_s, u"--colour"_s};
        QTest::newRow("colour option without --colour")
            << QStringList{u"--render"_s, u"in.txt"_s, u"o.png"_s, u"--palette"_s, u"fire"_s}
            << QByteArray() << u"--palette 只能与 --colour 一起用"_s;
        QTest::newRow("gamma no number")
            << colour + QStringList{u"--gamma"_s, u"x"_s} << QByteArray() << u"--gamma"_s;
        QTest::newRow("gamma out of range")
            << colour + QStringList{u"--gamma=20"_s} << QByteArray() << u"伽马值"_s;
        QTest::newRow("supersample 5")
            << colour + QStringList{u"--supersample"_s, u"5"_s} << QByteArray() << u"超采样"_s;
        QTest::newRow("unknown weights")
            << colour + QStringList{u"--weights"_s, u"heavy"_s} << QByteArray() << u"--weights"_s;
        QTest::newRow("unknown palette")
            << colour + QStringList{u"--palette"_s, u"rainbow"_s} << QByteArray() << u"调色板"_s;
        QTest::newRow("depth 12") << colour + QStringList{u"--depth"_s, u"12"_s} << QByteArray()
                                  << u"--depth 需要 8 或 16"_s;
        QTest::newRow("depth without --colour")
            << QStringList{u"--render"_s, u"in.txt"_s, u"o.png"_s, u"--depth=16"_s} << QByteArray()
            << u"--depth 只能与 --colour 一起用"_s;
        QTest::newRow("transparent without --colour")
            << QStringList{u"--render"_s, u"in.txt"_s, u"o.png"_s, u"--transparent"_s}
            << QByteArray() << u"--transparent 只能与 --colour 一起用"_s;
        QTest::newRow("colour as BMP")
            << QStringList{u"--render"_s, u"in.txt"_s, u"o.bmp"_s, u"--colour"_s} << QByteArray()
            << u"PNG"_s;
        QTest::newRow("colour picture too large")
            << colour << QByteArray("Kuan:900000\nGao:900000") << u"内存"_s;
    }
    void renderCommandErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, settings);
        QFETCH(QString, reason);
        if (!settings.isEmpty())
            QVERIFY(WriteBytes(u"conf.ini"_s, settings));
        QVERIFY(WriteBytes(Path(u"o.png"_s), "old"));
        const Run run = RunTamsel(arguments);
        QVERIFY(run.exitCode > 0);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(QString::fromUtf8(run.err).contains(reason), run.err.constData());
        QCOMPARE(ReadBytes(Path(u"o.png"_s)), QByteArray("old"));
        const QStringList left = QDir(m_pDir->path()).entryList(QDir::Files);
        QVERIFY2(left.size() == (settings.isEmpty() ? 2 : 3), qPrintable(left.join(u' ')));
    }

    // ---- streamed pictures ----

    // The PNG and BMP the export streams from its hit mask show the pixels of the picture the
    // export renderer draws, and leave the generator where it does.
    void streamedPicturesShowThePictureOfTheRenderer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("effect");
        QTest::newRow("png defaults") << u"pic.png"_s << QByteArray() << true;
        QTest::newRow("bmp defaults") << u"pic.bmp"_s << QByteArray() << true;
        const QByteArray odd = "DiSe:0,0,255\nHuaBi:255,0,0\nZuo:3\nShang:0\nYou:0\nXia:1\n"
                               "Kuan:101\nGao:77\nTuPianFangSuo:0.2\nMiDu:3\n";
        QTest::newRow("png odd sizes") << u"pic.png"_s << odd << true;
        QTest::newRow("bmp odd sizes") << u"pic.bmp"_s << odd << true;
        QTest::newRow("bmp without the effect") << u"pic.bmp"_s << odd << false;
        // 103 pixels a row: the last byte of a row of two-bit indices holds three of them.
        const QByteArray ragged = "Zuo:2\nShang:0\nYou:0\nXia:1\nKuan:101\nGao:77\n"
                                  "TuPianFangSuo:0.2\nMiDu:3\n";
        QTest::newRow("png ragged rows") << u"pic.png"_s << ragged << true;
        const QByteArray outside = "Zuo:-30\nShang:-20\nKuan:300\nGao:200\n";
        QTest::newRow("png negative margins") << u"pic.png"_s << outside << true;
    }
    void streamedPicturesShowThePictureOfTheRenderer()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, settings);
        QFETCH(bool, effect);
        QVERIFY(WriteBytes(u"conf.ini"_s, settings));
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        QVERIFY(WriteBytes(Path(name), "old"));
        Random::Seed(21);
        QString error;
        QSize size;
        QVERIFY2(CImageExport::Export(doc, effect, Path(name), 2, RunHere, error, &size),
                 qPrintable(error));
        const Random::State state = Random::g_nState;

        Random::Seed(21);
        CDrawSurface picture;
        QVERIFY(CImageExport::Render(doc, effect, picture, error));
        QCOMPARE(Random::g_nState, state);
        QCOMPARE(size, picture.Image().size());
        const QImage saved(Path(name));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), picture.Image());
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files).size(), 3); // in, conf.ini, picture
    }

    // The pictures of the Sierpinski triangle, and of a library entry whose maps are chosen by
    // their probabilities (coloured by them too, the default then).
    void sameBytesOnAnyNumberOfThreads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("input");
        const QStringList grid = {u"grid.ifs"_s, u"--entry"_s, u"Grid"_s};
        QTest::newRow("png") << u"pic.png"_s << QStringList{u"in.txt"_s};
        QTest::newRow("bmp") << u"pic.bmp"_s << QStringList{u"in.txt"_s};
        QTest::newRow("png by probability") << u"pic.png"_s << grid;
        QTest::newRow("bmp by probability") << u"pic.bmp"_s << grid;
        QTest::newRow("coloured png by probability")
            << u"pic.png"_s << grid + QStringList{u"--colour"_s};
    }
    void sameBytesOnAnyNumberOfThreads()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, input);
        QVERIFY(WriteBytes(Path(u"grid.ifs"_s), GridLibrary()));
        // 6.25 million points: six chunks of the point sequence; a PNG of six pieces of rows.
        QVERIFY(WriteBytes(u"conf.ini"_s, "Kuan:2500\nGao:2500\nTuPianFangSuo:4\n"));
        const auto render = [&](const QString& file, const QStringList& threads) {
            return RunTamsel(QStringList{u"--render"_s, input[0], file, u"--seed=5"_s} +
                             input.mid(1) + threads);
        };
        const Run serial = render(u"serial-"_s + name, {u"--threads=1"_s});
        QVERIFY2(serial.exitCode == 0, serial.err.constData());
        QVERIFY(serial.err.isEmpty()); // no progress line into a pipe
        const QByteArray bytes = ReadBytes(Path(u"serial-"_s + name));
        QVERIFY(bytes.size() > 100);
        for (const QStringList& threads : {QStringList(), QStringList{u"--threads"_s, u"2"_s},
                                           QStringList{u"--threads"_s, u"5"_s}}) {
            const Run run = render(name, threads);
            QVERIFY2(run.exitCode == 0, run.err.constData());
            QVERIFY(ReadBytes(Path(name)) == bytes);
        }
    }

    // A coloured picture weighs the maps by the pages' probabilities when the document chooses
    // by them, else by their areas, unless --weights says otherwise; the picture records which.
    void colourWeightsFollowTheDocument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("weights");
        const QStringList grid = {u"grid.ifs"_s, u"c.png"_s, u"--entry"_s, u"Grid"_s};
        QTest::newRow("by probability") << grid << u"pages"_s;
        QTest::newRow("by probability, --weights area")
            << grid + QStringList{u"--weights=area"_s} << u"area"_s;
        QTest::newRow("same chances") << QStringList{u"in.txt"_s, u"c.png"_s} << u"area"_s;
        QTest::newRow("same chances, --weights pages")
            << QStringList{u"in.txt"_s, u"c.png"_s, u"--weights"_s, u"pages"_s} << u"pages"_s;
    }
    void colourWeightsFollowTheDocument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, weights);
        QVERIFY(WriteBytes(Path(u"grid.ifs"_s), GridLibrary()));
        QVERIFY(WriteBytes(u"conf.ini"_s, "Kuan:200\nGao:200\n"));
        const Run run = RunTamsel(QStringList{u"--render"_s, u"--colour"_s} + arguments);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QString text =
            QImage(Path(u"c.png"_s)).text(QString::fromLatin1(CIfsPicture::kColourKey));
        QVERIFY2(text.contains(u"Weights: "_s + weights + u'\n'), qPrintable(text));
    }

    // Under a limit of the address space or of the user's processes not every thread asked for
    // can be started: the picture is drawn on those that can, the same bytes as on one thread.
    void renderCommandUnderSystemLimits_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<long long>("addressSpace"); // bytes, 0 for none
        QTest::addColumn<int>("processes");          // and 2 of them taken; 0 for no limit
        // 64 million points in 61 chunks: every one of the 15 threads has chunks to draw.
        const QByteArray large = "Kuan:8000\nGao:8000\n";
        const QByteArray medium = "Kuan:2000\nGao:2000\n";
        QTest::newRow("plain, 300 MB") << large << false << 300'000'000LL << 0;
        QTest::newRow("colour, 300 MB") << medium << true << 300'000'000LL << 0;
        QTest::newRow("colour 8000, 1 GB") << large << true << 1'000'000'000LL << 0;
        QTest::newRow("plain, 4 processes") << large << false << 0LL << 4;
        QTest::newRow("colour, 4 processes") << medium << true << 0LL << 4;
    }
    void renderCommandUnderSystemLimits()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, colour);
        QFETCH(long long, addressSpace);
        QFETCH(int, processes);
        if (kAddressSanitizer && addressSpace > 0)
            QSKIP("AddressSanitizer's shadow memory does not fit into a limit of address space");
        if (processes > 0 && getuid() != 0)
            QSKIP("only root can run the program as another user");
        QVERIFY(WriteBytes(u"conf.ini"_s, settings));
        const QStringList colourOption = colour ? QStringList{u"--colour"_s} : QStringList();
        const Run serial = RunTamsel(QStringList{u"--render"_s, u"in.txt"_s, u"serial.png"_s,
                                                 u"--seed=9"_s, u"--threads=1"_s} +
                                     colourOption);
        QVERIFY2(serial.exitCode == 0, serial.err.constData());
        // The user of the limited program writes into the folder.
        QVERIFY(QFile::setPermissions(m_pDir->path(), QFileDevice::Permissions(0x7777)));
        // LeakSanitizer looks for leaks from a task of its own, which the limit may refuse.
        const QString sanitizerOptions = kAddressSanitizer ? u"detect_leaks=0"_s : QString();
        const ProgramOptions limited = ProgramOptions()
                                           .In(m_pDir->path())
                                           .Set(u"ASAN_OPTIONS"_s, sanitizerOptions)
                                           .InChild([addressSpace, processes] {
                                               if (addressSpace > 0)
                                                   LimitAddressSpace(rlim_t(addressSpace));
                                               if (processes > 0)
                                                   LimitProcesses(rlim_t(processes), 2);
                                           });
        const QStringList arguments = {u"--render"_s, u"in.txt"_s, u"limited.png"_s, u"--seed=9"_s,
                                       u"--threads=15"_s};
        const Run run = ::RunProgram(ProgramForEveryone(QStringLiteral(TAMSEL_BINARY)),
                                     arguments + colourOption, limited);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVERIFY(run.out.startsWith("已写入 limited.png："));
        const QByteArray bytes = ReadBytes(Path(u"serial.png"_s));
        QVERIFY(bytes.size() > 1000);
        QVERIFY(ReadBytes(Path(u"limited.png"_s)) == bytes);
    }

    void badThreadCounts_data()
    {
        QTest::addColumn<QString>("threads");
        QTest::newRow("zero") << u"0"_s;
        QTest::newRow("negative") << u"-2"_s;
        QTest::newRow("not a number") << u"many"_s;
    }
    void badThreadCounts()
    {
        QFETCH(QString, threads);
        const Run run =
            RunTamsel({u"--render"_s, u"in.txt"_s, u"o.png"_s, u"--threads"_s, threads});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(QString::fromUtf8(run.err).contains(u"--threads"_s), run.err.constData());
        QVERIFY(!QFile::exists(Path(u"o.png"_s)));
    }

    void cancelledExportLeavesNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::newRow("new png") << u"pic.png"_s << false;
        QTest::newRow("existing png") << u"pic.png"_s << true;
        QTest::newRow("existing bmp") << u"pic.bmp"_s << true;
    }
    void cancelledExportLeavesNoFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QVERIFY(WriteBytes(u"conf.ini"_s, "MiDu:20\n"));
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        if (existing)
            QVERIFY(WriteBytes(Path(name), "old"));
        const Random::State state = Random::g_nState;
        QString error = u"unchanged"_s;
        QVERIFY(!CImageExport::Export(doc, true, Path(name), 2, CancelHalfWay, error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(Random::g_nState, state);
        QStringList expected = {u"conf.ini"_s, u"in.txt"_s};
        if (existing) {
            QCOMPARE(ReadBytes(Path(name)), QByteArray("old"));
            expected.append(name);
        }
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files, QDir::Name), expected);
    }

    // The export command's dialog: it comes up for a long export, and 取消 stops it.
    // Ctrl+C on the terminal that shows the progress line stops the render: the line is ended,
    // no file is left behind, and the program ends as interrupted.
    void interruptOnATerminalEndsTheProgressLine()
    {
        // Billions of points on one thread: far longer than it takes to interrupt it.
        QVERIFY(WriteBytes(u"conf.ini"_s, "Kuan:4000\nGao:4000\nMiDu:200\n"));
        const QByteArray folder = QFile::encodeName(m_pDir->path());
        const QByteArray program = TAMSEL_BINARY;
        int terminal = -1;
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            if (chdir(folder.constData()) == 0)
                execl(program.constData(), "tamsel", "--render", "in.txt", "big.png", "--threads",
                      "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Only what the program writes comes back, not the echo of the key.
        termios modes{};
        QVERIFY(tcgetattr(terminal, &modes) == 0);
        modes.c_lflag &= ~tcflag_t(ECHO);
        QVERIFY(tcsetattr(terminal, TCSANOW, &modes) == 0);
        QByteArray shown;
        const auto readSome = [&] {
            pollfd ready{terminal, POLLIN, 0};
            char buffer[4096];
            if (poll(&ready, 1, 60000) <= 0)
                return false;
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            shown.append(buffer, n);
            return true;
        };
        while (!shown.contains('%') && readSome()) {
        }
        QVERIFY2(shown.contains("正在导出图片"), shown.constData());
        QCOMPARE(write(terminal, "\x03", 1), ssize_t(1)); // Ctrl+C
        while (readSome()) {
        }
        close(terminal);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
        // The terminal turns the line end into CR LF.
        QVERIFY2(shown.endsWith("%\r\n"), shown.right(40).toHex(' ').constData());
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files),
                 (QStringList{u"conf.ini"_s, u"in.txt"_s}));
    }

    // A disk that fills up while the rows stream out: the old file stays as it was.
    void fullDiskKeepsTheOldFile_data() { AddStreamedFormats(); }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, name);
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        QVERIFY(WriteBytes(Path(name), "old"));
        QString error;
        {
            const CFileSizeLimit limit(2000);
            QVERIFY(limit.isValid());
            QVERIFY(!CImageExport::Export(doc, true, Path(name), 2, RunHere, error));
        }
        QVERIFY2(error.contains(u"无法写入文件"_s), qPrintable(error));
        QCOMPARE(ReadBytes(Path(name)), QByteArray("old"));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files).size(), 2);
    }

    void picturesBeyondTheMemoryAreRefused()
    {
        // A one-bit mask of 900100 x 900100 pixels, a row's buffers and the encoder's pieces
        // take 94.35 GiB.
        QVERIFY(WriteBytes(u"conf.ini"_s, "Kuan:900000\nGao:900000\n"));
        if (CExportJob::AvailableMemory() > 95ULL << 30)
            QSKIP("this machine has the memory for it");
        CTamselDoc doc;
        Import(doc, Path(u"in.txt"_s));
        QString error;
        QVERIFY(!CImageExport::Export(doc, true, Path(u"pic.png"_s), 2, RunHere, error));
        QVERIFY2(error.contains(u"图片太大（900100×900100 像素），需要 94.35 GiB 内存"_s),
                 qPrintable(error));
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::Files).size(), 2);
    }

    // The threads an export asks for, cut to what memory, address space (a stack for each) and
    // the process limit leave beyond what the picture needs: 1000 bytes, 100 for each thread
    // beyond the first, stacks of 50.
    void threadsThatFit_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<quint64>("memory");
        QTest::addColumn<quint64>("addressSpace");
        QTest::addColumn<quint64>("threads");
        QTest::addColumn<int>("expected");
        constexpr quint64 kNone = UINT64_MAX;
        QTest::newRow("no limit") << 8 << kNone << kNone << kNone << 8;
        QTest::newRow("none asked") << 0 << kNone << kNone << kNone << 1;
        QTest::newRow("memory for 3 more") << 8 << quint64(1399) << kNone << kNone << 4;
        QTest::newRow("memory for 4 more") << 8 << quint64(1400) << kNone << kNone << 5;
        QTest::newRow("memory short of the picture") << 8 << quint64(999) << kNone << kNone << 1;
        QTest::newRow("address space for 3 more, with stacks")
            << 8 << kNone << quint64(1000 + 3 * 150 + 149) << kNone << 4;
        QTest::newRow("address space short of the picture")
            << 8 << kNone << quint64(10) << kNone << 1;
        QTest::newRow("2 more processes") << 8 << kNone << kNone << quint64(2) << 3;
        QTest::newRow("no more processes") << 8 << kNone << kNone << quint64(0) << 1;
        QTest::newRow("the least of them")
            << 16 << quint64(1000 + 700) << quint64(1000 + 6 * 150) << quint64(9) << 7;
    }
    void threadsThatFit()
    {
        QFETCH(int, asked);
        QFETCH(quint64, memory);
        QFETCH(quint64, addressSpace);
        QFETCH(quint64, threads);
        QFETCH(int, expected);
        CExportJob::CResources resources;
        resources.memory = memory;
        resources.addressSpace = addressSpace;
        resources.threads = threads;
        resources.stackBytes = 50;
        QCOMPARE(CExportJob::ThreadsThatFit(asked, resources, 1000, 100), expected);
    }

    // The system's limits as an export reads them: the address space below the soft RLIMIT_AS
    // less what the process maps, and the stack a thread maps.
    void resourcesReadTheLimits()
    {
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_AS, &saved) == 0);
        const CExportJob::CResources unlimited = CExportJob::Resources();
        if (saved.rlim_cur == RLIM_INFINITY)
            QCOMPARE(unlimited.addressSpace, UINT64_MAX);
        QVERIFY(unlimited.memory > 0 && unlimited.memory < UINT64_MAX);
        QCOMPARE(unlimited.Available(), std::min(unlimited.memory, unlimited.addressSpace));
        rlimit stack{};
        QVERIFY(getrlimit(RLIMIT_STACK, &stack) == 0);
        if (stack.rlim_cur != RLIM_INFINITY) {
            // glibc's threads take the stack limit the process started with, and a guard page.
            QVERIFY2(unlimited.stackBytes >= stack.rlim_cur &&
                         unlimited.stackBytes <= stack.rlim_cur + (1 << 20),
                     qPrintable(QString::number(unlimited.stackBytes)));
        }

        std::uint64_t mapped = 0;
        {
            QFile status(u"/proc/self/status"_s);
            QVERIFY(status.open(QIODevice::ReadOnly));
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    mapped = line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
        }
        QVERIFY(mapped > 0);
        constexpr std::uint64_t kRoom = 4ULL << 30;
        rlimit limited = saved;
        limited.rlim_cur = mapped + kRoom;
        QVERIFY(setrlimit(RLIMIT_AS, &limited) == 0);
        const CExportJob::CResources resources = CExportJob::Resources();
        QVERIFY(setrlimit(RLIMIT_AS, &saved) == 0);
        // Whatever this process mapped in between is taken from the room.
        QVERIFY2(resources.addressSpace <= kRoom && resources.addressSpace > kRoom - (64 << 20),
                 qPrintable(QString::number(resources.addressSpace)));
        QVERIFY(resources.Available() <= resources.addressSpace);
    }

    // The memory a cgroup v2 hierarchy leaves: the least of memory.max less memory.current of
    // the process's cgroup and of every cgroup above it; "max" is no limit.
    void cgroupMemoryLeft_data()
    {
        QTest::addColumn<QByteArray>("membership");
        QTest::addColumn<QStringList>("files"); // path=content
        QTest::addColumn<quint64>("expected");
        const quint64 kNone = UINT64_MAX;
        QTest::newRow("container's own root")
            << QByteArray("0::/\n")
            << QStringList{u"memory.max=1000000\n"_s, u"memory.current=250000\n"_s}
            << quint64(750000);
        QTest::newRow("no limit") << QByteArray("0::/\n")
                                  << QStringList{u"memory.max=max\n"_s, u"memory.current=5\n"_s}
                                  << kNone;
        QTest::newRow("no memory controller") << QByteArray("0::/a\n") << QStringList() << kNone;
        QTest::newRow("cgroup v1 only")
            << QByteArray("4:memory:/a\n1:cpu:/\n")
            << QStringList{u"a/memory.max=10\n"_s, u"a/memory.current=0\n"_s} << kNone;
        QTest::newRow("a parent's limit is tighter")
            << QByteArray("12:pids:/\n0::/a/b\n")
            << QStringList{u"a/memory.max=5000\n"_s, u"a/memory.current=4000\n"_s,
                           u"a/b/memory.max=max\n"_s, u"a/b/memory.current=3000\n"_s}
            << quint64(1000);
        QTest::newRow("its own limit is tighter")
            << QByteArray("0::/a/b\n")
            << QStringList{u"a/memory.max=5000\n"_s, u"a/memory.current=1000\n"_s,
                           u"a/b/memory.max=2000\n"_s, u"a/b/memory.current=1500\n"_s}
            << quint64(500);
        QTest::newRow("over the limit")
            << QByteArray("0::/a\n")
            << QStringList{u"a/memory.max=100\n"_s, u"a/memory.current=300\n"_s} << quint64(0);
        QTest::newRow("outside the namespace")
            << QByteArray("0::/../x\n")
            << QStringList{u"memory.max=800\n"_s, u"memory.current=100\n"_s} << quint64(700);
    }
    void cgroupMemoryLeft()
    {
        QFETCH(QByteArray, membership);
        QFETCH(QStringList, files);
        QFETCH(quint64, expected);
        const QString hierarchy = Path(u"cgroup"_s);
        for (const QString& file : files) {
            const QString path = hierarchy + u'/' + file.section(u'=', 0, 0);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(WriteBytes(path, file.section(u'=', 1).toLatin1()));
        }
        QVERIFY(WriteBytes(Path(u"membership"_s), membership));
        QCOMPARE(
            CExportJob::CgroupMemoryLeft(QFile::encodeName(hierarchy).toStdString(),
                                         QFile::encodeName(Path(u"membership"_s)).toStdString()),
            expected);
    }

    void helpDescribesTheCommand()
    {
        const Run run = RunTamsel({u"--help"_s});
        QCOMPARE(run.exitCode, 0);
        const QString help = QString::fromUtf8(run.out);
        QVERIFY(help.contains(u"tamsel --render IFS文件 图片文件 [--seed N]"_s));
        QVERIFY(help.contains(u"conf.ini"_s));
        QVERIFY(run.err.isEmpty());
    }
};

TAMSEL_TEST_MAIN(TestImageExport)
#include "test_imageexport.moc"
