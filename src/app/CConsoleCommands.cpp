#include "CConsoleCommands.h"

#include "CommandLineOptions.h"

#include "base/CAtomicFile.h"
#include "base/Random.h"
#include "export/CColourExport.h"
#include "export/CColourOptions.h"
#include "export/CImageExport.h"
#include "export/CPictureLimits.h"
#include "model/CCopyPage.h"
#include "model/CDocumentFile.h"
#include "model/CFlameFile.h"
#include "model/CIfsLibrary.h"
#include "model/CIfsPicture.h"
#include "model/CIfsTextFile.h"
#include "model/CSettingsFile.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"
#include "ui/QtTranslations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using CommandLineOptions::EndOutput;
using CommandLineOptions::Fail;
using CommandLineOptions::kUsageError;
using CommandLineOptions::WriteOutput;

// Every form of the command line; the manual page tamsel(1) lists the same forms.
QString HelpText()
{
    QString help =
        QCoreApplication::translate(
            "CConsoleCommands",
            "用法：tamsel [文档]\n"
            "      tamsel --render IFS文件 图片文件 [--seed N] [--threads N] [--entry 条目]\n"
            "      tamsel --render IFS文件 图片.png --colour [--palette 名称] [--gamma G] "
            "[--supersample N] [--weights equal|area|pages] [--seed N] [--threads N] "
            "[--entry 条目]\n"
            "      tamsel --info IFS文件或文档 [--json] [--threads N] [--entry 条目]\n"
            "      tamsel --list IFS库\n"
            "      tamsel --to-ifs 文档 条目\n"
            "      tamsel --to-flame 文档 [名称] [--entry 条目]\n"
            "      tamsel /p 文档\n"
            "      tamsel /pt 文档 打印机 [驱动程序 [端口]]\n"
            "      tamsel --help\n"
            "      tamsel --version\n"
            "\n"
            "不带参数时打开 Tamsel 的窗口；给出文档（.ifst 文件，或 Tamsel 导出的 PNG 图片）\n"
            "时在窗口中打开它。\n"
            "\n"
            "--render 不开窗口、也不需要显示器：读取当前目录下的设置文件 conf.ini，\n"
            "像“导入IFS”那样把 IFS 文件导入一个空文档，再像勾选了“显示效果”的\n"
            "“导出图片”那样画出吸引子，写入图片文件。图片格式由扩展名决定（.bmp、.png\n"
            "等）。成功时打印一行摘要，退出码为 0；出错时在标准错误上打印一行原因，\n"
            "退出码不为 0，也不留下不完整的图片文件。\n"
            "IFS 文件可以是 IFS 文本文件、IFS 库（.ifs，用 --entry 选择条目）或 Tamsel\n"
            "导出的 PNG 图片：图片按它带有的页和设置重画，没有 --seed 时用它的种子。\n"
            "PNG 图片带有它的页、设置和给定的种子。\n"
            "彩色的 PNG 图片（带有 TamselColour 文本块）写成 .png 时，不加选项也按它的选项\n"
            "画成彩色。\n"
            "--colour 画彩色的密度图（只能写成 .png）：每个点的颜色向产生它的变换的颜色\n"
            "移动一半，每个像素的亮度按落在它上面的点数取对数，再做伽马校正。\n"
            "\n"
            "--info 不开窗口：像“IFS 信息”窗口那样计算 IFS 文本文件、IFS 库的条目（用\n"
            "--entry 选择）或文档（.ifst）的各页行列式、压缩比、相似变换和不动点，以及\n"
            "压缩性、相似维数、吸引子是否有界、包围盒及其误差和盒维数（weights 说明画图\n"
            "时怎样选择变换），每项一行“键: 值”，每页一行。系数含 nan 或无穷大的画出页\n"
            "列在 non_finite_pages 中，不计入系统的数字。\n"
            "\n"
            "/p 和 /pt 也不开窗口、不需要显示器：把文档的画布打印成一页，/p 用默认\n"
            "打印机，/pt 用名为“打印机”的 CUPS 队列（驱动程序和端口可以给出，但不起\n"
            "作用）。作业交给打印系统后退出码为 0，否则为 1，并在标准错误上打印一行原因。\n"
            "\n"
            "  --render              从命令行画图，需要 IFS文件 和 图片文件 两个参数\n"
            "  --seed N              用 N（0 到 4294967295）作随机数种子而不是当前时间：\n"
            "                        同样的输入得到逐字节相同的图片\n"
            "  --entry 条目          画 IFS 库中这个名称的条目\n"
            "  --threads N           用 N 个线程画图（默认用所有处理器核心）；线程数\n"
            "                        不影响图片的内容\n"
            "  --list                在标准输出上列出 IFS 库的条目名称，每行一个\n"
            "  --colour              画彩色的密度图而不是四种颜色的图片（PNG）\n"
            "  --palette 名称        变换颜色所取的调色板：%1（默认 %2）\n"
            "  --gamma G             色调映射的伽马值，%3 到 %4（默认 2.2）\n"
            "  --supersample N       每个像素每边 N 个采样，1 到 %5（默认 1），使边缘平滑\n"
            "  --weights equal|area|pages  选择变换的机会：相等，与面积 |ad-bc| 成正比，或按\n"
            "                        页的概率（默认：文档按概率选择映射时 pages，否则 area）\n"
            "  --to-ifs              把文档（.ifst）的页作为 IFS 库中名为 条目 的一个条目\n"
            "                        写到标准输出，供其他程序读取\n"
            "  --to-flame            把文档（或 --render 能读的 IFS 文件）画图用的页作为火焰\n"
            "                        （flam3 的 XML）写到标准输出，名称默认为文件名\n"
            "  --info                打印 IFS 信息，需要一个 IFS文件 或 文档 参数\n"
            "  --json                以 JSON 格式打印（与 --info 一起用）\n"
            "  /p, -p, --print       在默认打印机上打印文档\n"
            "  /pt, -pt, --print-to  在给出的打印机上打印文档\n"
            "  -h, --help            显示本说明\n"
            "  --version             显示程序的名称和版本\n"
            "  --language zh_CN|en   本次运行的语言：中文（zh_CN）或英文（en）；不给出时用\n"
            "                        “设置”菜单中选择的语言，默认中文\n"
            "\n"
            "退出码：0 成功，1 失败，2 命令行有误。详见 man tamsel。\n")
            .arg(CColourOptions::PaletteNames().join(u", "_s),
                 CColourOptions::PaletteNames().first())
            .arg(CColourOptions::kMinGamma)
            .arg(CColourOptions::kMaxGamma)
            .arg(CColourOptions::kMaxSupersample);
    // The switches of the picture's depth and transparency, in the form of --colour and among
    // the options after --weights.
    const QString weights = u"[--weights equal|area|pages]"_s;
    const qsizetype form = help.indexOf(weights);
    if (form >= 0)
        help.insert(form + weights.size(), u" [--depth 8|16] [--transparent]"_s);
    const qsizetype options = help.indexOf(u"\n  --to-ifs "_s);
    if (options >= 0)
        help.insert(options + 1,
                    QCoreApplication::translate(
                        "CConsoleCommands",
                        "  --depth 8|16          彩色图片每个通道的位数（默认 8）；16 位时暗处的\n"
                        "                        层次更细\n"
                        "  --transparent         彩色图片不画纸张和背景：像素的不透明度就是它的\n"
                        "                        亮度，没有点落上的像素完全透明\n"));
    return help;
}

// The progress line; what is written on standard output goes through WriteOutput.
void PrintProgress(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

std::atomic<bool> g_bInterrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int)
{
    g_bInterrupted = true;
}

// The work of the export on a thread of its own while this one keeps a progress line up to
// date on a terminal; into a pipe or a file nothing is printed. Ctrl+C there stops the work,
// which leaves no file behind, ends the line where it stood and then ends the program as
// interrupted. Where no thread can be started (a process or memory limit) the work runs here,
// without the line.
void RunShowingProgress(const std::function<void()>& work, CExportProgress& progress)
{
    if (!isatty(fileno(stderr))) {
        work();
        return;
    }
    struct sigaction interrupt = {}, previous = {};
    interrupt.sa_handler = OnInterrupt;
    interrupt.sa_flags = SA_RESTART;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &previous);
    {
        std::atomic<bool> done = false;
        std::optional<std::jthread> worker;
        try {
            worker.emplace([&] {
                work();
                done = true;
            });
        } catch (const std::system_error&) {
            sigaction(SIGINT, &previous, nullptr);
            work();
            return;
        }
        while (!done) {
            if (g_bInterrupted)
                progress.Cancel();
            PrintProgress(u"\r"_s +
                          QCoreApplication::translate("CConsoleCommands", "正在导出图片 %1%")
                              .arg(int(progress.Fraction() * 100)));
            for (int i = 0; i < 10 && !done && !g_bInterrupted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    sigaction(SIGINT, &previous, nullptr);
    if (g_bInterrupted) {
        PrintProgress(u"\n"_s);
        std::raise(SIGINT);
    }
    PrintProgress(u"\r\x1b[K"_s);
}

int ListEntries(const QString& path)
{
    CIfsLibrary library;
    QString error;
    if (!library.Load(path, error))
        return Fail(error);
    if (library.IsEmpty())
        return Fail(
            QCoreApplication::translate("CConsoleCommands", "“%1”不是 IFS 库：其中没有条目。")
                .arg(QDir::toNativeSeparators(path)));
    for (const QString& name : library.Names())
        if (!WriteOutput(name + u'\n'))
            break;
    return EndOutput();
}

// The pages of a document, a document file or a picture of the program, in the order an import
// links them in, as a library lists its maps, with their probabilities: importing the entry
// gives the same page list.
bool ReadDocumentPages(const QString& path, CDocumentFile::Content& content, QString& error)
{
    if (CIfsPicture::IsPngFile(path)) {
        // The picture's lines are in that order already; its reasons name the file.
        CIfsPicture picture;
        if (!picture.Load(path, error))
            return false;
        CIfsTextFile lines;
        lines.ReadText(picture.IfsText());
        content.pages = lines.m_rows;
        content.probabilities = lines.m_probabilities;
        return true;
    }
    if (!CDocumentFile::Read(path, content, error)) {
        error = QCoreApplication::translate("CConsoleCommands", "无法打开文档“%1”：%2")
                    .arg(QDir::toNativeSeparators(path), error);
        return false;
    }
    // The document file lists the newest page first.
    std::reverse(content.pages.begin(), content.pages.end());
    std::reverse(content.probabilities.begin(), content.probabilities.end());
    return true;
}

int WriteEntry(const QString& documentPath, const QString& name)
{
    CDocumentFile::Content content;
    QString error;
    if (!ReadDocumentPages(documentPath, content, error))
        return Fail(error);
    QString text, reason;
    if (!CIfsLibrary::EntryText(
            name, {CIfsPicture::Software() + u", "_s + QFileInfo(documentPath).fileName()},
            content.pages, content.probabilities, text, reason))
        return Fail(reason, kUsageError);
    WriteOutput(text);
    return EndOutput();
}

// The flame of a document, or of anything --render reads (the `entry` of a library), written
// on standard output in the default palette of the coloured picture.
int WriteFlame(const QString& path, const QString& name, const QString& entry)
{
    CTamselDoc doc(CTamselDoc::SettingsSource::Defaults);
    QString error;
    if (!doc.ReadSettings(error))
        return Fail(error);
    if (QFileInfo(path).suffix().compare(u"ifst"_s, Qt::CaseInsensitive) == 0) {
        // Read here for its error text; the document shows its errors on its host.
        CDocumentFile::Content content;
        if (!CDocumentFile::Read(path, content, error))
            return Fail(QCoreApplication::translate("CConsoleCommands", "无法打开文档“%1”：%2")
                            .arg(QDir::toNativeSeparators(path), error));
        if (!doc.OnOpenDocument(path))
            return EXIT_FAILURE;
    } else if (!doc.ImportIfs(path, error, entry)) {
        return Fail(error);
    }
    CFlameFile::Flame flame;
    // Unnamed, the flame takes the name of the library's entry, else of the file.
    const QString named = !name.isEmpty()    ? name
                          : !entry.isEmpty() ? entry
                                             : QFileInfo(path).completeBaseName();
    if (!CFlameFile::FromDocument(doc, named, CColourOptions().Colours(), flame, error))
        return Fail(error);
    WriteOutput(QString::fromUtf8(CFlameFile::Xml(flame)));
    return EndOutput();
}

// Every switch these commands know.
struct Switches
{
    const QCommandLineOption render{u"render"_s};
    const QCommandLineOption seed{u"seed"_s, QString(), u"N"_s};
    const QCommandLineOption threads{u"threads"_s, QString(), u"N"_s};
    const QCommandLineOption entry{u"entry"_s, QString(), u"NAME"_s};
    const QCommandLineOption list{u"list"_s};
    const QCommandLineOption toIfs{u"to-ifs"_s};
    const QCommandLineOption toFlame{u"to-flame"_s};
    const QCommandLineOption help{QStringList{u"h"_s, u"help"_s}};
    const QCommandLineOption version{u"version"_s};
    const QCommandLineOption colour{u"colour"_s};
    const QCommandLineOption palette{u"palette"_s, QString(), u"NAME"_s};
    const QCommandLineOption gamma{u"gamma"_s, QString(), u"G"_s};
    const QCommandLineOption supersample{u"supersample"_s, QString(), u"N"_s};
    const QCommandLineOption weights{u"weights"_s, QString(), u"equal|area|pages"_s};
    const QCommandLineOption depth{u"depth"_s, QString(), u"8|16"_s};
    const QCommandLineOption transparent{u"transparent"_s};

    void AddTo(QCommandLineParser& parser) const
    {
        parser.addOptions({render, seed, threads, entry, list, toIfs, toFlame, help, version,
                           colour, palette, gamma, supersample, weights, depth, transparent});
    }
};

// The options of the coloured picture when --colour is given or `carried` (those of a coloured
// picture drawn again), each option given overriding the carried one; none otherwise, where any
// of its options is an error. False with the error reported.
bool ColourOptions(const QCommandLineParser& parser, const Switches& switches,
                   const std::optional<CColourOptions>& carried,
                   std::optional<CColourOptions>& options)
{
    const QCommandLineOption& palette = switches.palette;
    const QCommandLineOption& gamma = switches.gamma;
    const QCommandLineOption& supersample = switches.supersample;
    const QCommandLineOption& weights = switches.weights;
    if (!parser.isSet(switches.colour) && !carried) {
        for (const QCommandLineOption* option :
             {&palette, &gamma, &supersample, &weights, &switches.depth, &switches.transparent})
            if (parser.isSet(*option)) {
                Fail(
                    QCoreApplication::translate("CConsoleCommands", "--%1 只能与 --colour 一起用。")
                        .arg(option->names().first()),
                    kUsageError);
                return false;
            }
        return true;
    }
    CColourOptions& colourOptions = options.emplace(carried.value_or(CColourOptions()));
    if (parser.isSet(palette))
        colourOptions.palette = parser.value(palette);
    bool ok = true;
    if (parser.isSet(gamma))
        colourOptions.gamma = parser.value(gamma).toDouble(&ok);
    if (!ok) {
        Fail(QCoreApplication::translate("CConsoleCommands",
                                         "--gamma 需要 %1 到 %2 之间的数，而不是“%3”。")
                 .arg(CColourOptions::kMinGamma)
                 .arg(CColourOptions::kMaxGamma)
                 .arg(parser.value(gamma)),
             kUsageError);
        return false;
    }
    if (parser.isSet(supersample))
        colourOptions.supersample = parser.value(supersample).toInt(&ok);
    if (!ok) {
        Fail(QCoreApplication::translate("CConsoleCommands",
                                         "--supersample 需要 1 到 %1 之间的整数，而不是“%2”。")
                 .arg(CColourOptions::kMaxSupersample)
                 .arg(parser.value(supersample)),
             kUsageError);
        return false;
    }
    if (parser.isSet(weights) &&
        !CColourOptions::ParseWeights(parser.value(weights), colourOptions.weights)) {
        Fail(QCoreApplication::translate("CConsoleCommands",
                                         "--weights 需要 equal、area 或 pages，而不是“%1”。")
                 .arg(parser.value(weights)),
             kUsageError);
        return false;
    }
    if (parser.isSet(switches.depth)) {
        colourOptions.depth = parser.value(switches.depth).toInt(&ok);
        if (!ok || !CColourOptions::IsDepth(colourOptions.depth)) {
            Fail(QCoreApplication::translate("CConsoleCommands",
                                             "--depth 需要 8 或 16，而不是“%1”。")
                     .arg(parser.value(switches.depth)),
                 kUsageError);
            return false;
        }
    }
    if (parser.isSet(switches.transparent))
        colourOptions.transparent = true;
    QString error;
    if (!colourOptions.Check(error)) {
        Fail(error, kUsageError);
        return false;
    }
    return true;
}

// What --render is to draw, read from its arguments.
struct RenderJob
{
    QString ifsPath;
    QString imagePath;
    QString entry;
    std::optional<std::uint32_t> givenSeed;
    int threadCount = 1;
    std::optional<CColourOptions> colourOptions;
    // Neither given nor carried by a picture: the weights are the document's default.
    bool defaultWeights = false;
};

// The job of --render IFS_FILE IMAGE_FILE: everything that can be refused is refused here,
// before anything is drawn. False with the reason reported and `status` the exit status.
bool ReadRenderJob(const QCommandLineParser& parser, const Switches& switches,
                   const QStringList& files, RenderJob& job, int& status)
{
    if (parser.isSet(switches.seed)) {
        bool ok = false;
        job.givenSeed = parser.value(switches.seed).toUInt(&ok);
        if (!ok) {
            status =
                Fail(QCoreApplication::translate(
                         "CConsoleCommands", "--seed 需要 0 到 4294967295 之间的整数，而不是“%1”。")
                         .arg(parser.value(switches.seed)),
                     kUsageError);
            return false;
        }
    }
    if (!CommandLineOptions::ThreadCount(parser, switches.threads, job.threadCount)) {
        status = kUsageError;
        return false;
    }
    job.ifsPath = files[0];
    job.imagePath = files[1];
    job.entry = parser.value(switches.entry);
    QString error;
    // An unknown format is refused before anything is read or drawn; so is a device or a FIFO
    // in the picture's place, which the export would not replace.
    if (CExportJob::FormatOf(job.imagePath, error).isEmpty() ||
        !CAtomicFile::CheckTarget(job.imagePath, error)) {
        status = Fail(error);
        return false;
    }
    // A picture of the program is drawn again as it was: its settings (ImportIfs), its seed
    // unless another is given, and its colours into a PNG unless other options are given.
    std::optional<CIfsPicture> picture;
    if (CIfsPicture::IsPngFile(job.ifsPath) && !picture.emplace().Load(job.ifsPath, error)) {
        status = Fail(error);
        return false;
    }
    if (picture && !parser.isSet(switches.seed))
        job.givenSeed = picture->Seed();
    const bool toPng = QFileInfo(job.imagePath).suffix().toLower() == u"png"_s;
    std::optional<CColourOptions> carried;
    if (picture && picture->ColourText() && toPng)
        carried = CColourOptions::FromText(*picture->ColourText());
    if (!ColourOptions(parser, switches, carried, job.colourOptions)) {
        status = kUsageError;
        return false;
    }
    job.defaultWeights = !parser.isSet(switches.weights) && !carried;
    if (job.colourOptions && !toPng) {
        status = Fail(QCoreApplication::translate(
                          "CConsoleCommands", "--colour 只能写 PNG 图片：“%1”的扩展名不是 .png。")
                          .arg(QDir::toNativeSeparators(job.imagePath)),
                      kUsageError);
        return false;
    }
    return true;
}

// The line that says what --render wrote.
int WriteSummary(const CTamselDoc& doc, const QString& imagePath, QSize size)
{
    int pages = 0;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        ++pages;
    WriteOutput(QCoreApplication::translate(
                    "CConsoleCommands",
                    "已写入 %1：%2×%3 像素，%4 页，画布缩放 %5，图片缩放 %6，点密度 %7。\n")
                    .arg(QDir::toNativeSeparators(imagePath))
                    .arg(size.width())
                    .arg(size.height())
                    .arg(pages)
                    .arg(double(g_fCanvasZoom), 0, 'g', 6)
                    .arg(double(g_fImageZoom), 0, 'g', 6)
                    .arg(double(g_fPointDensity), 0, 'g', 6));
    return EndOutput();
}

int Render(const RenderJob& job)
{
    const std::uint32_t seedValue =
        job.givenSeed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
    // ./conf.ini as every new document reads it, except that a file that is there but cannot
    // be read ends the command here.
    CTamselDoc doc(CTamselDoc::SettingsSource::Defaults);
    QString error;
    if (!doc.ReadSettings(error))
        return Fail(error);
    Random::Seed(seedValue);
    QSize size;
    if (!doc.ImportIfs(job.ifsPath, error, job.entry))
        return Fail(error);
    std::optional<CColourOptions> colourOptions = job.colourOptions;
    if (colourOptions && job.defaultWeights)
        colourOptions->weights = CColourOptions::DefaultWeights(doc.UsesProbabilities());
    const bool exported =
        colourOptions
            ? CColourExport::Export(doc, *colourOptions, job.imagePath, job.threadCount,
                                    RunShowingProgress, error, &size,
                                    CPictureLimits::Remedy::SmallerPictureOrFormat, job.givenSeed)
            : CImageExport::Export(doc, true, job.imagePath, job.threadCount, RunShowingProgress,
                                   error, &size, CPictureLimits::Remedy::SmallerPictureOrFormat,
                                   job.givenSeed);
    if (!exported)
        return Fail(error);
    return WriteSummary(doc, job.imagePath, size);
}

} // namespace

bool CConsoleCommands::Handles(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--render") || !std::strcmp(arg, "--list") ||
            !std::strcmp(arg, "--to-ifs") || !std::strcmp(arg, "--to-flame") ||
            !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h") ||
            !std::strcmp(arg, "--version"))
            return true;
    }
    return false;
}

int CConsoleCommands::Run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The program's texts in the language of the run; Qt's own are never shown here.
    QtTranslations::InstallProgramTexts(QtTranslations::ForThisRun());
    QCommandLineParser parser;
    const Switches switches;
    switches.AddTo(parser);
    if (int status = 0; !CommandLineOptions::Parse(parser, argc, argv, status))
        return status;
    if (parser.isSet(switches.help)) {
        WriteOutput(HelpText());
        return EndOutput();
    }
    if (parser.isSet(switches.version)) {
        WriteOutput(u"Tamsel %1\n"_s.arg(QCoreApplication::applicationVersion()));
        return EndOutput();
    }
    const bool render = parser.isSet(switches.render);
    const bool list = parser.isSet(switches.list);
    const bool toIfs = parser.isSet(switches.toIfs);
    const bool toFlame = parser.isSet(switches.toFlame);
    const QStringList files = parser.positionalArguments();
    if (toFlame && !render && !list && !toIfs) {
        if (files.isEmpty() || files.size() > 2)
            return Fail(QCoreApplication::translate(
                            "CConsoleCommands",
                            "--to-flame 需要 文档 参数和可选的 名称（tamsel --help 显示用法）。"),
                        kUsageError);
        return WriteFlame(files[0], files.value(1), parser.value(switches.entry));
    }
    if (list && !render && !toIfs) {
        if (files.size() != 1)
            return Fail(
                QCoreApplication::translate(
                    "CConsoleCommands", "--list 需要一个 IFS库 参数（tamsel --help 显示用法）。"),
                kUsageError);
        return ListEntries(files[0]);
    }
    if (toIfs && !render && !list) {
        if (files.size() != 2)
            return Fail(QCoreApplication::translate(
                            "CConsoleCommands",
                            "--to-ifs 需要 文档 和 条目 两个参数（tamsel --help 显示用法）。"),
                        kUsageError);
        return WriteEntry(files[0], files[1]);
    }
    if (!render || list || toIfs || toFlame || files.size() != 2)
        return Fail(QCoreApplication::translate(
                        "CConsoleCommands",
                        "--render 需要 IFS文件 和 图片文件 两个参数（tamsel --help 显示用法）。"),
                    kUsageError);
    RenderJob job;
    if (int status = 0; !ReadRenderJob(parser, switches, files, job, status))
        return status;
    return Render(job);
}
