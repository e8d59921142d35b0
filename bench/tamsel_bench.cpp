// tamsel-bench: the speed of the renderer, of the layer combination, of a whole repaint of
// the canvas view and of a drag over it, printed as
// "name: value" lines next to reference probes measured in the same run, so that the ratios
// hold on any machine, however noisy.
//
// Every probe is one named piece of work. A round runs each probe once, in the order they were
// added, so that drifts of the machine (clock frequency, neighbours) hit all probes alike; after
// a warm-up the figures are computed from medians over many rounds. To add a figure, add the
// probes it needs in main() and one line to its figure list.
//
// A render's cost per point is what the render costs beyond its fill alone (the same call
// without points), divided by its points. Every ratio divides a figure by an independent
// reference: the minimal work of the same job written as plain loops here, never by another
// figure of the program. The reference of a render is the plain chaos-game loop (one draw of the
// generator for the map, three more for a preview colour, one affine step, one pixel written);
// the reference of a repaint is the clearing of the layers it renders, that loop's points and one
// memory pass over the layers the repaint really reads, written to the window's stand-in.

#include "CRepaintProbe.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "canvas/CLiveColour.h"
#include "dialogs/CDialogEditors.h"
#include "dialogs/CIfsLibraryDlg.h"
#include "dialogs/CPageEditorDlg.h"
#include "dialogs/CTSCtrl.h"
#include "export/CColourExport.h"
#include "export/CImageExport.h"
#include "export/CPictureLimits.h"
#include "model/CAttractorBox.h"
#include "model/CCopyPage.h"
#include "model/CDocumentHost.h"
#include "model/CIfsInfo.h"
#include "model/CTamselDoc.h"
#include "render/CAttractorRenderer.h"
#include "render/CBoxDimension.h"
#include "render/CExportProgress.h"
#include "ui/CUiDocumentHost.h"
#include "ui/CUiServices.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

class CBench
{
public:
    void AddProbe(std::string name, std::function<void()> run)
    {
        m_probes.push_back({std::move(name), std::move(run), {}});
    }

    void Run(int warmUpRounds, int rounds)
    {
        for (int round = 0; round < warmUpRounds + rounds; ++round)
            for (Probe& probe : m_probes) {
                const auto start = std::chrono::steady_clock::now();
                probe.run();
                const auto stop = std::chrono::steady_clock::now();
                if (round >= warmUpRounds)
                    probe.samples.push_back(
                        std::chrono::duration<double, std::nano>(stop - start).count());
            }
    }

    double MedianNs(const std::string& name) const { return Median(Samples(name)); }

    // The median over the rounds of the difference between two probes of the same round: the
    // cost of what `name` does beyond `baseline`.
    double MedianDifferenceNs(const std::string& name, const std::string& baseline) const
    {
        std::vector<double> differences = Samples(name);
        const std::vector<double>& base = Samples(baseline);
        for (std::size_t i = 0; i < differences.size(); ++i)
            differences[i] -= base[i];
        return Median(std::move(differences));
    }

private:
    struct Probe
    {
        std::string name;
        std::function<void()> run;
        std::vector<double> samples;
    };

    const std::vector<double>& Samples(const std::string& name) const
    {
        const auto probe = std::find_if(m_probes.begin(), m_probes.end(),
                                        [&](const Probe& p) { return p.name == name; });
        if (probe == m_probes.end()) {
            std::fprintf(stderr, "tamsel-bench: no probe named %s\n", name.c_str());
            std::exit(1);
        }
        return probe->samples;
    }

    static double Median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        const auto middle = values.begin() + values.size() / 2;
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    }

    std::vector<Probe> m_probes;
};

constexpr int kCanvasWidth = 1920;
constexpr int kCanvasHeight = 1080;
constexpr int kChainSteps = 1000000;
constexpr int kReferencePoints = 200000;
constexpr int kWarmUpRounds = 10;
constexpr int kRounds = 150;
// The movements of each drag probe, measured after the warm-up rounds.
constexpr int kDragEvents = 200;

using Map = CCopyPage::Coefficients;

// The Sierpinski triangle over the canvas's unit frame.
const std::vector<Map> kThreeMaps = {
    {0.5, 0, 0, 0.5, -0.25, 0}, {0.5, 0, 0, 0.5, 0.25, 0}, {0.5, 0, 0, 0.5, 0, 0.5}};

// Sixteen quarter-size copies tiling the unit frame: the points spread over 600 x 600 pixels.
std::vector<Map> SixteenMaps()
{
    std::vector<Map> maps;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            maps.push_back({0.25, 0, 0, 0.25, -0.375 + 0.25 * i, 0.25 * j});
    return maps;
}

// A document whose page list holds `maps` in list order, with the default export settings
// whatever a settings file may say; with `byProbability` it chooses the maps by the pages'
// probabilities, all the same.
std::unique_ptr<CTamselDoc> MakeDocument(const std::vector<Map>& maps, bool byProbability = false)
{
    auto doc = std::make_unique<CTamselDoc>();
    doc->SetUsesProbabilities(byProbability);
    doc->m_nCanvasWidth = kCanvasWidth;
    doc->m_nCanvasHeight = kCanvasHeight;
    doc->Settings() = CSettingsRecord();
    for (auto map = maps.rbegin(); map != maps.rend(); ++map) {
        doc->AddPageWith(*map);
    }
    return doc;
}

CDrawSurface MakeSurface(int width, int height)
{
    CDrawSurface surface;
    if (!surface.Create(width, height)) {
        std::fprintf(stderr, "tamsel-bench: cannot allocate a %dx%d surface\n", width, height);
        std::exit(1);
    }
    return surface;
}

// The processor time of all threads of the process so far, in nanoseconds.
double ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// One poster export straight to a file: an inner area of `inner` pixels with margins of 10,
// the image zoom making the triangle fill it; the coloured picture with `colour`. Returns the wall
// time in nanoseconds and adds the processor time to `cpuNs`.
double TimePosterExport(CTamselDoc& doc, const QString& path, int inner, float density, int threads,
                        double& cpuNs, const CColourOptions* colour = nullptr)
{
    CSettingsRecord& settings = doc.Settings();
    settings.m_nExportWidth = settings.m_nExportHeight = inner;
    settings.m_nMarginLeft = settings.m_nMarginTop = settings.m_nMarginRight =
        settings.m_nMarginBottom = 10;
    g_fCanvasZoom = 1.0f;
    g_fImageZoom = float(inner) / 600.0f;
    g_fPointDensity = density;
    Random::Seed(1);
    QString error;
    const double cpuStart = ProcessCpuNs();
    const auto start = std::chrono::steady_clock::now();
    const auto runHere = [](const std::function<void()>& work, CExportProgress&) { work(); };
    const bool done = colour ? CColourExport::Export(doc, *colour, path, threads, runHere, error)
                             : CImageExport::Export(doc, true, path, threads, runHere, error);
    const auto stop = std::chrono::steady_clock::now();
    cpuNs += ProcessCpuNs() - cpuStart;
    if (!done) {
        std::fprintf(stderr, "tamsel-bench: %s\n", error.toUtf8().constData());
        std::exit(1);
    }
    g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
    return std::chrono::duration<double, std::nano>(stop - start).count();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atof(line.c_str() + field.size() + 1) * 1024;
    return 0;
}

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

volatile double g_dSink;

// The latency bound of the chaos game: only the serial multiply-add chain, the map indices
// taken from a precomputed array.
void RunChain(const std::vector<Map>& maps, const std::vector<unsigned char>& indices)
{
    double x = 0, y = 0;
    for (const unsigned char k : indices) {
        const Map& m = maps[k];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
    }
    g_dSink = x + y;
}

// The plain reference loop of the chaos game over a canvas layer at zoom 1, written as the
// description of a point reads: one draw of the generator chooses the map (three more give a
// preview point its colour), one affine step, one pixel written when it lies on the layer.
void RunReference(const std::vector<Map>& maps, CDrawSurface& layer, int points, bool jittered)
{
    std::uint64_t state = 1;
    const auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return int(state >> 49);
    };
    const int count = int(maps.size());
    std::uint32_t* bits = layer.Bits();
    const int width = layer.Width(), height = layer.Height();
    double x = 0, y = 0;
    for (int i = 0; i < points; ++i) {
        const Map& m = maps[std::size_t(next() % count)];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
        std::uint32_t pixel = 0xFF42FA58u;
        if (jittered) {
            const int red = 60 + next() % 10;
            const int green = 205 + next() % 10;
            const int blue = 30 + next() % 10;
            pixel = 0xFF000000u | std::uint32_t(red << 16 | green << 8 | blue);
        }
        const int px = 700 + int(600 * x), py = 650 - int(600 * y);
        if (px >= 0 && py >= 0 && px < width && py < height)
            bits[std::size_t(py) * std::size_t(width) + std::size_t(px)] = pixel;
    }
}

// One memory pass over four layers: the AND of their pixels written once.
void AndPass(const std::vector<CDrawSurface>& layers, CDrawSurface& out)
{
    const std::size_t count = std::size_t(out.Width()) * std::size_t(out.Height());
    const std::uint32_t* a = layers[1].Bits();
    const std::uint32_t* b = layers[2].Bits();
    const std::uint32_t* c = layers[3].Bits();
    const std::uint32_t* d = layers[4].Bits();
    std::uint32_t* o = out.Bits();
    for (std::size_t i = 0; i < count; ++i)
        o[i] = a[i] & b[i] & c[i] & d[i];
}

void Fill(CDrawSurface& layer, std::uint32_t pixel)
{
    std::fill_n(layer.Bits(), std::size_t(layer.Width()) * std::size_t(layer.Height()), pixel);
}

// An IFS text file of `lines` lines of a contracting map each, every number within [-1, 1] so
// that the import keeps the canvas zoom at 1.
QString WriteIfsFile(const QTemporaryDir& dir, int lines)
{
    const QString path = dir.filePath(QStringLiteral("import.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "tamsel-bench: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    for (int i = 0; i < lines; ++i) {
        char line[128];
        const double t = double(i) / lines;
        std::snprintf(line, sizeof line, "%f,%f,%f,%f,%f,%f;\r\n", 0.3 + 0.2 * t, 0.1 * t, -0.1 * t,
                      0.3, -0.4 + 0.8 * t, 0.5 * t);
        file.write(line);
    }
    return path;
}

// An IFS library of `entries` entries of four maps each, every one a picture of its own.
QString WriteLibraryFile(const QTemporaryDir& dir, int entries)
{
    const QString path = dir.filePath(QStringLiteral("library.ifs"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "tamsel-bench: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    for (int i = 0; i < entries; ++i) {
        char entry[512];
        const double t = double(i) / entries;
        std::snprintf(entry, sizeof entry,
                      "Leaf%d { ; entry %d\n"
                      "  0 0 0 %f 0 0 0.01\n  %f %f %f %f 0 1.6 0.85\n"
                      "  0.2 -0.26 0.23 0.22 0 1.6 0.07\n  -0.15 0.28 0.26 0.24 0 0.44 0.07\n}\n",
                      i, i, 0.16 + 0.1 * t, 0.8 + 0.05 * t, 0.04 * t, -0.04 * t, 0.85 - 0.05 * t);
        file.write(entry);
    }
    return path;
}

// The user's part in 导入IFS of a library: the file dialog names the library at once, and the
// chooser is closed as soon as it is on screen and painted. What it measures is the time
// between the two, which is all the window stands still for.
class CLibraryOpening : public CUiServices
{
public:
    explicit CLibraryOpening(QString path) : m_strPath(std::move(path)) {}

    Answer MessageBox(const QString& text, Buttons, QWidget*) override
    {
        std::fprintf(stderr, "tamsel-bench: %s\n", qPrintable(text));
        std::exit(1);
    }
    QString GetSaveFileName(QWidget*, const QString&, const SaveFileOptions&) override
    {
        m_start = std::chrono::steady_clock::now();
        return m_strPath;
    }
    QString GetOpenFileName(QWidget*, const QString&) override { return {}; }
    std::optional<COLORREF> ChooseColor(QWidget*, COLORREF) override { return std::nullopt; }
    bool ExecPrintDialog(QPrinter&, QWidget*) override { return false; }
    bool ExecPrintSetupDialog(QPrinter&, QWidget*) override { return false; }
    void OpenUrl(const QUrl&) override {}
    int ExecDialog(QDialog& dialog) override
    {
        dialog.show();
        for (int i = 0; i < 1000 && !dialog.windowHandle()->isExposed(); ++i)
            QCoreApplication::processEvents();
        // The first paint, which lists the entries in view.
        QCoreApplication::processEvents();
        const auto* chooser = qobject_cast<CIfsLibraryDlg*>(&dialog);
        if (!dialog.windowHandle()->isExposed() || !chooser ||
            chooser->EntryList()->count() != 1000) {
            std::fprintf(stderr, "tamsel-bench: the library's chooser is not on screen\n");
            std::exit(1);
        }
        m_shownNs.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - m_start)
                                       .count()));
        return QDialog::Rejected;
    }

    const std::vector<double>& ShownNs() const { return m_shownNs; }

private:
    QString m_strPath;
    std::chrono::steady_clock::time_point m_start;
    std::vector<double> m_shownNs;
};

// library_open_1000_ms: from choosing a library of 1,000 entries in 导入IFS's file dialog to its
// chooser on screen, the median of a few openings. Needs the QApplication of a CRepaintProbe.
double LibraryOpenMs()
{
    const QTemporaryDir dir;
    CLibraryOpening opening(WriteLibraryFile(dir, 1000));
    CUiServices::SetInstance(&opening);
    CUiDocumentHost host;
    CDialogEditors editors;
    CTamselDoc doc(host, &editors);
    for (int i = 0; i < 6; ++i)
        doc.OnImportIfs(); // cancelled in the chooser: the document stays empty
    CUiServices::SetInstance(nullptr);
    std::vector<double> shown(opening.ShownNs().begin() + 1, opening.ShownNs().end());
    if (shown.size() != 5) {
        std::fprintf(stderr, "tamsel-bench: the library's chooser was not shown\n");
        std::exit(1);
    }
    return MedianOf(shown) / 1e6;
}

// Poster exports: an 8020 x 8020 PNG at density 4 (256M points) on all cores and on one, and
// the peak memory of a 20020 x 20020 one beyond what the process held before it; then the same
// for the coloured picture. Each on all cores also of `threeOnDoc`, the same maps chosen by
// probability, in the same rounds. `chain` is chain_ns_per_step, the reference of their ratios.
void PrintPosterFigures(CTamselDoc& threeDoc, CTamselDoc& threeOnDoc, double chain)
{
    QTemporaryDir folder;
    const QString poster = folder.filePath(QStringLiteral("poster.png"));
    constexpr int kPosterInner = 8000;
    constexpr float kPosterDensity = 4.0f;
    constexpr int kPosterRepeats = 3;
    const int cores = QThread::idealThreadCount();
    std::vector<double> allCores, oneCore, allCoresOn;
    double cpuNs = 0, unusedCpuNs = 0;
    for (int i = 0; i < kPosterRepeats; ++i) {
        allCores.push_back(
            TimePosterExport(threeDoc, poster, kPosterInner, kPosterDensity, cores, cpuNs));
        allCoresOn.push_back(
            TimePosterExport(threeOnDoc, poster, kPosterInner, kPosterDensity, cores, unusedCpuNs));
        oneCore.push_back(
            TimePosterExport(threeDoc, poster, kPosterInner, kPosterDensity, 1, unusedCpuNs));
    }
    const double posterPoints = double(kPosterInner) * kPosterInner * kPosterDensity;
    const double posterNs = MedianOf(allCores);
    const double posterOnNs = MedianOf(allCoresOn);
    constexpr int kLargeSide = 20020;
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak restarts from here
    const double before = StatusBytes("VmRSS");
    TimePosterExport(threeDoc, poster, kLargeSide - 20, 1.0f, cores, unusedCpuNs);
    const double peak = StatusBytes("VmHWM");
    const std::vector<std::pair<const char*, double>> exportFigures = {
        {"export_threads", cores},
        {"export_8k_d4_s", posterNs / 1e9},
        {"export_ns_per_point", posterNs / posterPoints},
        {"export_ratio", posterNs / posterPoints / chain},
        // The work of every thread the export ran on, per point, in chain steps: 1 when each
        // thread drew one point a chain step and the encoding took no time.
        {"export_ratio_all", posterNs * cores / posterPoints / chain},
        // The same with the maps chosen by probability.
        {"export_ratio_all_on", posterOnNs * cores / posterPoints / chain},
        // The work of all cores per point, whatever else the machine is busy with.
        {"export_cpu_ns_per_point", cpuNs / kPosterRepeats / posterPoints},
        {"export_threads_speedup", MedianOf(oneCore) / posterNs},
        {"export_bytes_per_pixel", (peak - before) / (double(kLargeSide) * kLargeSide)},
    };
    for (const auto& [name, value] : exportFigures)
        std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);

    // The coloured picture of the same poster, with its default options, and its peak memory
    // per sample beyond what the process held before it; by probability with the weights that
    // are then the default, the pages'.
    const CColourOptions colour;
    CColourOptions colourOn;
    colourOn.weights = CColourOptions::DefaultWeights(true);
    std::vector<double> colourCores, colourCoresOn;
    double colourCpuNs = 0;
    std::ofstream("/proc/self/clear_refs") << "5";
    const double colourBefore = StatusBytes("VmRSS");
    for (int i = 0; i < kPosterRepeats; ++i) {
        colourCores.push_back(TimePosterExport(threeDoc, poster, kPosterInner, kPosterDensity,
                                               cores, colourCpuNs, &colour));
        colourCoresOn.push_back(TimePosterExport(threeOnDoc, poster, kPosterInner, kPosterDensity,
                                                 cores, unusedCpuNs, &colourOn));
    }
    const double colourPeak = StatusBytes("VmHWM");
    // The same picture at 16 bits a channel.
    CColourOptions colour16;
    colour16.depth = 16;
    std::vector<double> colour16Cores;
    for (int i = 0; i < kPosterRepeats; ++i)
        colour16Cores.push_back(TimePosterExport(threeDoc, poster, kPosterInner, kPosterDensity,
                                                 cores, unusedCpuNs, &colour16));
    const double posterSamples = double(kPosterInner + 20) * (kPosterInner + 20);
    const double colourNs = MedianOf(colourCores);
    const std::vector<std::pair<const char*, double>> colourFigures = {
        {"colour_export_8k_d4_s", colourNs / 1e9},
        {"colour_export_ns_per_point", colourNs / posterPoints},
        {"colour_export_ratio", colourNs / posterPoints / chain},
        {"colour_export_ratio_all", colourNs * cores / posterPoints / chain},
        {"colour_export_ratio_all_on", MedianOf(colourCoresOn) * cores / posterPoints / chain},
        {"colour_export_16_ratio_all", MedianOf(colour16Cores) * cores / posterPoints / chain},
        {"colour_export_cpu_ns_per_point", colourCpuNs / kPosterRepeats / posterPoints},
        {"colour_bytes_per_sample", (colourPeak - colourBefore) / posterSamples},
    };
    for (const auto& [name, value] : colourFigures)
        std::printf("%s: %.3f\n", name, value);
}

// The coloured picture on the canvas (彩色预览), on all cores: one first picture of
// CLiveColour::kFirstPoints points of `doc` at the canvas size with the composition the view
// makes of it (nothing refined), and a drag step over the 16-page document with it on, each
// stopping the refinement the last one started, next to the same step without it, measured
// here in rounds of their own so that no refinement runs beside the plain one. `chain` is
// chain_ns_per_step, the reference of the ratio.
void PrintLiveFigures(CTamselDoc& doc, const std::vector<Map>& dragMaps, double chain)
{
    const int threads = QThread::idealThreadCount();
    std::vector<CDrawSurface> layers;
    for (int i = 0; i < 3; ++i)
        layers.push_back(MakeSurface(kCanvasWidth, kCanvasHeight));
    CDrawSurface composition = MakeSurface(kCanvasWidth, kCanvasHeight);
    CLiveColour live(threads, CLiveColour::kFirstPoints, CLiveColour::kFirstPoints);
    CCopyPage& moved = *doc.GetPageHead();
    const double e = moved.m_e;
    bool away = false;
    CBench frame;
    frame.AddProbe("live_colour_frame", [&] {
        // The head page moved back and forth: the picture is drawn anew, as at a drag step.
        away = !away;
        moved.m_e = away ? e + 1e-3 : e;
        live.Update(doc, CColourOptions{}, layers[0], 0);
        live.Compose(composition, &layers[1], &layers[2]);
    });
    frame.Run(kWarmUpRounds, kRounds);
    moved.m_e = e;

    CRepaintProbe plain(dragMaps);
    CBench plainDrag;
    plainDrag.AddProbe("drag_step", [&] { plain.DragStep(false); });
    plainDrag.AddProbe("drag_queued", [&] { plain.RunQueued(); });
    plainDrag.Run(kWarmUpRounds, kDragEvents);
    CRepaintProbe coloured(dragMaps);
    coloured.SetColourPreview(true);
    CBench colourDrag;
    colourDrag.AddProbe("drag_step_colour", [&] { coloured.DragStep(false); });
    // The refined pictures' repaints, which the event loop runs between the steps.
    colourDrag.AddProbe("drag_queued_colour", [&] { coloured.RunQueued(); });
    colourDrag.Run(kWarmUpRounds, kDragEvents);
    coloured.SetColourPreview(false);

    const double frameNs = frame.MedianNs("live_colour_frame");
    const double stepNs = plainDrag.MedianNs("drag_step");
    const double colourStepNs = colourDrag.MedianNs("drag_step_colour");
    const std::vector<std::pair<const char*, double>> figures = {
        {"live_colour_threads", threads},
        {"live_colour_frame_ms", frameNs / 1e6},
        // The work of every thread per point of the frame, in chain steps.
        {"live_colour_ratio_all", frameNs * threads / double(CLiveColour::kFirstPoints) / chain},
        {"drag_step_plain_ms", stepNs / 1e6},
        {"drag_step_colour_ms", colourStepNs / 1e6},
        {"drag_step_colour_extra_ms", (colourStepNs - stepNs) / 1e6},
    };
    for (const auto& [name, value] : figures)
        std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Random::Seed(1);
    const std::vector<Map> sixteenMaps = SixteenMaps();
    const auto threeDoc = MakeDocument(kThreeMaps);
    const auto sixteenDoc = MakeDocument(sixteenMaps);
    const auto onePageDoc = MakeDocument({kThreeMaps[0]});
    const auto threeOnDoc = MakeDocument(kThreeMaps, true);
    const auto sixteenOnDoc = MakeDocument(sixteenMaps, true);
    g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;

    std::vector<unsigned char> chainIndices(kChainSteps);
    for (unsigned char& k : chainIndices)
        k = static_cast<unsigned char>(Random::Next() % kThreeMaps.size());

    // "--posters": only the poster exports and their reference, the bare chain.
    if (argc > 1 && std::string_view(argv[1]) == "--posters") {
        CBench chainOnly;
        chainOnly.AddProbe("chain", [&] { RunChain(kThreeMaps, chainIndices); });
        chainOnly.Run(kWarmUpRounds, kRounds);
        const double chain = chainOnly.MedianNs("chain") / kChainSteps;
        std::printf("chain_ns_per_step: %.3f\n", chain);
        PrintPosterFigures(*threeDoc, *threeOnDoc, chain);
        return 0;
    }
    // "--live": only the coloured picture on the canvas, and the bare chain.
    if (argc > 1 && std::string_view(argv[1]) == "--live") {
        CBench chainOnly;
        chainOnly.AddProbe("chain", [&] { RunChain(kThreeMaps, chainIndices); });
        chainOnly.Run(kWarmUpRounds, kRounds);
        const double chain = chainOnly.MedianNs("chain") / kChainSteps;
        std::printf("chain_ns_per_step: %.3f\n", chain);
        const CRepaintProbe application({});
        PrintLiveFigures(*threeDoc, sixteenMaps, chain);
        return 0;
    }
    // "--library": only the opening of a long library for 导入IFS.
    if (argc > 1 && std::string_view(argv[1]) == "--library") {
        const CRepaintProbe application({});
        std::printf("library_open_1000_ms: %.3f\n", LibraryOpenMs());
        return 0;
    }

    CAttractorRenderer renderer;
    CDrawSurface layer = MakeSurface(kCanvasWidth, kCanvasHeight);
    const CTamselDoc& exportDoc = *threeDoc;
    const CSettingsRecord& exportSettings = exportDoc.Settings();
    const int exportWidth = int(CPictureLimits::TotalWidth(exportSettings));
    const int exportHeight = int(CPictureLimits::TotalHeight(exportSettings));
    CDrawSurface picture = MakeSurface(exportWidth, exportHeight);
    const auto renderExport = [&](const CTamselDoc& doc, bool showEffect) {
        renderer.RenderExport(picture, doc, showEffect, doc.Settings().m_nExportWidth,
                              doc.Settings().m_nExportHeight, doc.Settings().m_nMarginLeft,
                              doc.Settings().m_nMarginTop, exportWidth, exportHeight);
    };

    // The canvas layers of one repaint, each a different picture so no transfer is trivial.
    std::vector<CDrawSurface> layers;
    for (int i = 0; i < 5; ++i)
        layers.push_back(MakeSurface(kCanvasWidth, kCanvasHeight));
    renderer.RenderPreview(layers[1], *threeDoc);
    renderer.RenderEffect(layers[2], *sixteenDoc, true);
    renderer.RenderPreview(layers[3], *sixteenDoc);
    renderer.RenderEffect(layers[4], *threeDoc, true);
    const std::size_t layerBytes = std::size_t(kCanvasWidth) * kCanvasHeight * 4;

    CBench bench;
    bench.AddProbe("chain", [&] { RunChain(kThreeMaps, chainIndices); });
    bench.AddProbe("effect_3", [&] { renderer.RenderEffect(layer, *threeDoc, true); });
    bench.AddProbe("effect_16", [&] { renderer.RenderEffect(layer, *sixteenDoc, true); });
    bench.AddProbe("effect_fill", [&] { renderer.RenderEffect(layer, *threeDoc, false); });
    bench.AddProbe("preview_3", [&] { renderer.RenderPreview(layer, *threeDoc); });
    bench.AddProbe("preview_16", [&] { renderer.RenderPreview(layer, *sixteenDoc); });
    bench.AddProbe("preview_fill", [&] { renderer.RenderPreview(layer, *onePageDoc); });
    bench.AddProbe("export_3", [&] { renderExport(*threeDoc, true); });
    bench.AddProbe("export_16", [&] { renderExport(*sixteenDoc, true); });
    bench.AddProbe("export_fill", [&] { renderExport(*threeDoc, false); });
    bench.AddProbe("reference_3",
                   [&] { RunReference(kThreeMaps, layer, kReferencePoints, false); });
    bench.AddProbe("reference_16",
                   [&] { RunReference(sixteenMaps, layer, kReferencePoints, false); });
    bench.AddProbe("reference_jittered_3",
                   [&] { RunReference(kThreeMaps, layer, kReferencePoints, true); });
    bench.AddProbe("reference_jittered_16",
                   [&] { RunReference(sixteenMaps, layer, kReferencePoints, true); });
    bench.AddProbe("layer_pass",
                   [&] { std::memcpy(layers[0].Bits(), layers[1].Bits(), layerBytes); });
    bench.AddProbe("and_pass", [&] { AndPass(layers, layers[0]); });
    // The combination the view makes: all four layers in one pass.
    bench.AddProbe("compose",
                   [&] { layers[0].CopyAndFrom(layers[1], layers[2], layers[3], layers[4]); });
    // The minimal work of a repaint of the 16-page document: clear the preview layer, the plain
    // loop's preview points, one pass over the four layers the combination reads. With the
    // effect: both render layers cleared, both loops' points, one pass over the effect layer,
    // the only one whose pixels reach the window.
    bench.AddProbe("reference_repaint", [&] {
        Fill(layers[1], 0xFFFFFFFFu);
        RunReference(sixteenMaps, layers[1], CAttractorRenderer::kPreviewPoints, true);
        AndPass(layers, layers[0]);
    });
    bench.AddProbe("reference_repaint_effect", [&] {
        Fill(layers[1], 0xFFFFFFFFu);
        RunReference(sixteenMaps, layers[1], CAttractorRenderer::kPreviewPoints, true);
        Fill(layers[2], 0xFFFFE4E1u);
        RunReference(sixteenMaps, layers[2], CAttractorRenderer::kEffectPoints, false);
        std::memcpy(layers[0].Bits(), layers[2].Bits(), layerBytes);
    });
    // The same renders choosing the maps by probability; their fills are the same as above.
    bench.AddProbe("effect_on_3", [&] { renderer.RenderEffect(layer, *threeOnDoc, true); });
    bench.AddProbe("effect_on_16", [&] { renderer.RenderEffect(layer, *sixteenOnDoc, true); });
    bench.AddProbe("preview_on_3", [&] { renderer.RenderPreview(layer, *threeOnDoc); });
    bench.AddProbe("preview_on_16", [&] { renderer.RenderPreview(layer, *sixteenOnDoc); });
    bench.AddProbe("export_on_3", [&] { renderExport(*threeOnDoc, true); });
    bench.AddProbe("export_on_16", [&] { renderExport(*sixteenOnDoc, true); });
    bench.Run(kWarmUpRounds, kRounds);

    // A repaint as a mouse movement asks for it, through a real canvas view with 16 pages, and
    // a drag over it: a round sends one movement of the drag, so its figures are per movement.
    CRepaintProbe repaint(sixteenMaps);
    CRepaintProbe repaint3(kThreeMaps);
    // Ten thousand pages, the three maps of the 3-page document again and again: the preview
    // draws the same attractor, so what the page count costs shows. The drag moves the head.
    std::vector<Map> tenThousandMaps;
    for (int i = 0; i < 10000; ++i)
        tenThousandMaps.push_back(kThreeMaps[std::size_t(i) % kThreeMaps.size()]);
    CRepaintProbe large(tenThousandMaps);
    CBench view;
    view.AddProbe("repaint", [&] { repaint.Repaint(false); });
    view.AddProbe("repaint_3", [&] { repaint3.Repaint(false); });
    view.AddProbe("move_3", [&] { repaint3.Move(); });
    // What the IFS 信息 window computes on the window's thread at every update notice: the
    // rows of 16 pages, the verdict and the similarity dimension (its worker makes the box).
    double infoSink = 0;
    view.AddProbe("info_update_16", [&] {
        const CIfsInfo info(sixteenDoc->GetPageHead());
        infoSink += info.SimilarityDimension().value_or(0) + info.Maps().back().ratio;
    });
    view.AddProbe("move_10k", [&] { large.Move(); });
    view.AddProbe("drag_step_10k", [&] { large.DragStep(false); });
    view.AddProbe("drag_queued_10k", [&] { large.RunQueued(); });
    view.AddProbe("repaint_effect", [&] { repaint.Repaint(true); });
    view.AddProbe("drag_step", [&] { repaint.DragStep(false); });
    view.AddProbe("drag_queued", [&] { repaint.RunQueued(); });
    view.AddProbe("drag_step_effect", [&] { repaint.DragStep(true); });
    view.AddProbe("drag_queued_effect", [&] { repaint.RunQueued(); });
    // The same drag with IFS 信息 open on the document: its figures made at every step, and
    // whatever it starts on the window's thread; the figures it is sent back run with the
    // queued events.
    CRepaintProbe withInfo(sixteenMaps);
    withInfo.OpenInfoWindow();
    view.AddProbe("drag_with_info", [&] { withInfo.DragStep(false); });
    view.AddProbe("drag_with_info_queued", [&] { withInfo.RunQueued(); });
    view.Run(kWarmUpRounds, kDragEvents);
    // Its box count would start once the pages are still, and share the processors with the
    // probes below.
    withInfo.CloseInfoWindow();
    const double repaintNs = view.MedianNs("repaint");
    const double repaintEffectNs = view.MedianNs("repaint_effect");
    if (infoSink < 0)
        std::printf("%f\n", infoSink);

    // The box-counting dimension of the 3-page document on all cores, as the info window
    // measures it in the background.
    std::vector<double> boxDimensionNs;
    {
        const std::vector<Map> maps = CIfsInfo(threeDoc->GetPageHead()).FiniteDrawnMaps();
        const CAttractorBox box(maps);
        const int threads = QThread::idealThreadCount();
        for (int i = 0; i < 5; ++i) {
            CExportProgress progress;
            CBoxDimension::Result result;
            const auto start = std::chrono::steady_clock::now();
            CBoxDimension::Measure(maps, box.Outer(), threads, progress, result);
            boxDimensionNs.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count()));
        }
    }

    // The box of the maple leaf whose hull once grew to millions of corners (10 s, 2.4 GB), as
    // the info window's worker computes it before the box count.
    std::vector<double> mapleBoxNs;
    {
        const std::vector<Map> maple = {{0.07, 0.01, 0, 0.01, 0, 0.51},
                                        {0, 0.52, -0.45, 0.5, -0.75, 0.51},
                                        {0.45, -0.49, 0.47, 0.47, -1, -0.74},
                                        {0.49, 0, 0, 0, 1.51, 0.02}};
        double errorSink = 0;
        for (int i = 0; i < 9; ++i) {
            const auto start = std::chrono::steady_clock::now();
            errorSink += CAttractorBox(maple).Error();
            mapleBoxNs.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count()));
        }
        if (errorSink < 0)
            std::printf("%f\n", errorSink);
    }

    // Large documents, a few rounds each: an import of 1,000 lines into an empty document with
    // its view on screen and one repaint of the result after an update notice; opening the page
    // editor of a document of 1,000,000 pages.
    const QTemporaryDir importDir;
    const QString importPath = WriteIfsFile(importDir, 1000);
    CRepaintProbe importView({});
    // Its page editor is the program's own window.
    CDialogEditors editors;
    // Made by one import, one undo step, rather than a million steps of "增加页".
    auto million = std::make_unique<CTamselDoc>(CDocumentHost::Console(), &editors);
    {
        const QTemporaryDir millionDir;
        QString error;
        if (!million->ImportIfs(WriteIfsFile(millionDir, 1000000), error)) {
            std::fprintf(stderr, "tamsel-bench: %s\n", qPrintable(error));
            std::exit(1);
        }
    }
    // Undo and redo of deleting the oldest of 10,000 pages: the step finds its place by
    // walking the list.
    CTamselDoc tenThousand;
    for (int i = 0; i < 10000; ++i)
        tenThousand.OnAddPage();
    CCopyPage* oldest = tenThousand.GetPageHead();
    while (oldest->m_pNext)
        oldest = oldest->m_pNext;
    tenThousand.SelectPage(oldest);
    tenThousand.OnDeletePage();
    CBench heavy;
    heavy.AddProbe("import_1000", [&] {
        QString error;
        if (!importView.Document().ImportIfs(importPath, error)) {
            std::fprintf(stderr, "tamsel-bench: %s\n", qPrintable(error));
            std::exit(1);
        }
    });
    heavy.AddProbe("repaint_1000", [&] { importView.Update(); });
    heavy.AddProbe("import_reset", [&] { importView.Document().OnNewDocument(); });
    heavy.AddProbe("editor_open_1m", [&] {
        million->OnEditPage();
        QCoreApplication::processEvents();
    });
    heavy.AddProbe("editor_close_1m", [&] {
        static_cast<CTSCtrl&>(*million->m_pPageEditor).Window()->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    heavy.AddProbe("undo_redo_10k", [&] {
        tenThousand.OnEditUndo();
        tenThousand.OnEditRedo();
    });
    heavy.Run(2, 9);
    const double libraryOpenMs = LibraryOpenMs();

    const double chain = bench.MedianNs("chain") / kChainSteps;
    const auto referencePerPoint = [&](const char* name) {
        return bench.MedianNs(name) / kReferencePoints;
    };
    const double reference3 = referencePerPoint("reference_3");
    const double reference16 = referencePerPoint("reference_16");
    const double referenceJittered3 = referencePerPoint("reference_jittered_3");
    const double referenceJittered16 = referencePerPoint("reference_jittered_16");
    const double exportPoints =
        double(exportSettings.m_nExportWidth) * exportSettings.m_nExportHeight;
    // Per point: the cost of a render beyond its fill alone, divided by its points.
    const auto perPoint = [&](const char* name, const char* fill, double points) {
        return bench.MedianDifferenceNs(name, fill) / points;
    };
    const double effect3 = perPoint("effect_3", "effect_fill", CAttractorRenderer::kEffectPoints);
    const double effect16 = perPoint("effect_16", "effect_fill", CAttractorRenderer::kEffectPoints);
    const double preview3 =
        perPoint("preview_3", "preview_fill", CAttractorRenderer::kPreviewPoints);
    const double preview16 =
        perPoint("preview_16", "preview_fill", CAttractorRenderer::kPreviewPoints);
    const double effectOn3 =
        perPoint("effect_on_3", "effect_fill", CAttractorRenderer::kEffectPoints);
    const double effectOn16 =
        perPoint("effect_on_16", "effect_fill", CAttractorRenderer::kEffectPoints);
    const double previewOn3 =
        perPoint("preview_on_3", "preview_fill", CAttractorRenderer::kPreviewPoints);
    const double previewOn16 =
        perPoint("preview_on_16", "preview_fill", CAttractorRenderer::kPreviewPoints);

    const double referenceRepaint = bench.MedianNs("reference_repaint");
    const double referenceRepaintEffect = bench.MedianNs("reference_repaint_effect");

    const std::vector<std::pair<const char*, double>> figures = {
        {"chain_ns_per_step", chain},
        {"effect_ns_per_point_3", effect3},
        {"effect_ns_per_point_16", effect16},
        {"preview_ns_per_point_3", preview3},
        {"preview_ns_per_point_16", preview16},
        {"export_ns_per_point_3", perPoint("export_3", "export_fill", exportPoints)},
        {"export_ns_per_point_16", perPoint("export_16", "export_fill", exportPoints)},
        // The same renders with the maps chosen by probability.
        {"effect_ns_per_point_on_3", effectOn3},
        {"effect_ns_per_point_on_16", effectOn16},
        {"preview_ns_per_point_on_3", previewOn3},
        {"preview_ns_per_point_on_16", previewOn16},
        {"export_ns_per_point_on_3", perPoint("export_on_3", "export_fill", exportPoints)},
        {"export_ns_per_point_on_16", perPoint("export_on_16", "export_fill", exportPoints)},
        {"reference_ns_per_point_3", reference3},
        {"reference_ns_per_point_16", reference16},
        {"reference_jittered_ns_per_point_3", referenceJittered3},
        {"reference_jittered_ns_per_point_16", referenceJittered16},
        {"effect_ratio_3", effect3 / reference3},
        {"effect_ratio_16", effect16 / reference16},
        {"preview_ratio_3", preview3 / referenceJittered3},
        {"preview_ratio_16", preview16 / referenceJittered16},
        {"effect_ratio_on_3", effectOn3 / reference3},
        {"effect_ratio_on_16", effectOn16 / reference16},
        {"preview_ratio_on_3", previewOn3 / referenceJittered3},
        {"preview_ratio_on_16", previewOn16 / referenceJittered16},
        {"layer_pass_ms", bench.MedianNs("layer_pass") / 1e6},
        {"and_pass_ms", bench.MedianNs("and_pass") / 1e6},
        {"compose_ms", bench.MedianNs("compose") / 1e6},
        {"compose_ratio", bench.MedianNs("compose") / bench.MedianNs("and_pass")},
        {"render_preview_ms", bench.MedianNs("preview_3") / 1e6},
        {"render_effect_ms", bench.MedianNs("effect_3") / 1e6},
        {"reference_repaint_ms", referenceRepaint / 1e6},
        {"reference_repaint_effect_ms", referenceRepaintEffect / 1e6},
        {"repaint_ms", repaintNs / 1e6},
        {"repaint_effect_ms", repaintEffectNs / 1e6},
        {"repaint_ratio", repaintNs / referenceRepaint},
        {"repaint_effect_ratio", repaintEffectNs / referenceRepaintEffect},
        {"drag_step_ms", view.MedianNs("drag_step") / 1e6},
        {"drag_step_effect_ms", view.MedianNs("drag_step_effect") / 1e6},
        // The same step with IFS 信息 open on the document, next to drag_step_ms.
        {"drag_with_info_ms", view.MedianNs("drag_with_info") / 1e6},
        // A drag step is a repaint and a page change: it divides by the repaint's reference.
        {"drag_ratio", view.MedianNs("drag_step") / referenceRepaint},
        {"drag_effect_ratio", view.MedianNs("drag_step_effect") / referenceRepaintEffect},
        // Not part of the step: the page editor repaints its fields from the event loop.
        {"drag_editor_repaint_ms", view.MedianNs("drag_queued") / 1e6},
        // Large documents, each next to the repaint of the 3-page document.
        {"repaint_3_ms", view.MedianNs("repaint_3") / 1e6},
        {"move_3_ms", view.MedianNs("move_3") / 1e6},
        {"info_update_16_ms", view.MedianNs("info_update_16") / 1e6},
        {"box_dimension_ms", MedianOf(boxDimensionNs) / 1e6},
        {"attractor_box_maple_ms", MedianOf(mapleBoxNs) / 1e6},
        {"move_10k_ms", view.MedianNs("move_10k") / 1e6},
        {"drag_step_10k_ms", view.MedianNs("drag_step_10k") / 1e6},
        {"editor_open_1m_ms", heavy.MedianNs("editor_open_1m") / 1e6},
        {"import_1000_ms", heavy.MedianNs("import_1000") / 1e6},
        // Until the chooser of a 1,000-entry library is on screen; its pictures come after.
        {"library_open_1000_ms", libraryOpenMs},
        {"repaint_1000_ms", heavy.MedianNs("repaint_1000") / 1e6},
        {"undo_redo_10k_ms", heavy.MedianNs("undo_redo_10k") / 1e6},
    };
    for (const auto& [name, value] : figures)
        std::printf("%s: %.3f\n", name, value);
    std::fflush(stdout);

    PrintLiveFigures(*threeDoc, sixteenMaps, chain);
    PrintPosterFigures(*threeDoc, *threeOnDoc, chain);
    return 0;
}
