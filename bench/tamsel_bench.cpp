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
// without points), divided by its points; the ratios divide that by one step of the bare
// multiply-add chain, the latency bound of the chaos game.

#include "CRepaintProbe.h"
#include "canvas/CAttractorRenderer.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "platform/CDrawSurface.h"
#include "platform/Random.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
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
constexpr int kWarmUpRounds = 10;
constexpr int kRounds = 150;
// The movements of each drag probe, measured after the warm-up rounds.
constexpr int kDragEvents = 200;

using Map = std::array<double, 6>; // a, b, c, d, e, f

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
// whatever a settings file may say.
std::unique_ptr<CTamselDoc> MakeDocument(const std::vector<Map>& maps)
{
    auto doc = std::make_unique<CTamselDoc>();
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

} // namespace

int main()
{
    Random::Seed(1);
    const std::vector<Map> sixteenMaps = SixteenMaps();
    const auto threeDoc = MakeDocument(kThreeMaps);
    const auto sixteenDoc = MakeDocument(sixteenMaps);
    const auto onePageDoc = MakeDocument({kThreeMaps[0]});
    g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;

    std::vector<unsigned char> chainIndices(kChainSteps);
    for (unsigned char& k : chainIndices)
        k = static_cast<unsigned char>(Random::Next() % kThreeMaps.size());

    CAttractorRenderer renderer;
    CDrawSurface layer = MakeSurface(kCanvasWidth, kCanvasHeight);
    const CTamselDoc& exportDoc = *threeDoc;
    const CSettingsRecord& exportSettings = exportDoc.Settings();
    const int exportWidth = exportSettings.m_nMarginLeft + exportSettings.m_nExportWidth +
                            exportSettings.m_nMarginRight;
    const int exportHeight = exportSettings.m_nMarginTop + exportSettings.m_nExportHeight +
                             exportSettings.m_nMarginBottom;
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
    bench.AddProbe("layer_pass",
                   [&] { std::memcpy(layers[0].Bits(), layers[1].Bits(), layerBytes); });
    bench.AddProbe("compose", [&] {
        layers[0].CopyFrom(layers[1]);
        layers[0].AndFrom(layers[2]);
        layers[0].AndFrom(layers[3]);
        layers[0].AndFrom(layers[4]);
    });
    bench.Run(kWarmUpRounds, kRounds);

    // A repaint as a mouse movement asks for it, through a real canvas view with 16 pages, and
    // a drag over it: a round sends one movement of the drag, so its figures are per movement.
    CRepaintProbe repaint(sixteenMaps);
    CBench view;
    view.AddProbe("repaint", [&] { repaint.Repaint(false); });
    view.AddProbe("repaint_effect", [&] { repaint.Repaint(true); });
    view.AddProbe("drag_step", [&] { repaint.DragStep(false); });
    view.AddProbe("drag_queued", [&] { repaint.RunQueued(); });
    view.AddProbe("drag_step_effect", [&] { repaint.DragStep(true); });
    view.AddProbe("drag_queued_effect", [&] { repaint.RunQueued(); });
    view.Run(kWarmUpRounds, kDragEvents);
    const double repaintNs = view.MedianNs("repaint");
    const double repaintEffectNs = view.MedianNs("repaint_effect");

    const double chain = bench.MedianNs("chain") / kChainSteps;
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

    // The kernels of a repaint's work: the renders of its pages, the combination of the layers
    // and one layer pass for the copy to the window.
    const double repaintKernels =
        bench.MedianNs("preview_16") + bench.MedianNs("compose") + bench.MedianNs("layer_pass");
    const double repaintEffectKernels = repaintKernels + bench.MedianNs("effect_16");

    const std::vector<std::pair<const char*, double>> figures = {
        {"chain_ns_per_step", chain},
        {"effect_ns_per_point_3", effect3},
        {"effect_ns_per_point_16", effect16},
        {"preview_ns_per_point_3", preview3},
        {"preview_ns_per_point_16", preview16},
        {"export_ns_per_point_3", perPoint("export_3", "export_fill", exportPoints)},
        {"export_ns_per_point_16", perPoint("export_16", "export_fill", exportPoints)},
        {"effect_ratio_3", effect3 / chain},
        {"effect_ratio_16", effect16 / chain},
        {"preview_ratio_3", preview3 / chain},
        {"preview_ratio_16", preview16 / chain},
        {"layer_pass_ms", bench.MedianNs("layer_pass") / 1e6},
        {"compose_ms", bench.MedianNs("compose") / 1e6},
        {"render_preview_ms", bench.MedianNs("preview_3") / 1e6},
        {"render_effect_ms", bench.MedianNs("effect_3") / 1e6},
        {"repaint_ms", repaintNs / 1e6},
        {"repaint_effect_ms", repaintEffectNs / 1e6},
        {"repaint_ratio", repaintNs / repaintKernels},
        {"repaint_effect_ratio", repaintEffectNs / repaintEffectKernels},
        {"drag_step_ms", view.MedianNs("drag_step") / 1e6},
        {"drag_step_effect_ms", view.MedianNs("drag_step_effect") / 1e6},
        {"drag_ratio", view.MedianNs("drag_step") / repaintNs},
        {"drag_effect_ratio", view.MedianNs("drag_step_effect") / repaintEffectNs},
        // Not part of the step: the page editor repaints its fields from the event loop.
        {"drag_editor_repaint_ms", view.MedianNs("drag_queued") / 1e6},
    };
    for (const auto& [name, value] : figures)
        std::printf("%s: %.3f\n", name, value);
    return 0;
}
