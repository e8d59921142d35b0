#include "CTemporaryWorkingDir.h"
#include "TestMain.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"
#include "render/CAttractorRenderer.h"
#include "render/CExportProgress.h"
#include "render/CFittedRender.h"
#include "render/CHitMask.h"
#include "render/CMapChooser.h"
#include "render/CMapTable.h"
#include "render/PixelLanes.h"

#include <QRect>
#include <QTest>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// Every allocation of the test program passes through here, so a test can show that a render
// call makes none.
namespace {
long g_nAllocations = 0;
}
void* operator new(std::size_t size)
{
    ++g_nAllocations;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using Map = std::array<double, 6>; // a, b, c, d, e, f

enum class Variant
{
    Preview,
    Effect,
    Export,
};

constexpr COLORREF kPaper = RGB(250, 240, 200);
constexpr COLORREF kBackground = RGB(20, 30, 40);
constexpr COLORREF kPen = RGB(200, 10, 90);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const QList<Map> kSierpinski = {
    {0.5, 0, 0, 0.5, -0.25, 0}, {0.5, 0, 0, 0.5, 0.25, 0}, {0.5, 0, 0, 0.5, 0, 0.5}};
// Both maps move a point 1/64 to the right: the n-th position is (n / 64, 0) whatever is drawn.
const QList<Map> kWalkRight = {{1, 0, 0, 1, 1.0 / 64, 0}, {1, 0, 0, 1, 1.0 / 64, 0}};

// Pages as a user makes them: the generator's random coefficients.
QList<Map> RandomMaps(int count, std::uint32_t seed)
{
    Random::Seed(seed);
    QList<Map> maps;
    for (int i = 0; i < count; ++i) {
        const CCopyPage page;
        maps.append({page.m_a, page.m_b, page.m_c, page.m_d, page.m_e, page.m_f});
    }
    return maps;
}

// One render call and everything it reads.
struct Scene
{
    Variant variant = Variant::Preview;
    QList<Map> maps; // in page-list order, head first
    bool showEffect = true;
    float canvasZoom = 1.0f;
    float imageZoom = 1.0f;
    float density = 1.0f;
    QSize canvas;
    QSize surface;
    // RenderExport's arguments
    int width = 600;
    int height = 600;
    int left = 50;
    int top = 50;
    int totalWidth = 700;
    int totalHeight = 700;
    Random::State seed = 1;
    // The pages' probabilities in page-list order (none: the default), and the document's
    // switch that chooses the maps by them.
    QList<double> probabilities;
    bool byProbability = false;
};

// A canvas large enough to show the origin row and mirrored pictures; the export picture of
// the default settings.
Scene MakeScene(Variant variant, const QList<Map>& maps, float canvasZoom = 1.0f)
{
    Scene scene;
    scene.variant = variant;
    scene.maps = maps;
    scene.canvasZoom = canvasZoom;
    if (variant == Variant::Export)
        scene.surface = {700, 700};
    else
        scene.canvas = scene.surface = {1400, 1300};
    return scene;
}

std::unique_ptr<CTamselDoc> MakeDocument(const Scene& scene)
{
    auto doc = std::make_unique<CTamselDoc>();
    for (auto map = scene.maps.crbegin(); map != scene.maps.crend(); ++map) {
        doc->AddPageWith(*map);
    }
    CCopyPage* page = doc->GetPageHead();
    for (const double probability : scene.probabilities) {
        page->SetProbability(probability);
        page = page->m_pNext;
    }
    doc->SetUsesProbabilities(scene.byProbability);
    doc->m_nCanvasWidth = scene.canvas.width();
    doc->m_nCanvasHeight = scene.canvas.height();
    doc->Settings().m_clrPaper = kPaper;
    doc->Settings().m_clrBackground = kBackground;
    doc->Settings().m_clrPen = kPen;
    return doc;
}

CDrawSurface MakeSurface(QSize size)
{
    CDrawSurface surface;
    if (!surface.Create(size.width(), size.height()))
        qFatal("cannot allocate a test surface");
    return surface;
}

// Seeds the generator, sets the settings and renders the scene with the program's renderer.
void Render(CDrawSurface& surface, const CTamselDoc& doc, const Scene& scene)
{
    g_fCanvasZoom = scene.canvasZoom;
    g_fImageZoom = scene.imageZoom;
    g_fPointDensity = scene.density;
    Random::Seed(scene.seed);
    CAttractorRenderer renderer;
    switch (scene.variant) {
    case Variant::Preview:
        renderer.RenderPreview(surface, doc);
        break;
    case Variant::Effect:
        renderer.RenderEffect(surface, doc, scene.showEffect);
        break;
    case Variant::Export:
        renderer.RenderExport(surface, doc, scene.showEffect, scene.width, scene.height, scene.left,
                              scene.top, scene.totalWidth, scene.totalHeight);
        break;
    }
}

int ClampToInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void FillRectangle(CDrawSurface& surface, int left, int top, int right, int bottom, CPen pen,
                   COLORREF brush)
{
    surface.SelectPen(pen);
    surface.SelectBrush(CBrush{brush});
    surface.Rectangle(left, top, right, bottom);
}

// What every variant draws before its points.
void ReferenceFill(CDrawSurface& surface, const Scene& scene)
{
    const int width = scene.canvas.width(), height = scene.canvas.height();
    switch (scene.variant) {
    case Variant::Preview:
        FillRectangle(surface, 0, 0, width, height, CPen{}, kWhite);
        break;
    case Variant::Effect:
        FillRectangle(surface, 0, 0, width, height, CPen{}, kBackground);
        break;
    case Variant::Export:
        FillRectangle(surface, 0, 0, scene.totalWidth, scene.totalHeight, CPen{}, kPaper);
        FillRectangle(surface, scene.left, scene.top,
                      ClampToInt((long long)scene.left + scene.width),
                      ClampToInt((long long)scene.top + scene.height),
                      CPen{PenStyle::Solid, 2, kBackground}, kBackground);
        break;
    }
}

// The maps a scene draws and the map that a draw's value chooses, found without the renderer:
// by probability the pages above 0, the value r choosing the page whose share of the sum holds
// the middle (2 r + 1) / 65536 of it, in integers for probabilities that are multiples of 1/64
// (with a largest one that a power of two divides, so that the renderer's shares of it are
// exact too); else the first 16 pages, r % count.
struct ReferenceChoice
{
    QList<Map> maps;
    QList<long long> upTo; // the sums of the 64ths before each page and of all; none: r % count

    qsizetype operator()(int r) const
    {
        if (upTo.isEmpty())
            return r % maps.size();
        qsizetype k = 0;
        while (k + 1 < maps.size() && (2LL * r + 1) * upTo.last() >= 65536 * upTo[k + 1])
            ++k;
        return k;
    }
};

ReferenceChoice ChoiceOf(const Scene& scene)
{
    ReferenceChoice choice;
    if (!scene.byProbability) {
        choice.maps = scene.maps.mid(0, 16);
        return choice;
    }
    choice.upTo = {0};
    for (qsizetype i = 0; i < scene.maps.size(); ++i) {
        const double p = i < scene.probabilities.size() ? scene.probabilities[i] : 1.0;
        if (p > 0 && choice.maps.size() < 256) {
            choice.maps.append(scene.maps[i]);
            choice.upTo.append(choice.upTo.last() + std::llround(p * 64));
        }
    }
    return choice;
}

// One step of the plain chaos game: one Random::Next() chooses the map.
void ReferenceStep(const ReferenceChoice& choice, double& x, double& y)
{
    const Map& m = choice.maps[choice(Random::Next())];
    const double nx = m[0] * x + m[1] * y + m[4];
    y = m[2] * x + m[3] * y + m[5];
    x = nx;
}

// The scene's mapping with its divisions as written, and a bounds-checked SetPixel.
void ReferencePlot(CDrawSurface& surface, const Scene& scene, double x, double y, COLORREF colour)
{
    const double z = scene.canvasZoom, p = scene.imageZoom;
    long long px, py;
    if (scene.variant == Variant::Export) {
        const double originX = double(scene.left) + double(scene.width / 2);
        const double originY = double(scene.top) + double(scene.height);
        px = CanvasMapping::TruncToInt(originX + 600.0 * x * p / z);
        py = CanvasMapping::TruncToInt(originY - 600.0 * y * p / z);
    } else {
        px = 700LL + CanvasMapping::TruncToInt(600.0 * x / z);
        py = 650LL - CanvasMapping::TruncToInt(600.0 * y / z);
    }
    if (px >= 0 && py >= 0 && px < surface.Width() && py < surface.Height())
        surface.SetPixel(int(px), int(py), colour);
}

// The plain chaos game the renderer must match bit for bit: one Random::Next() per draw, the
// divisions of the mappings as written, and a bounds-checked SetPixel per point.
void ReferenceRender(CDrawSurface& surface, const Scene& scene)
{
    Random::Seed(scene.seed);
    ReferenceFill(surface, scene);
    if (scene.variant != Variant::Preview && !scene.showEffect)
        return;
    const ReferenceChoice choice = ChoiceOf(scene);
    if (choice.maps.size() < 2)
        return;
    long long count = scene.variant == Variant::Preview ? 200000 : 1000000;
    if (scene.variant == Variant::Export) {
        const float density = scene.density <= 1.0f ? 1.0f : scene.density;
        const float points = float((long long)scene.width * scene.height) * density;
        count = points > 0 ? (long long)points : 0;
    }
    double x = 0, y = 0;
    for (int i = 0; i < 20; ++i)
        ReferenceStep(choice, x, y);
    for (long long i = 0; i < count; ++i) {
        ReferenceStep(choice, x, y);
        COLORREF colour = kPen;
        if (scene.variant == Variant::Preview) {
            const int r1 = Random::Next(), r2 = Random::Next(), r3 = Random::Next();
            colour = RGB(60 + r1 % 10, 205 + r2 % 10, 30 + r3 % 10);
        }
        ReferencePlot(surface, scene, x, y, colour);
    }
}

bool SamePixels(const CDrawSurface& a, const CDrawSurface& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + std::size_t(a.Width()) * a.Height(), b.Bits());
}

// The first pixel where two surfaces differ, or (-1, -1).
QPoint FirstDifference(const CDrawSurface& a, const CDrawSurface& b)
{
    if (SamePixels(a, b))
        return {-1, -1};
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return {0, 0};
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return {x, y};
    return {-1, -1};
}

CDrawSurface FillOnly(const Scene& scene)
{
    CDrawSurface fill = MakeSurface(scene.surface);
    ReferenceFill(fill, scene);
    return fill;
}

// The pixels of `surface` that differ from the fill alone.
QList<QPoint> PointsOverFill(const CDrawSurface& surface, const Scene& scene)
{
    const CDrawSurface fill = FillOnly(scene);
    QList<QPoint> points;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            if (surface.GetPixel(x, y) != fill.GetPixel(x, y))
                points.append({x, y});
    return points;
}

// The generator state after `draws` calls of Random::Next() from `seed`.
Random::State StateAfter(Random::State seed, long long draws)
{
    Random::Seed(seed);
    for (long long i = 0; i < draws; ++i)
        Random::Next();
    return Random::g_nState;
}

// The export's points drawn as a hit mask over the whole picture on `threads` threads, from the
// scene's seed; the generator is left where the mask render leaves it.
CHitMask RenderMask(const CTamselDoc& doc, const Scene& scene, int threads)
{
    g_fCanvasZoom = scene.canvasZoom;
    g_fImageZoom = scene.imageZoom;
    g_fPointDensity = scene.density;
    CAttractorRenderer renderer;
    renderer.CollectMaps(doc.GetPageHead(), doc.UsesProbabilities());
    CHitMask mask;
    if (!mask.Create(scene.totalWidth, scene.totalHeight))
        qFatal("cannot allocate a test mask");
    Random::State state = scene.seed;
    CExportProgress progress;
    if (!renderer.RenderExportMask(mask, state,
                                   CAttractorRenderer::ExportPointCount(scene.width, scene.height),
                                   scene.width, scene.height, scene.left, scene.top,
                                   scene.canvasZoom, scene.imageZoom, threads, progress))
        qFatal("an uncancelled mask render failed");
    Random::g_nState = state;
    return mask;
}

bool SameMasks(const CHitMask& a, const CHitMask& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Row(0), a.Row(0) + a.WordsPerRow() * std::size_t(a.Height()), b.Row(0));
}

// An export scene of `points` points (a whole number of rows of a 600-pixel-wide inner area).
Scene ExportSceneOf(const QList<Map>& maps, long long points, float canvasZoom = 1.0f)
{
    Scene scene = MakeScene(Variant::Export, maps, canvasZoom);
    scene.height = int(points / scene.width);
    scene.totalHeight = scene.height + 100;
    scene.surface = {scene.totalWidth, scene.totalHeight};
    return scene;
}

QList<Variant> AllVariants()
{
    return {Variant::Preview, Variant::Effect, Variant::Export};
}

const char* NameOf(Variant variant)
{
    switch (variant) {
    case Variant::Preview:
        return "preview";
    case Variant::Effect:
        return "effect";
    case Variant::Export:
        return "export";
    }
    return "";
}

} // namespace

Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(Variant)

// Attractors whose pixels are known without the renderer: tilings of the unit square
// [-0.5, 0.5] x [0, 1] (or, for two maps, of its lower part, a rectangle of side ratio sqrt 2
// made of two halves turned a quarter and shrunk by 1/sqrt 2), whose attractor is the whole tile.
constexpr double kHalfRoot2 = 0.70710678118654752440;

QList<Map> GridTiling(int columns, int rows)
{
    QList<Map> maps;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            maps.append({1.0 / columns, 0, 0, 1.0 / rows, (column + 0.5) / columns - 0.5,
                         double(row) / rows});
    return maps;
}

struct Tiling
{
    QList<Map> maps;
    double top; // the tile is [-0.5, 0.5] x [0, top]
};

// Two maps, or a grid of 4, 6, 8, 9 or 16 cells.
Tiling TilingOf(int maps)
{
    if (maps == 2)
        return {{{0, -kHalfRoot2, kHalfRoot2, 0, 0, kHalfRoot2 / 2},
                 {0, -kHalfRoot2, kHalfRoot2, 0, 0.5, kHalfRoot2 / 2}},
                kHalfRoot2};
    const int columns = maps % 3 == 0 ? 3 : maps == 4 ? 2 : 4;
    return {GridTiling(columns, maps / columns), 1};
}

// An export of `side` x `side` pixels with no margins, in which the unit square fills the
// picture: pixel (X, Y) is the world's [(X - side / 2) / side, ...) x (..., (side - Y) / side].
Scene UnitSquareExport(const QList<Map>& maps, int side, float density, Random::State seed)
{
    Scene scene = MakeScene(Variant::Export, maps);
    scene.width = scene.height = scene.totalWidth = scene.totalHeight = side;
    scene.left = scene.top = 0;
    scene.surface = {side, side};
    scene.imageZoom = float(side) / 600;
    scene.density = density;
    scene.seed = seed;
    return scene;
}

// The pixels of an export mask whose centre lies in the tile [-0.5, 0.5] x [0, top], and how
// many of them are hit.
struct TileCover
{
    long long pixels = 0;
    long long hits = 0;
};

TileCover CoverOf(const CHitMask& mask, double top)
{
    TileCover cover;
    const int side = mask.Width();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((side - y - 0.5) / side < top) {
                ++cover.pixels;
                cover.hits += mask.Test(x, y);
            }
    return cover;
}

long long HitCount(const CHitMask& mask)
{
    long long hits = 0;
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            hits += mask.Test(x, y);
    return hits;
}

// The chaos game with a source of randomness of its own (a 64-bit Mersenne twister, equal
// chances), drawn as the export maps a world point to a pixel.
CHitMask IndependentChaosGame(const QList<Map>& maps, const Scene& scene, unsigned seed)
{
    CHitMask mask;
    if (!mask.Create(scene.totalWidth, scene.totalHeight))
        qFatal("cannot allocate a test mask");
    std::mt19937_64 source(seed);
    std::uniform_int_distribution<qsizetype> choose(0, maps.size() - 1);
    const double scale = 600.0 * double(scene.imageZoom) / double(scene.canvasZoom);
    const double originX = scene.left + scene.width / 2, originY = scene.top + scene.height;
    const long long points = (long long)scene.width * scene.height * (long long)scene.density;
    double x = 0, y = 0;
    for (long long i = -CAttractorRenderer::kWarmUpSteps; i < points; ++i) {
        const Map& m = maps[choose(source)];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
        const double px = originX + x * scale, py = originY - y * scale;
        if (i >= 0 && px >= 0 && py >= 0 && px < scene.totalWidth && py < scene.totalHeight)
            mask.Words()[std::size_t(py) * mask.WordsPerRow() + (std::size_t(px) >> 6)] |=
                std::uint64_t(1) << (std::size_t(px) & 63);
    }
    return mask;
}

// Pixels hit in both masks and in either.
std::pair<long long, long long> BothAndEither(const CHitMask& a, const CHitMask& b)
{
    long long both = 0, either = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            both += a.Test(x, y) && b.Test(x, y);
            either += a.Test(x, y) || b.Test(x, y);
        }
    return {both, either};
}

// The maps moved by (dx, dy): x -> A (x - d) + b + d draws the attractor shifted by d.
QList<Map> Shifted(QList<Map> maps, double dx, double dy)
{
    for (Map& m : maps) {
        m[4] += dx - (m[0] * dx + m[1] * dy);
        m[5] += dy - (m[2] * dx + m[3] * dy);
    }
    return maps;
}

// Probabilities for `count` pages in 64ths, some 0, the first the largest, 1 (ReferenceChoice).
QList<double> SomeProbabilities(int count)
{
    QList<double> probabilities;
    for (int i = 0; i < count; ++i)
        probabilities.append(i == 0 ? 1.0 : i % 5 == 2 ? 0.0 : (i * 37 % 63 + 1) / 64.0);
    return probabilities;
}

// Maps that each put every point on a row of its own, y = (i + 1) / 32, 18.75 pixels apart at
// 600 pixels a unit, and move it right by 600 / 512 = 1.17 pixels a step: every point lands on
// a column of its own, so the lit pixels of a map's row are the draws that chose the map.
QList<Map> RowMaps(int count)
{
    QList<Map> maps;
    for (int i = 0; i < count; ++i)
        maps.append({1, 0, 0, 0, 1.0 / 512, (i + 1) / 32.0});
    return maps;
}

// The scene of `variant` (Export: the mask as well) in which the rows of RowMaps(count) and
// thousands of columns lie on the picture. The export's later chunks, which start again at
// the origin, begin 2,401 pixels to the right of it, beyond the picture.
Scene RowScene(Variant variant, int count)
{
    Scene scene = MakeScene(variant, RowMaps(count));
    if (variant == Variant::Export) {
        scene.width = scene.totalWidth = 4800;
        scene.height = scene.totalHeight = 450;
        scene.left = scene.top = 0;
        scene.surface = {scene.totalWidth, scene.totalHeight};
    } else {
        scene.canvas = scene.surface = {6000, 700};
    }
    return scene;
}

// The hits of each map's row of a RowScene, told by `lit`; false when a point lies off every
// row.
bool CountRowHits(const Scene& scene, int count, const std::function<bool(int, int)>& lit,
                  QList<long long>& hits)
{
    const double originY = scene.variant == Variant::Export ? scene.top + scene.height : 650;
    hits = QList<long long>(count, 0);
    for (int y = 0; y < scene.surface.height(); ++y)
        for (int x = 0; x < scene.surface.width(); ++x) {
            if (!lit(x, y))
                continue;
            const int row = int(std::lround((originY - y) / 18.75)) - 1;
            if (row < 0 || row >= count || std::abs(originY - y - 18.75 * (row + 1)) > 1.5)
                return false;
            ++hits[row];
        }
    return true;
}

class TestRenderer : public QObject
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

private:
    // The scene rendered by the program and by the plain loop: the same pixels and the same
    // generator state afterwards; `drawsPoints` tells whether any point lands on the surface.
    void CheckAgainstReference()
    {
        QFETCH(Scene, scene);
        QFETCH(bool, drawsPoints);
        const auto doc = MakeDocument(scene);
        CDrawSurface rendered = MakeSurface(scene.surface);
        Render(rendered, *doc, scene);
        const Random::State renderedState = Random::g_nState;
        CDrawSurface reference = MakeSurface(scene.surface);
        ReferenceRender(reference, scene);
        QCOMPARE(FirstDifference(rendered, reference), QPoint(-1, -1));
        QCOMPARE(renderedState, Random::g_nState);
        QCOMPARE(!SamePixels(rendered, FillOnly(scene)), drawsPoints);
    }

    static void AddSceneColumns()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<bool>("drawsPoints");
    }

private slots:
    void init() { g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f; }

    void mapChoiceIsTheRemainder()
    {
        for (int count = 2; count <= CAttractorRenderer::kMaxMaps; ++count) {
            const CMapChooser choose(count);
            for (std::uint32_t r = 0; r <= std::uint32_t(Random::kMax); ++r)
                if (choose(r) != r % std::uint32_t(count))
                    QFAIL(qPrintable(QString::number(r) + u" mod "_s + QString::number(count)));
        }
    }

    void matchesThePlainLoop_data()
    {
        AddSceneColumns();
        const QList<Map> random16 = RandomMaps(16, 5);
        const QList<Map> random17 = RandomMaps(17, 6);
        for (const Variant variant : AllVariants()) {
            // Zooms that are powers of two, others, and negative ones; 0.75 puts many
            // positions of the triangle exactly on pixel edges.
            for (const float zoom : {1.0f, 0.7f, 0.75f, 2.0f, -1.5f}) {
                Scene scene = MakeScene(variant, kSierpinski, zoom);
                scene.seed = 100 + int(variant);
                QTest::addRow("%s sierpinski zoom %g", NameOf(variant), zoom) << scene << true;
            }
            Scene scene = MakeScene(variant, random16, 0.9f);
            scene.seed = 7;
            QTest::addRow("%s 16 random pages", NameOf(variant)) << scene << true;
            scene.maps = random17;
            scene.canvasZoom = 1.0f;
            QTest::addRow("%s 17 random pages", NameOf(variant)) << scene << true;
            scene.maps = kSierpinski.mid(0, 2);
            scene.canvasZoom = 0.3f;
            QTest::addRow("%s 2 pages", NameOf(variant)) << scene << true;
            // By probability: all pages of more than 0, whatever their number.
            Scene byProbability = MakeScene(variant, RandomMaps(22, 8), 0.9f);
            byProbability.probabilities = SomeProbabilities(22);
            byProbability.byProbability = true;
            QTest::addRow("%s 22 random pages by probability", NameOf(variant))
                << byProbability << true;
            byProbability = MakeScene(variant, kSierpinski, 0.75f);
            byProbability.probabilities = {1, 0.25, 0.5};
            byProbability.byProbability = true;
            QTest::addRow("%s sierpinski by probability", NameOf(variant)) << byProbability << true;
        }
        Scene zoomed = MakeScene(Variant::Export, random16, 0.6f);
        zoomed.imageZoom = 1.7f;
        QTest::newRow("export image zoom 1.7") << zoomed << true;
        zoomed.imageZoom = -0.4f;
        QTest::newRow("export image zoom -0.4") << zoomed << true;
        Scene dense = MakeScene(Variant::Export, kSierpinski, 0.7f);
        dense.density = 2.5f;
        dense.width = 300;
        dense.height = 200;
        QTest::newRow("export 300x200 density 2.5") << dense << true;
    }
    void matchesThePlainLoop() { CheckAgainstReference(); }

    void badInputDrawsOnlyOnTheSurface_data()
    {
        AddSceneColumns();
        const QList<std::pair<const char*, QList<Map>>> wildMaps = {
            {"huge", {{1e300, 1e300, -1e300, 1e300, 1e300, -1e300}, {2, 0, 0, 2, 1, 1}}},
            {"diverging", {{1.01, 0, 0, 1.01, 0.001, 0.001}, {1.01, 0.01, 0, 1.01, -0.001, 0.001}}},
            {"infinite", {{kInf, 0, 0, 1, 0, 0}, {1, 0, 0, 1, kInf, -kInf}}},
            {"NaN", {{kNaN, 0, 0, 1, 0, 0}, {0.5, 0, 0, 0.5, 0, kNaN}}},
        };
        for (const Variant variant : AllVariants()) {
            for (const auto& [name, maps] : wildMaps) {
                // A diverging orbit passes over the canvas before it leaves it.
                const bool visible = std::strcmp(name, "diverging") == 0;
                QTest::addRow("%s %s coefficients", NameOf(variant), name)
                    << MakeScene(variant, maps) << visible;
            }
            const float inf = std::numeric_limits<float>::infinity();
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // Zooms of 0 and NaN send every position off the surface; huge ones gather the
            // whole picture on the origin, tiny ones scatter it far away.
            const QList<std::pair<float, bool>> zooms = {
                {0.0f, false}, {-0.0f, false}, {nan, false}, {-1.0f, true},    {1e-30f, false},
                {1e30f, true}, {inf, true},    {-inf, true}, {-1e-30f, false},
            };
            for (const auto& [zoom, visible] : zooms)
                QTest::addRow("%s zoom %g", NameOf(variant), zoom)
                    << MakeScene(variant, kSierpinski, zoom) << visible;
            Scene clipped = MakeScene(variant, kSierpinski);
            clipped.surface = {760, 500};
            QTest::addRow("%s surface smaller than the picture", NameOf(variant))
                << clipped << true;
        }

        const Scene exportScene = MakeScene(Variant::Export, kSierpinski);
        struct Sizes
        {
            const char* name;
            int width, height, left, top, totalWidth, totalHeight;
            bool visible;
        };
        const QList<Sizes> sizes = {
            {"zero width", 0, 600, 50, 50, 700, 700, false},
            {"negative width", -600, 600, 50, 50, 700, 700, false},
            {"negative width and height", -600, -600, 600, 1000, 700, 700, true},
            {"huge margins", 600, 600, INT_MAX - 10, INT_MIN + 10, INT_MAX, INT_MAX, false},
            {"negative margins", 600, 600, -400, -300, 700, 700, true},
            {"total smaller than the area", 600, 600, 50, 50, 20, 20, true},
        };
        for (const Sizes& s : sizes) {
            Scene scene = exportScene;
            scene.width = s.width;
            scene.height = s.height;
            scene.left = s.left;
            scene.top = s.top;
            scene.totalWidth = s.totalWidth;
            scene.totalHeight = s.totalHeight;
            QTest::addRow("export %s", s.name) << scene << s.visible;
        }
    }
    void badInputDrawsOnlyOnTheSurface() { CheckAgainstReference(); }

    void fewerThanTwoPagesDrawOnlyTheFill_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<int>("pages");
        for (const Variant variant : AllVariants())
            for (const int pages : {0, 1})
                QTest::addRow("%s %d", NameOf(variant), pages) << variant << pages;
    }
    void fewerThanTwoPagesDrawOnlyTheFill()
    {
        QFETCH(Variant, variant);
        QFETCH(int, pages);
        const Scene scene = MakeScene(variant, kSierpinski.mid(0, pages));
        const auto doc = MakeDocument(scene);
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *doc, scene);
        QCOMPARE(Random::g_nState, scene.seed);
        QVERIFY(PointsOverFill(surface, scene).isEmpty());
        // The fill itself: the outline and the colour inside.
        QCOMPARE(surface.GetPixel(0, 0), kBlack);
        const COLORREF inside = variant == Variant::Preview  ? kWhite
                                : variant == Variant::Effect ? kBackground
                                                             : kPaper;
        QCOMPARE(surface.GetPixel(1, 1), inside);
    }

    void seventeenthPageIsIgnored_data()
    {
        QTest::addColumn<Variant>("variant");
        for (const Variant variant : AllVariants())
            QTest::newRow(NameOf(variant)) << variant;
    }
    void seventeenthPageIsIgnored()
    {
        QFETCH(Variant, variant);
        const Scene sixteen = MakeScene(variant, RandomMaps(16, 9));
        CDrawSurface expected = MakeSurface(sixteen.surface);
        Render(expected, *MakeDocument(sixteen), sixteen);
        const Random::State expectedState = Random::g_nState;
        for (const Map& seventeenth :
             {Map{0.4, 0.1, -0.1, 0.4, 0.3, 0.2}, Map{kNaN, 0, 0, 0, 9, 9}}) {
            Scene scene = sixteen;
            scene.maps.append(seventeenth);
            CDrawSurface surface = MakeSurface(scene.surface);
            Render(surface, *MakeDocument(scene), scene);
            QCOMPARE(FirstDifference(surface, expected), QPoint(-1, -1));
            QCOMPARE(Random::g_nState, expectedState);
        }
    }

    // Each draw chooses its map by the document's rule, as RowMaps shows. By probability each
    // page gets its probability's share of their sum, within 0.03 (over four standard
    // deviations for the 1,900 or more draws counted), a page of probability 0 none, every one
    // of 22 pages its share; by equal chances each of the first 16 pages the same share
    // whatever its probability, the others none.
    void drawsFollowTheRule_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<QList<double>>("probabilities");
        QTest::addColumn<bool>("byProbability");
        QTest::addColumn<QList<double>>("shares");
        const QList<double> twentyTwo(22, 1.0);
        QList<double> firstSixteen(22, 0.0);
        std::fill_n(firstSixteen.begin(), 16, 1.0 / 16);
        struct Case
        {
            const char* name;
            QList<double> probabilities;
            bool byProbability;
            QList<double> shares;
        };
        const Case cases[] = {
            {"0.9, 0.1", {0.9, 0.1}, true, {0.9, 0.1}},
            {"3, 0, 1", {3, 0, 1}, true, {0.75, 0, 0.25}},
            {"22 pages", twentyTwo, true, QList<double>(22, 1.0 / 22)},
            {"0.9, 0.1 by equal chances", {0.9, 0.1}, false, {0.5, 0.5}},
            {"22 pages by equal chances", twentyTwo, false, firstSixteen},
        };
        const std::pair<Variant, bool> renders[] = {
            {Variant::Preview, false},
            {Variant::Effect, false},
            {Variant::Export, false},
            {Variant::Export, true},
        };
        for (const auto& [variant, mask] : renders)
            for (const Case& c : cases)
                QTest::addRow("%s %s", mask ? "mask" : NameOf(variant), c.name)
                    << variant << mask << c.probabilities << c.byProbability << c.shares;
    }
    void drawsFollowTheRule()
    {
        QFETCH(Variant, variant);
        QFETCH(bool, mask);
        QFETCH(QList<double>, probabilities);
        QFETCH(bool, byProbability);
        QFETCH(QList<double>, shares);
        const int count = int(shares.size());
        Scene scene = RowScene(variant, count);
        scene.probabilities = probabilities;
        scene.byProbability = byProbability;
        scene.seed = 5;
        const auto doc = MakeDocument(scene);
        QList<long long> hits;
        if (mask) {
            const CHitMask drawn = RenderMask(*doc, scene, 3);
            QVERIFY(CountRowHits(
                scene, count, [&](int x, int y) { return drawn.Test(x, y); }, hits));
        } else {
            CDrawSurface drawn = MakeSurface(scene.surface);
            Render(drawn, *doc, scene);
            const CDrawSurface fill = FillOnly(scene);
            QVERIFY(CountRowHits(
                scene, count,
                [&](int x, int y) { return drawn.GetPixel(x, y) != fill.GetPixel(x, y); }, hits));
        }
        const long long total = std::accumulate(hits.cbegin(), hits.cend(), 0LL);
        QVERIFY2(total >= 1900, qPrintable(QString::number(total)));
        for (int i = 0; i < count; ++i) {
            const double share = double(hits[i]) / double(total);
            const QString what = u"page %1: %2 of %3 draws"_s.arg(i + 1).arg(hits[i]).arg(total);
            if (shares[i] == 0)
                QVERIFY2(hits[i] == 0, qPrintable(what));
            else
                QVERIFY2(hits[i] > 0 && std::abs(share - shares[i]) <= 0.03, qPrintable(what));
        }
    }

    // Maps given as rows with probabilities (a library entry's) are collected as the same pages
    // would be: the same maps, probabilities and choice.
    void rowsAreCollectedAsPages_data()
    {
        QTest::addColumn<bool>("byProbability");
        QTest::newRow("equal chances") << false;
        QTest::newRow("by probability") << true;
    }
    void rowsAreCollectedAsPages()
    {
        QFETCH(bool, byProbability);
        Scene scene = MakeScene(Variant::Export, RandomMaps(22, 3));
        scene.probabilities = SomeProbabilities(22);
        scene.byProbability = byProbability;
        const auto doc = MakeDocument(scene);
        const auto fromPages = std::make_unique<CAttractorRenderer>();
        fromPages->CollectMaps(doc->GetPageHead(), byProbability);
        const std::vector<Map> rows(scene.maps.cbegin(), scene.maps.cend());
        const auto fromRows = std::make_unique<CAttractorRenderer>();
        fromRows->CollectMaps(rows, std::span(scene.probabilities.constData(), 22), byProbability);
        QCOMPARE(fromRows->MapCount(), byProbability ? 18 : 16);
        QCOMPARE(fromRows->MapCount(), fromPages->MapCount());
        QVERIFY(std::equal(fromRows->Maps(), fromRows->Maps() + fromRows->MapCount(),
                           fromPages->Maps()));
        QVERIFY(std::ranges::equal(fromRows->Probabilities(), fromPages->Probabilities()));
        const CMapTable rowsChoice = fromRows->Choice(), pagesChoice = fromPages->Choice();
        QVERIFY(std::equal(rowsChoice.Data(), rowsChoice.Data() + Random::kMax + 1,
                           pagesChoice.Data()));
    }

    // The table of a choice by weights: value r chooses the map whose share of the whole holds
    // the middle of r's 1/32768 of it, as exact integer arithmetic finds it; by probabilities
    // the same for the probabilities as shares of their sum.
    void mapTableFollowsTheShares_data()
    {
        QTest::addColumn<QList<int>>("weights");
        QTest::newRow("three equal") << QList<int>{1, 1, 1};
        QTest::newRow("zeros around") << QList<int>{0, 3, 0, 1, 0};
        QTest::newRow("one") << QList<int>{5};
        QTest::newRow("9 to 1") << QList<int>{9, 1};
        QList<int> many;
        for (int k = 0; k < CMapTable::kMaxMaps; ++k)
            many.append(k % 7 == 3 ? 64 : k % 5);
        QTest::newRow("256 maps") << many;
    }
    void mapTableFollowsTheShares()
    {
        QFETCH(QList<int>, weights);
        const std::vector<double> asDoubles(weights.cbegin(), weights.cend());
        const long long whole = std::accumulate(weights.cbegin(), weights.cend(), 0LL);
        const int largest = *std::max_element(weights.cbegin(), weights.cend());
        const CMapTable byWeights = CMapTable::ByWeights(asDoubles, 0);
        const CMapTable byProbabilities = CMapTable::ByProbabilities(asDoubles);
        long long before = 0; // the weights of the maps before `map`
        int map = 0;
        for (long long value = 0; value <= Random::kMax; ++value) {
            // The middle (2 r + 1) / 65536 of the whole reaches the share of the next map.
            while (map + 1 < weights.size() &&
                   (2 * value + 1) * whole >= 65536 * (before + weights[map])) {
                before += weights[map];
                ++map;
            }
            if (byWeights[std::uint32_t(value)] != map)
                QFAIL(qPrintable(u"value %1: %2, not %3"_s.arg(value)
                                     .arg(byWeights[std::uint32_t(value)])
                                     .arg(map)));
            // Divided by the largest, a power of two, the shares stay exact.
            if (std::has_single_bit(unsigned(largest)) &&
                byProbabilities[std::uint32_t(value)] != map)
                QFAIL(qPrintable(u"value %1 by probability"_s.arg(value)));
        }
    }

    void warmUpIsNotDrawnAndEveryCallStartsAtTheOrigin_data()
    {
        QTest::addColumn<Variant>("variant");
        for (const Variant variant : AllVariants())
            QTest::newRow(NameOf(variant)) << variant;
    }
    void warmUpIsNotDrawnAndEveryCallStartsAtTheOrigin()
    {
        QFETCH(Variant, variant);
        Scene scene = MakeScene(variant, kWalkRight);
        scene.canvas = scene.surface = {1300, 800};
        scene.totalWidth = 1300;
        scene.totalHeight = 800;
        // The n-th position (n / 64, 0) lies 9.375 n pixels right of the origin.
        QList<QPoint> expected;
        const bool exporting = variant == Variant::Export;
        const int originX = exporting ? scene.left + scene.width / 2 : 700;
        const int originY = exporting ? scene.top + scene.height : 650;
        for (int n = 21; originX + 9.375 * n < scene.surface.width(); ++n)
            expected.append({originX + int(9.375 * n), originY});
        const auto doc = MakeDocument(scene);
        for (int call = 0; call < 2; ++call) {
            CDrawSurface surface = MakeSurface(scene.surface);
            Render(surface, *doc, scene);
            QCOMPARE(PointsOverFill(surface, scene), expected);
        }
    }

    void previewColoursFollowTheDraws()
    {
        Scene scene = MakeScene(Variant::Preview, kWalkRight);
        scene.canvas = scene.surface = {1300, 800};
        scene.seed = 4242;
        const auto doc = MakeDocument(scene);
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *doc, scene);
        const Random::State state = Random::g_nState;
        QCOMPARE(state, StateAfter(scene.seed, 20 + 4 * CAttractorRenderer::kPreviewPoints));

        Random::Seed(scene.seed);
        for (int i = 0; i < 20; ++i)
            Random::Next();
        for (int n = 21; 700 + 9.375 * n < scene.surface.width(); ++n) {
            Random::Next(); // the map
            const int r1 = Random::Next(), r2 = Random::Next(), r3 = Random::Next();
            const COLORREF colour = surface.GetPixel(700 + int(9.375 * n), 650);
            QCOMPARE(colour, RGB(60 + r1 % 10, 205 + r2 % 10, 30 + r3 % 10));
            QVERIFY(GetRValue(colour) >= 60 && GetRValue(colour) <= 69);
            QVERIFY(GetGValue(colour) >= 205 && GetGValue(colour) <= 214);
            QVERIFY(GetBValue(colour) >= 30 && GetBValue(colour) <= 39);
        }
    }

    void previewColoursStayInTheirRanges()
    {
        const Scene scene = MakeScene(Variant::Preview, RandomMaps(5, 11));
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *MakeDocument(scene), scene);
        const QList<QPoint> points = PointsOverFill(surface, scene);
        QVERIFY(points.size() > 1000);
        for (const QPoint& point : points) {
            const COLORREF colour = surface.GetPixel(point.x(), point.y());
            QVERIFY(GetRValue(colour) >= 60 && GetRValue(colour) <= 69);
            QVERIFY(GetGValue(colour) >= 205 && GetGValue(colour) <= 214);
            QVERIFY(GetBValue(colour) >= 30 && GetBValue(colour) <= 39);
        }
    }

    void effectPointsOnlyWhenShown()
    {
        Scene scene = MakeScene(Variant::Effect, kSierpinski);
        scene.showEffect = false;
        CDrawSurface hidden = MakeSurface(scene.surface);
        Render(hidden, *MakeDocument(scene), scene);
        QCOMPARE(Random::g_nState, scene.seed);
        QVERIFY(PointsOverFill(hidden, scene).isEmpty());
        QCOMPARE(hidden.GetPixel(0, 0), kBlack);
        QCOMPARE(hidden.GetPixel(1, 1), kBackground);

        scene.showEffect = true;
        CDrawSurface shown = MakeSurface(scene.surface);
        Render(shown, *MakeDocument(scene), scene);
        const QList<QPoint> points = PointsOverFill(shown, scene);
        QVERIFY(points.size() > 1000);
        for (const QPoint& point : points)
            QCOMPARE(shown.GetPixel(point.x(), point.y()), kPen);
    }

    void exportWithEffectClearHoldsPaperAndBackground()
    {
        Scene scene = MakeScene(Variant::Export, kSierpinski);
        scene.showEffect = false;
        scene.left = 40;
        scene.top = 30;
        scene.width = 500;
        scene.height = 400;
        scene.totalWidth = scene.surface.rwidth() = 600;
        scene.totalHeight = scene.surface.rheight() = 480;
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *MakeDocument(scene), scene);
        QCOMPARE(Random::g_nState, scene.seed);
        const QRect inner(scene.left, scene.top, scene.width, scene.height);
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) {
                const COLORREF colour = surface.GetPixel(x, y);
                if (x == 0 || y == 0 || x == surface.Width() - 1 || y == surface.Height() - 1)
                    QCOMPARE(colour, kBlack);
                else if (inner.contains(x, y))
                    QCOMPARE(colour, kBackground);
                else if (inner.adjusted(-1, -1, 1, 1).contains(x, y)) // the outline's outer half
                    QVERIFY(colour == kBackground || colour == kPaper);
                else
                    QCOMPARE(colour, kPaper);
            }
    }

    void exportPointCountFollowsTheDensity_data()
    {
        QTest::addColumn<float>("density");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("points");
        QTest::addColumn<float>("densityAfter");
        QTest::newRow("0.5 is raised to 1") << 0.5f << 600 << 600 << 360000 << 1.0f;
        QTest::newRow("1") << 1.0f << 600 << 600 << 360000 << 1.0f;
        QTest::newRow("0 is raised to 1") << 0.0f << 600 << 600 << 360000 << 1.0f;
        QTest::newRow("-3 is raised to 1") << -3.0f << 600 << 600 << 360000 << 1.0f;
        QTest::newRow("2.5 on 600x600") << 2.5f << 600 << 600 << 900000 << 2.5f;
        QTest::newRow("2.5 on 300x200") << 2.5f << 300 << 200 << 150000 << 2.5f;
    }
    void exportPointCountFollowsTheDensity()
    {
        QFETCH(float, density);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, points);
        QFETCH(float, densityAfter);
        // Every point costs exactly one draw after the 20 of the warm-up.
        Scene scene = MakeScene(Variant::Export, kSierpinski);
        scene.density = density;
        scene.width = width;
        scene.height = height;
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *MakeDocument(scene), scene);
        QCOMPARE(g_fPointDensity, densityAfter);
        QCOMPARE(Random::g_nState, StateAfter(scene.seed, 20 + points));
    }

    void densityUntouchedWithoutPoints_data()
    {
        QTest::addColumn<bool>("showEffect");
        QTest::addColumn<int>("pages");
        QTest::newRow("effect clear") << false << 3;
        QTest::newRow("one page") << true << 1;
        QTest::newRow("no page") << true << 0;
    }
    void densityUntouchedWithoutPoints()
    {
        QFETCH(bool, showEffect);
        QFETCH(int, pages);
        Scene scene = MakeScene(Variant::Export, kSierpinski.mid(0, pages));
        scene.showEffect = showEffect;
        scene.density = 0.5f;
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *MakeDocument(scene), scene);
        QCOMPARE(g_fPointDensity, 0.5f);
    }

    void mappingsTruncateDifferently_data()
    {
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("up");
        QTest::addColumn<QPoint>("canvasPixel");
        QTest::addColumn<QPoint>("exportPixel");
        QTest::newRow("0.5 left") << -0.5 << 0.0 << QPoint(700, 650) << QPoint(699, 650);
        QTest::newRow("0.5 right") << 0.5 << 0.0 << QPoint(700, 650) << QPoint(700, 650);
        QTest::newRow("1.5 left") << -1.5 << 0.0 << QPoint(699, 650) << QPoint(698, 650);
        QTest::newRow("0.5 up") << 0.0 << 0.5 << QPoint(700, 650) << QPoint(700, 649);
        QTest::newRow("0.5 down") << 0.0 << -0.5 << QPoint(700, 650) << QPoint(700, 650);
        QTest::newRow("1.5 down") << 0.0 << -1.5 << QPoint(700, 651) << QPoint(700, 651);
    }
    void mappingsTruncateDifferently()
    {
        QFETCH(double, right);
        QFETCH(double, up);
        QFETCH(QPoint, canvasPixel);
        QFETCH(QPoint, exportPixel);
        // At a zoom of 600 / 512 a world offset of k / 512 is exactly k pixels; both maps send
        // every point to the one position.
        const Map toPoint = {0, 0, 0, 0, right / 512, up / 512};
        for (const Variant variant : AllVariants()) {
            Scene scene = MakeScene(variant, {toPoint, toPoint}, 600.0f / 512);
            scene.canvas = scene.surface = {1400, 800};
            scene.left = scene.top = 0;
            scene.width = 1400;
            scene.height = 650;
            scene.totalWidth = 1400;
            scene.totalHeight = 800;
            CDrawSurface surface = MakeSurface(scene.surface);
            Render(surface, *MakeDocument(scene), scene);
            const QPoint expected = variant == Variant::Export ? exportPixel : canvasPixel;
            QCOMPARE(PointsOverFill(surface, scene), QList<QPoint>{expected});
        }
    }

    void canvasZoomZeroDrawsNoPoints_data()
    {
        QTest::addColumn<Variant>("variant");
        for (const Variant variant : AllVariants())
            QTest::newRow(NameOf(variant)) << variant;
    }
    void canvasZoomZeroDrawsNoPoints()
    {
        QFETCH(Variant, variant);
        const Scene scene = MakeScene(variant, kSierpinski, 0.0f);
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *MakeDocument(scene), scene);
        QVERIFY(PointsOverFill(surface, scene).isEmpty());
        QCOMPARE(surface.GetPixel(0, 0), kBlack);
    }

    void renderCallsDoNotAllocate_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<bool>("byProbability");
        for (const Variant variant : AllVariants())
            for (const bool byProbability : {false, true})
                QTest::addRow("%s%s", NameOf(variant), byProbability ? " by probability" : "")
                    << variant << byProbability;
    }
    void renderCallsDoNotAllocate()
    {
        QFETCH(Variant, variant);
        QFETCH(bool, byProbability);
        Scene scene = MakeScene(variant, RandomMaps(17, 12), 0.8f);
        scene.probabilities = {0.3, 0, 2};
        scene.byProbability = byProbability;
        const auto doc = MakeDocument(scene);
        CDrawSurface surface = MakeSurface(scene.surface);
        const long before = g_nAllocations;
        Render(surface, *doc, scene);
        QCOMPARE(g_nAllocations, before);
        QVERIFY(!PointsOverFill(surface, scene).isEmpty());
    }
    // Where SSE2 is there, the renderer uses the SSE2 lane helpers; elsewhere their plain
    // versions. Both must give the same bits, and both the documented ones.
    void truncationLanesAgree_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("-0") << -0.0 << 0;
        QTest::newRow("0.999") << 0.999 << 0;
        QTest::newRow("-0.999") << -0.999 << 0;
        QTest::newRow("1.5") << 1.5 << 1;
        QTest::newRow("-1.5") << -1.5 << -1;
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << 0;
        QTest::newRow("int max") << 2147483647.0 << INT_MAX;
        QTest::newRow("just below 2^31") << 2147483647.99 << INT_MAX;
        QTest::newRow("2^31") << 2147483648.0 << INT_MIN;
        QTest::newRow("int min") << -2147483648.0 << INT_MIN;
        QTest::newRow("just above -2^31 - 1") << -2147483648.99 << INT_MIN;
        QTest::newRow("-2^31 - 1") << -2147483649.0 << INT_MIN;
        QTest::newRow("1e300") << 1e300 << INT_MIN;
        QTest::newRow("-1e300") << -1e300 << INT_MIN;
        QTest::newRow("inf") << kInf << INT_MIN;
        QTest::newRow("-inf") << -kInf << INT_MIN;
        QTest::newRow("nan") << kNaN << INT_MIN;
    }
    void truncationLanesAgree()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        for (const double other : {0.0, -7.5, 1e300, kNaN}) {
            const PixelLanes::Pair xFirst = {value, other}, yFirst = {other, value};
            const std::uint64_t plainX = PixelLanes::TruncatePairPlain(xFirst);
            const std::uint64_t plainY = PixelLanes::TruncatePairPlain(yFirst);
            QCOMPARE(std::int32_t(std::uint32_t(plainX)), expected);
            QCOMPARE(std::int32_t(std::uint32_t(plainY >> 32)), expected);
#ifdef TAMSEL_PIXEL_LANES_SSE2
            QCOMPARE(PixelLanes::TruncatePairSse2(xFirst), plainX);
            QCOMPARE(PixelLanes::TruncatePairSse2(yFirst), plainY);
#endif
        }
    }

    void jitterLanesAgree()
    {
        // A spread of generator states over the whole range, and its ends.
        QList<Random::State> states = {0u, 1u, ~Random::State(0) >> 1, ~Random::State(0)};
        for (Random::State state = 12345u; states.size() < (1 << 20); state += 0x9E3779B97F4A7C15u)
            states.append(state);
        // The plain version against the draws themselves: the map, then red, green, blue.
        for (const Random::State state : states.first(1000)) {
            Random::Seed(state);
            Random::Next();
            const int red = Random::Next(), green = Random::Next(), blue = Random::Next();
            QCOMPARE(PixelLanes::JitteredPixelPlain(state),
                     PixelFromColor(RGB(60 + red % 10, 205 + green % 10, 30 + blue % 10)));
        }
#ifndef TAMSEL_PIXEL_LANES_SSE2
        QSKIP("only the plain version is built for this processor");
#else
        for (const Random::State state : std::as_const(states)) {
            if (PixelLanes::JitteredPixelSse2(state) != PixelLanes::JitteredPixelPlain(state))
                QFAIL(qPrintable(u"state %1: SSE2 %2, plain %3"_s.arg(state)
                                     .arg(PixelLanes::JitteredPixelSse2(state), 8, 16)
                                     .arg(PixelLanes::JitteredPixelPlain(state), 8, 16)));
        }
#endif
    }

    // Chunks after the first start their orbits early: for maps that contract, every point
    // of every chunk is the plain loop's, across each chunk boundary and on any number of
    // threads, and the generator ends where the plain loop leaves it.
    void exportMaskMatchesThePlainLoopAcrossChunks_data()
    {
        QTest::addColumn<Scene>("scene");
        constexpr long long kChunk = CAttractorRenderer::kExportChunkPoints;
        // 600-pixel rows: about 3.4 chunks; then a whole number of chunks plus at most a row.
        const long long rows = 2 * kChunk / 600 + 1;
        QTest::newRow("sierpinski 3.4 chunks") << ExportSceneOf(kSierpinski, 3400000);
        QTest::newRow("sierpinski zoom 0.75 just over 2 chunks")
            << ExportSceneOf(kSierpinski, rows * 600, 0.75f);
        Scene random = ExportSceneOf(RandomMaps(16, 5), 2500000, 0.9f);
        random.seed = 7;
        QTest::newRow("16 random pages") << random;
        Scene twoPages = ExportSceneOf(kSierpinski.mid(0, 2), 2200000, 0.3f);
        twoPages.imageZoom = 1.7f;
        QTest::newRow("2 pages, image zoom 1.7") << twoPages;
        Scene dense = MakeScene(Variant::Export, kSierpinski, 0.7f);
        dense.density = 6.5f;
        QTest::newRow("density 6.5") << dense;
        Scene byProbability = ExportSceneOf(RandomMaps(22, 8), 2500000, 0.9f);
        byProbability.probabilities = SomeProbabilities(22);
        byProbability.byProbability = true;
        QTest::newRow("22 random pages by probability") << byProbability;
    }
    void exportMaskMatchesThePlainLoopAcrossChunks()
    {
        QFETCH(Scene, scene);
        const auto doc = MakeDocument(scene);
        CDrawSurface reference = MakeSurface(scene.surface);
        ReferenceRender(reference, scene);
        const Random::State referenceState = Random::g_nState;
        const float density = scene.density <= 1.0f ? 1.0f : scene.density;
        const float points = float((long long)scene.width * scene.height) * density;
        QVERIFY(points > CAttractorRenderer::kExportChunkPoints * 2);
        for (const int threads : {1, 2, 3}) {
            const CHitMask mask = RenderMask(*doc, scene, threads);
            QCOMPARE(Random::g_nState, referenceState);
            int hits = 0;
            for (int y = 0; y < mask.Height(); ++y)
                for (int x = 0; x < mask.Width(); ++x) {
                    hits += mask.Test(x, y);
                    if (mask.Test(x, y) != (reference.GetPixel(x, y) == kPen))
                        QFAIL(qPrintable(u"%1 threads: pixel %2, %3"_s.arg(threads).arg(x).arg(y)));
                }
            QVERIFY(hits > 300);
        }
    }

    // Whether the maps contract or not, the chunks are what they are on any number of threads.
    void exportMaskIsTheSameOnAnyNumberOfThreads_data()
    {
        QTest::addColumn<Scene>("scene");
        // Quarter turns with two centres: the orbit wanders off, so every chunk's early start
        // shows as its own trail from the origin.
        const QList<Map> wandering = {{0, -1, 1, 0, 0.01, 0}, {0, -1, 1, 0, 0, 0.01}};
        QTest::newRow("wandering") << ExportSceneOf(wandering, 4500000);
        QTest::newRow("17 random pages") << ExportSceneOf(RandomMaps(17, 6), 3000000);
        Scene byProbability = ExportSceneOf(RandomMaps(22, 8), 3000000);
        byProbability.probabilities = SomeProbabilities(22);
        byProbability.byProbability = true;
        QTest::newRow("22 random pages by probability") << byProbability;
    }
    void exportMaskIsTheSameOnAnyNumberOfThreads()
    {
        QFETCH(Scene, scene);
        const auto doc = MakeDocument(scene);
        const CHitMask serial = RenderMask(*doc, scene, 1);
        const Random::State state = Random::g_nState;
        QCOMPARE(state, StateAfter(scene.seed, 20 + 600LL * scene.height));
        for (const int threads : {2, 4, 7}) {
            QVERIFY(SameMasks(RenderMask(*doc, scene, threads), serial));
            QCOMPARE(Random::g_nState, state);
        }
    }

    // Whatever the maps, each chunk's points are its own plain loop: from the origin, the
    // generator state kChunkLeadSteps draws before the chunk's first point (the warm-up's 20 for
    // the first chunk), undrawn steps up to that point, then the chunk's points. Chunks drawn
    // together on one thread do not mix.
    void exportMaskIsItsChunksPlainLoops_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<int>("threads");
        const QList<Map> wandering = {{0, -1, 1, 0, 0.01, 0}, {0, -1, 1, 0, 0, 0.01}};
        // Five chunks, the last a short one: two pairs, then a chunk alone.
        QTest::newRow("wandering, 1 thread") << ExportSceneOf(wandering, 4500000) << 1;
        QTest::newRow("wandering, 2 threads") << ExportSceneOf(wandering, 4500000) << 2;
        // Four chunks, the second pair's second chunk short.
        QTest::newRow("17 random pages") << ExportSceneOf(RandomMaps(17, 6), 3300000) << 2;
    }
    void exportMaskIsItsChunksPlainLoops()
    {
        QFETCH(Scene, scene);
        QFETCH(int, threads);
        const auto doc = MakeDocument(scene);
        const CHitMask mask = RenderMask(*doc, scene, threads);
        constexpr long long kChunk = CAttractorRenderer::kExportChunkPoints;
        const long long points = 600LL * scene.height;
        const ReferenceChoice choice = ChoiceOf(scene);
        CDrawSurface reference = MakeSurface(scene.surface);
        for (long long first = 0; first < points; first += kChunk) {
            const int lead = first == 0 ? 20 : CAttractorRenderer::kChunkLeadSteps;
            Random::g_nState = StateAfter(scene.seed, 20 + first - lead);
            double x = 0, y = 0;
            for (int i = 0; i < lead; ++i)
                ReferenceStep(choice, x, y);
            for (long long i = first; i < std::min(first + kChunk, points); ++i) {
                ReferenceStep(choice, x, y);
                ReferencePlot(reference, scene, x, y, kPen);
            }
        }
        int hits = 0;
        for (int y = 0; y < mask.Height(); ++y)
            for (int x = 0; x < mask.Width(); ++x) {
                hits += mask.Test(x, y);
                if (mask.Test(x, y) != (reference.GetPixel(x, y) == kPen))
                    QFAIL(qPrintable(u"pixel %1, %2"_s.arg(x).arg(y)));
            }
        QVERIFY(hits > 300);
    }

    // Each draw chooses among the maps anew: a tiling's attractor is its whole tile, so ten
    // points a pixel light every pixel of it but one in e^10, whatever the number of maps.
    void tilingsLightTheirWholeTile_data()
    {
        QTest::addColumn<int>("maps");
        for (const int maps : {2, 4, 6, 8, 9, 16})
            QTest::addRow("%d maps", maps) << maps;
    }
    void tilingsLightTheirWholeTile()
    {
        QFETCH(int, maps);
        const Tiling tiling = TilingOf(maps);
        for (const Random::State seed : {1u, 2u}) {
            const Scene scene = UnitSquareExport(tiling.maps, 600, 10, seed);
            const auto doc = MakeDocument(scene);
            const TileCover cover = CoverOf(RenderMask(*doc, scene, 2), tiling.top);
            QVERIFY2(cover.hits >= cover.pixels * 99 / 100,
                     qPrintable(u"%1 of %2 pixels"_s.arg(cover.hits).arg(cover.pixels)));
        }
    }

    // The canvas's renders too: the preview (four draws a point) and the effect light as
    // many of a tile's pixels as points falling at random would, 1 - e^(-points / pixels).
    void canvasRendersSpreadOverTheTile_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<int>("maps");
        for (const Variant variant : {Variant::Preview, Variant::Effect})
            for (const int maps : {2, 4, 16})
                QTest::addRow("%s %d maps", NameOf(variant), maps) << variant << maps;
    }
    void canvasRendersSpreadOverTheTile()
    {
        QFETCH(Variant, variant);
        QFETCH(int, maps);
        const Tiling tiling = TilingOf(maps);
        const Scene scene = MakeScene(variant, tiling.maps);
        const auto doc = MakeDocument(scene);
        CDrawSurface surface = MakeSurface(scene.surface);
        Render(surface, *doc, scene);
        // At zoom 1 the tile is the canvas's pixels 400..999 wide, from row 649 up.
        const COLORREF fill = variant == Variant::Preview ? kWhite : kBackground;
        long long pixels = 0, hits = 0;
        for (int y = 0; y < 650; ++y)
            for (int x = 400; x < 1000; ++x)
                if ((649.5 - y) / 600 < tiling.top) {
                    ++pixels;
                    hits += surface.GetPixel(x, y) != fill;
                }
        const double points = variant == Variant::Preview ? CAttractorRenderer::kPreviewPoints
                                                          : CAttractorRenderer::kEffectPoints;
        const double expected = pixels * (1 - std::exp(-points / pixels));
        QVERIFY2(hits > 0.95 * expected,
                 qPrintable(u"%1 of %2 pixels, %3 expected"_s.arg(hits).arg(pixels).arg(expected)));
    }

    // At one point a pixel, another seed lights another part of the tile.
    void seedsGiveDifferentPictures_data()
    {
        QTest::addColumn<int>("maps");
        for (const int maps : {2, 4, 16})
            QTest::addRow("%d maps", maps) << maps;
    }
    void seedsGiveDifferentPictures()
    {
        QFETCH(int, maps);
        const QList<Map> tiling = TilingOf(maps).maps;
        const Scene first = UnitSquareExport(tiling, 600, 1, 1);
        const Scene second = UnitSquareExport(tiling, 600, 1, 2);
        const auto doc = MakeDocument(first);
        const CHitMask a = RenderMask(*doc, first, 2), b = RenderMask(*doc, second, 2);
        const auto [both, either] = BothAndEither(a, b);
        // Independent pictures share about 0.63 of the pixels each lights.
        QVERIFY2(both < 0.8 * HitCount(a), qPrintable(u"%1 shared of %2"_s.arg(both).arg(either)));
    }

    // The Heighway dragon, whose two maps turn by 45 degrees: the program's picture and that
    // of a chaos game with another source of randomness light the same pixels.
    void dragonMatchesAnIndependentChaosGame()
    {
        const QList<Map> dragon = Shifted(
            {{0.5, -0.5, 0.5, 0.5, 0, 0}, {-0.5, -0.5, 0.5, -0.5, 1, 0}}, -5.0 / 12, 0.8 - 1.0 / 6);
        Scene scene = UnitSquareExport(dragon, 600, 10, 7);
        scene.canvasZoom = 1.6f;
        const auto doc = MakeDocument(scene);
        const CHitMask rendered = RenderMask(*doc, scene, 2);
        const CHitMask reference = IndependentChaosGame(dragon, scene, 7);
        const auto [both, either] = BothAndEither(rendered, reference);
        QVERIFY(HitCount(reference) > 50000);
        QVERIFY2(both > 0.97 * either, qPrintable(u"%1 shared of %2"_s.arg(both).arg(either)));
    }

    void cancelledMaskRenderLeavesTheGenerator()
    {
        const Scene scene = ExportSceneOf(kSierpinski, 3000000);
        const auto doc = MakeDocument(scene);
        CAttractorRenderer renderer;
        renderer.CollectMaps(doc->GetPageHead());
        CHitMask mask;
        QVERIFY(mask.Create(scene.totalWidth, scene.totalHeight));
        CExportProgress progress;
        progress.Cancel();
        Random::State state = 99;
        QVERIFY(!renderer.RenderExportMask(mask, state, 3000000, scene.width, scene.height,
                                           scene.left, scene.top, 1.0, 1.0, 2, progress));
        QCOMPARE(state, Random::State(99));
        QCOMPARE(progress.Fraction(), 0.0);
    }

    // A box fitted into the square: a filled rectangle lights exactly the pixels it is fitted
    // to, in the middle of the mask or from its corner; a box of no size lights one pixel.
    void fittedRenderPlacesTheBox_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("span");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QRect>("lit");
        // 64 pixels a side; 57.6 of them for the larger side, from 3.2 on.
        QTest::newRow("wide, in the middle") << 2.0 << 1.0 << 57.6 << true << QRect(3, 17, 58, 30);
        QTest::newRow("tall, in the middle") << 1.0 << 2.0 << 57.6 << true << QRect(17, 3, 30, 58);
        QTest::newRow("wide, at the corner") << 2.0 << 1.0 << 60.0 << false << QRect(1, 1, 60, 30);
        QTest::newRow("point, in the middle") << 0.0 << 0.0 << 57.6 << true << QRect(32, 32, 1, 1);
        QTest::newRow("point, at the corner") << 0.0 << 0.0 << 60.0 << false << QRect(1, 1, 1, 1);
    }
    void fittedRenderPlacesTheBox()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, span);
        QFETCH(bool, centred);
        QFETCH(QRect, lit);
        // Four half-size copies tile the rectangle [0, width] x [0, height].
        std::vector<CCopyPage::Coefficients> maps;
        for (const double e : {0.0, width / 2})
            for (const double f : {0.0, height / 2})
                maps.push_back({0.5, 0, 0, 0.5, e, f});
        constexpr int kSide = 64;
        CHitMask mask;
        QVERIFY(mask.Create(kSide, kSide));
        CExportProgress progress;
        QVERIFY(CFittedRender::Draw(mask, {0, 0, width, height},
                                    {span, centred ? std::nullopt : std::optional(1.0)}, maps,
                                    CMapTable::Equal(4), 5, 1 << 17, 2, progress));
        int inside = 0, outside = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                (lit.contains(x, y) ? inside : outside) += mask.Test(x, y);
        QCOMPARE(outside, 0);
        QCOMPARE(inside, lit.width() * lit.height());
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestRenderer)
#include "test_renderer.moc"
