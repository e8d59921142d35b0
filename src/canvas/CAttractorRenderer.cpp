#include "CAttractorRenderer.h"

#include "CExportProgress.h"
#include "CHitMask.h"
#include "CMapChooser.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "platform/CDrawSurface.h"
#include "platform/Random.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// The two coordinates of a position, x in lane 0, mapped together with one instruction per
// operation. Every lane is computed exactly as its scalar expression would be.
using Pair = double __attribute__((vector_size(16)));

// Truncates both lanes toward zero into the low (x) and high (y) halves. A lane that is NaN or
// outside the int range gives INT_MIN, as the x86 conversion does; every mapping sends that
// off the surface.
std::uint64_t TruncatePair(Pair value)
{
#if defined(__SSE2__) && defined(__x86_64__)
    return std::uint64_t(_mm_cvtsi128_si64(_mm_cvttpd_epi32(__m128d(value))));
#else
    const auto lane = [](double v) {
        return v > -2147483649.0 && v < 2147483648.0 ? std::uint32_t(std::int32_t(v))
                                                     : std::uint32_t(INT_MIN);
    };
    return lane(value[0]) | std::uint64_t(lane(value[1])) << 32;
#endif
}

// The zoom division of a mapping followed by the truncation to pixels: trunc(finish(v / z))
// per lane. A divide costs several multiplies, so it is avoided where that gives the same bits.
struct DivideByZoom
{
    Pair zoom;

    template <typename Finish> std::uint64_t operator()(Pair value, Finish finish) const
    {
        return TruncatePair(finish(value / zoom));
    }
};

// A power of two has an exact inverse: multiplying by it rounds the same real number.
struct MultiplyByExactInverse
{
    Pair inverse;

    template <typename Finish> std::uint64_t operator()(Pair value, Finish finish) const
    {
        return TruncatePair(finish(value * inverse));
    }
};

template <typename Draw> void WithZoomDivision(double zoom, Draw draw)
{
    int exponent = 0;
    if (std::isfinite(zoom) && std::abs(std::frexp(zoom, &exponent)) == 0.5)
        draw(MultiplyByExactInverse{Pair{1 / zoom, 1 / zoom}});
    else
        draw(DivideByZoom{Pair{zoom, zoom}});
}

constexpr Pair kUnit = {600.0, 600.0};

// The canvas mapping truncates the offset before adding it to the origin (700, 650). In
// unsigned arithmetic an offset of INT_MIN, or any other off the surface, stays off it.
template <typename Divide> struct CanvasPixels
{
    std::uint32_t* bits;
    unsigned width;
    unsigned height;
    Divide divide;

    std::uint32_t* operator()(double x, double y) const
    {
        const std::uint64_t offset = divide(Pair{x, y} * kUnit, [](Pair q) { return q; });
        const unsigned px = 700u + std::uint32_t(offset);
        const unsigned py = 650u - std::uint32_t(offset >> 32);
        if (px >= width || py >= height)
            return nullptr;
        return bits + std::size_t(py) * width + px;
    }
};

// The export mapping truncates the whole sum: the origin plus ((600 X) p) / z, minus for Y.
template <typename Divide> struct ExportMapping
{
    unsigned width;
    unsigned height;
    Divide divide;
    Pair origin;
    Pair imageZoom;

    // False when the position falls off the picture.
    bool operator()(double x, double y, unsigned& px, unsigned& py) const
    {
        const std::uint64_t pixel = divide(Pair{x, y} * kUnit * imageZoom, [this](Pair q) {
            return origin + q * Pair{1.0, -1.0};
        });
        px = std::uint32_t(pixel);
        py = std::uint32_t(pixel >> 32);
        return px < width && py < height;
    }
};

template <typename Divide>
ExportMapping<Divide> MakeExportMapping(Divide divide, int width, int height, int left, int top,
                                        unsigned surfaceWidth, unsigned surfaceHeight,
                                        double imageZoom)
{
    return {surfaceWidth, surfaceHeight, divide,
            Pair{double(left) + double(width / 2), double(top) + double(height)},
            Pair{imageZoom, imageZoom}};
}

// The generator state `draws` draws after `state`.
std::uint32_t Advance(std::uint32_t state, long long draws)
{
    const Random::Jump jump = Random::JumpOf(draws);
    return state * jump.mul + jump.add;
}

// The colour of a preview point from the generator state before the point, whose first draw
// chooses the map: red 60 + r1 % 10, green 205 + r2 % 10, blue 30 + r3 % 10 from the next three
// draws. All three states are jumped to from the one state at once.
std::uint32_t JitteredPixel(std::uint32_t state)
{
    constexpr Random::Jump kRed = Random::JumpOf(2), kGreen = Random::JumpOf(3),
                           kBlue = Random::JumpOf(4);
#if defined(__SSE2__) && defined(__x86_64__)
    // Lanes blue, green, red, alpha: packed to bytes they are the pixel. The 32-bit multiply
    // of SSE2 serves lanes 0 and 2 only, so green is multiplied in lane 0 and moved to lane 1.
    const __m128i broadcast = _mm_set1_epi32(int(state));
    const __m128i blueRed =
        _mm_and_si128(_mm_mul_epu32(broadcast, _mm_setr_epi32(int(kBlue.mul), 0, int(kRed.mul), 0)),
                      _mm_setr_epi32(-1, 0, -1, 0));
    const __m128i green =
        _mm_slli_epi64(_mm_mul_epu32(broadcast, _mm_setr_epi32(int(kGreen.mul), 0, 0, 0)), 32);
    const __m128i states =
        _mm_add_epi32(_mm_or_si128(blueRed, green),
                      _mm_setr_epi32(int(kBlue.add), int(kGreen.add), int(kRed.add), 0));
    const __m128i values = _mm_and_si128(_mm_srli_epi32(states, 16), _mm_set1_epi32(Random::kMax));
    // v / 10 is (v * 0xCCCD) >> 19 for every 16-bit v.
    const __m128i tenths = _mm_srli_epi16(_mm_mulhi_epu16(values, _mm_set1_epi32(0xCCCD)), 3);
    const __m128i channels =
        _mm_add_epi16(_mm_sub_epi16(values, _mm_mullo_epi16(tenths, _mm_set1_epi32(10))),
                      _mm_setr_epi32(30, 205, 60, 255));
    const __m128i words = _mm_packs_epi32(channels, channels);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    const auto value = [state](Random::Jump jump) {
        return Random::ValueOf(state * jump.mul + jump.add);
    };
    return PixelFromColor(
        RGB(60 + value(kRed) % 10, 205 + value(kGreen) % 10, 30 + value(kBlue) % 10));
#endif
}

// The chaos game from the generator state `state`, returning the state after its last draw, so
// the generator runs on exactly as if every draw were a Random::Next(): `leadSteps` undrawn
// steps from the origin, then `points` positions each handed to plot(x, y, pixel). A jittered
// point draws four numbers (map, red, green, blue); their states are all jumped to from the
// state before the point, so the four draws do not wait for each other, nor the next point
// for them.
template <bool kJittered, typename Plot>
std::uint32_t Iterate(const double (&maps)[CAttractorRenderer::kMaxMaps][6], int mapCount,
                      std::uint32_t state, int leadSteps, long long points, Plot plot,
                      std::uint32_t pen)
{
    constexpr Random::Jump kStep1 = Random::JumpOf(1), kStep4 = Random::JumpOf(4);
    const CMapChooser choose(mapCount);
    double x = 0, y = 0;
    const auto move = [&](std::uint32_t drawnState) {
        const double* m = maps[choose(std::uint32_t(Random::ValueOf(drawnState)))];
        const double nx = m[0] * x + m[1] * y + m[4];
        y = m[2] * x + m[3] * y + m[5];
        x = nx;
    };
    for (int i = 0; i < leadSteps; ++i) {
        state = state * kStep1.mul + kStep1.add;
        move(state);
    }
    for (long long i = 0; i < points; ++i) {
        const std::uint32_t mapState = state * kStep1.mul + kStep1.add;
        std::uint32_t pixel = pen;
        if constexpr (kJittered) {
            pixel = JitteredPixel(state);
            state = state * kStep4.mul + kStep4.add;
        } else {
            state = mapState;
        }
        move(mapState);
        plot(x, y, pixel);
    }
    return state;
}

template <bool kJittered>
void IterateOnCanvas(const double (&maps)[CAttractorRenderer::kMaxMaps][6], int mapCount,
                     long long points, CDrawSurface& layer, std::uint32_t pen)
{
    WithZoomDivision(g_fCanvasZoom, [&](auto divide) {
        const CanvasPixels<decltype(divide)> pixelOf{layer.Bits(), unsigned(layer.Width()),
                                                     unsigned(layer.Height()), divide};
        const auto plot = [&](double x, double y, std::uint32_t pixel) {
            if (std::uint32_t* target = pixelOf(x, y))
                *target = pixel;
        };
        Random::g_nState = Iterate<kJittered>(maps, mapCount, Random::g_nState,
                                              CAttractorRenderer::kWarmUpSteps, points, plot, pen);
    });
}

int ClampedToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void FillWithOutline(CDrawSurface& surface, int width, int height, COLORREF fill, int top = 0)
{
    const CBrush previousBrush = surface.SelectBrush(CBrush{fill});
    const CPen previousPen = surface.SelectPen(CPen{});
    surface.Rectangle(0, top, width, ClampedToInt(static_cast<long long>(top) + height));
    surface.SelectPen(previousPen);
    surface.SelectBrush(previousBrush);
}

} // namespace

void CAttractorRenderer::CollectMaps(const CCopyPage* head)
{
    m_nMaps = 0;
    for (const CCopyPage* page = head; page && m_nMaps < kMaxMaps; page = page->m_pNext) {
        double* m = m_maps[m_nMaps++];
        m[0] = page->m_a;
        m[1] = page->m_b;
        m[2] = page->m_c;
        m[3] = page->m_d;
        m[4] = page->m_e;
        m[5] = page->m_f;
    }
}

void CAttractorRenderer::RenderPreview(CDrawSurface& layer, const CTamselDoc& doc)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, RGB(255, 255, 255));
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
        return;
    IterateOnCanvas<true>(m_maps, m_nMaps, kPreviewPoints, layer, 0);
}

void CAttractorRenderer::RenderEffect(CDrawSurface& layer, const CTamselDoc& doc, bool showEffect)
{
    FillWithOutline(layer, doc.m_nCanvasWidth, doc.m_nCanvasHeight, doc.Settings().m_clrBackground);
    if (!showEffect)
        return;
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
        return;
    IterateOnCanvas<false>(m_maps, m_nMaps, kEffectPoints, layer,
                           PixelFromColor(doc.Settings().m_clrPen));
}

void CAttractorRenderer::FillExport(CDrawSurface& surface, COLORREF paper, COLORREF background,
                                    int width, int height, int left, int top, int totalWidth,
                                    int totalHeight, long long firstRow)
{
    FillWithOutline(surface, totalWidth, totalHeight, paper, ClampedToInt(-firstRow));
    const long long shiftedTop = static_cast<long long>(top) - firstRow;
    const CBrush previousBrush = surface.SelectBrush(CBrush{background});
    const CPen previousPen = surface.SelectPen(CPen{PenStyle::Solid, 2, background});
    surface.Rectangle(left, ClampedToInt(shiftedTop),
                      ClampedToInt(static_cast<long long>(left) + width),
                      ClampedToInt(shiftedTop + height));
    surface.SelectPen(previousPen);
    surface.SelectBrush(previousBrush);
}

long long CAttractorRenderer::ExportPointCount(int width, int height)
{
    if (g_fPointDensity <= 1.0f)
        g_fPointDensity = 1.0f;
    const float points = float(static_cast<long long>(width) * height) * g_fPointDensity;
    return !(points > 0) ? 0 : points >= 9.0e18f ? LLONG_MAX : static_cast<long long>(points);
}

void CAttractorRenderer::RenderExport(CDrawSurface& surface, const CTamselDoc& doc, bool showEffect,
                                      int width, int height, int left, int top, int totalWidth,
                                      int totalHeight)
{
    FillExport(surface, doc.Settings().m_clrPaper, doc.Settings().m_clrBackground, width, height,
               left, top, totalWidth, totalHeight);
    if (!showEffect)
        return;
    CollectMaps(doc.m_pPageHead);
    if (m_nMaps < 2)
        return;
    // The warm-up draws its numbers even when no point follows.
    const long long count = ExportPointCount(width, height);
    const std::uint32_t pen = PixelFromColor(doc.Settings().m_clrPen);
    std::uint32_t* bits = surface.Bits();
    const unsigned surfaceWidth = unsigned(surface.Width());
    WithZoomDivision(g_fCanvasZoom, [&](auto divide) {
        const auto mapping = MakeExportMapping(divide, width, height, left, top, surfaceWidth,
                                               unsigned(surface.Height()), g_fImageZoom);
        const auto plot = [&](double x, double y, std::uint32_t pixel) {
            unsigned px, py;
            if (mapping(x, y, px, py))
                bits[std::size_t(py) * surfaceWidth + px] = pixel;
        };
        Random::g_nState =
            Iterate<false>(m_maps, m_nMaps, Random::g_nState, kWarmUpSteps, count, plot, pen);
    });
}

bool CAttractorRenderer::RenderExportMask(CHitMask& mask, std::uint32_t& state, long long points,
                                          int width, int height, int left, int top,
                                          double canvasZoom, double imageZoom, int threads,
                                          CExportProgress& progress) const
{
    const std::uint32_t start = state;
    const long long chunks = points > 0 ? (points - 1) / kExportChunkPoints + 1 : 0;
    // Every thread but this one draws into a mask of its own; a thread whose mask cannot be
    // had is simply not started.
    std::vector<CHitMask> ownMasks(std::size_t(std::clamp<long long>(threads, 1, chunks) - 1));
    for (std::size_t i = 0; i < ownMasks.size(); ++i)
        if (!ownMasks[i].Create(mask.Width(), mask.Height())) {
            ownMasks.resize(i);
            break;
        }
    std::atomic<long long> nextChunk{0};
    const auto work = [&](CHitMask& target) {
        std::uint64_t* words = target.Words();
        const std::size_t wordsPerRow = target.WordsPerRow();
        WithZoomDivision(canvasZoom, [&](auto divide) {
            const auto mapping =
                MakeExportMapping(divide, width, height, left, top, unsigned(target.Width()),
                                  unsigned(target.Height()), imageZoom);
            // A hit's bit is set kPendingHits points after its word is asked for, so the orbit
            // never waits for the memory of a mask larger than the caches.
            constexpr unsigned kPendingHits = 32;
            std::uint64_t offPicture = 0;
            std::uint64_t* pendingWord[kPendingHits];
            std::uint64_t pendingBit[kPendingHits] = {};
            std::fill(std::begin(pendingWord), std::end(pendingWord), &offPicture);
            unsigned slot = 0;
            const auto plot = [&](double x, double y, std::uint32_t) {
                std::uint64_t* word = &offPicture;
                std::uint64_t bit = 0;
                unsigned px, py;
                if (mapping(x, y, px, py)) {
                    word = words + std::size_t(py) * wordsPerRow + (px >> 6);
                    bit = std::uint64_t(1) << (px & 63);
                    __builtin_prefetch(word, 1);
                }
                *pendingWord[slot] |= pendingBit[slot];
                pendingWord[slot] = word;
                pendingBit[slot] = bit;
                slot = (slot + 1) % kPendingHits;
            };
            for (long long chunk; !progress.IsCancelled() && (chunk = nextChunk++) < chunks;) {
                const long long first = chunk * kExportChunkPoints;
                const long long count = std::min(kExportChunkPoints, points - first);
                // The first chunk is the serial render's own start; the others start from the
                // origin early enough that a contracting orbit has met the serial one.
                const int lead = chunk == 0 ? kWarmUpSteps : kChunkLeadSteps;
                Iterate<false>(m_maps, m_nMaps, Advance(start, kWarmUpSteps + first - lead), lead,
                               count, plot, 0);
                progress.Add(count);
            }
            for (unsigned i = 0; i < kPendingHits; ++i)
                *pendingWord[i] |= pendingBit[i];
        });
    };
    {
        std::vector<std::jthread> workers;
        for (CHitMask& own : ownMasks)
            workers.emplace_back(work, std::ref(own));
        work(mask);
    }
    if (progress.IsCancelled())
        return false;
    for (const CHitMask& own : ownMasks)
        mask.OrFrom(own);
    state = Advance(start, kWarmUpSteps + points);
    return true;
}
