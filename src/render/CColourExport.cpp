#include "CColourExport.h"

#include "CAttractorRenderer.h"
#include "CColourSamples.h"
#include "CExportProgress.h"
#include "CExportWriter.h"
#include "CMapTable.h"
#include "base/CAtomicFile.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "model/CIfsPicture.h"
#include "model/CTamselDoc.h"
#include "model/FileChoice.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The map of every value of a draw: r % count for equal weights, else by the areas' shares.
CMapTable MapsOfValues(const CAttractorRenderer& renderer, CColourOptions::Weights weights)
{
    // Without points (no pages, or too few) no value chooses a map.
    if (!renderer.DrawsPoints())
        return {};
    return weights == CColourOptions::Weights::Equal
               ? CMapTable::Equal(renderer.m_nMaps)
               : CMapTable::ByArea(renderer.m_maps, renderer.m_nMaps);
}

// The rows of 8-bit red, green and blue of the picture: the fill of the plain export with the
// samples laid over it, the mean of each pixel's scale x scale samples. Rows are made on several
// threads at once, each worker with a fill row of its own.
class CColourRows
{
public:
    CColourRows(const CColourSamples& samples, const CSettingsRecord& settings,
                const CColourOptions& options, int scale, std::uint32_t maxCount, int totalWidth,
                int totalHeight, int threads)
        : m_samples(samples), m_settings(settings), m_palette(options.Colours()),
          m_nTotalWidth(totalWidth), m_nTotalHeight(totalHeight), m_nMaxCount(maxCount),
          m_fGamma(options.gamma)
    {
        m_brightness.resize(std::min<std::size_t>(std::size_t(maxCount) + 1, kTabled));
        for (std::size_t n = 0; n < m_brightness.size(); ++n)
            m_brightness[n] = CColourExport::Brightness(std::uint32_t(n), maxCount, options.gamma);
        static_assert(CColourOptions::kMaxSupersample == 4);
        constexpr MakeRowOf kMakeRowOf[] = {&CColourRows::MakeRow<1>, &CColourRows::MakeRow<2>,
                                            &CColourRows::MakeRow<3>, &CColourRows::MakeRow<4>};
        m_makeRowOf = kMakeRowOf[std::clamp(scale, 1, 4) - 1];
        m_fills = std::vector<CDrawSurface>(std::size_t(std::max(threads, 1)));
        for (CDrawSurface& fill : m_fills)
            if (!fill.Create(totalWidth, 1))
                m_bValid = false;
    }

    bool IsValid() const { return m_bValid; }

    // Row y into rgb, on the worker's fill row.
    void Make(int y, std::uint8_t* rgb, int worker)
    {
        (this->*m_makeRowOf)(y, m_fills[std::size_t(worker)], rgb);
    }

private:
    // Counts below this have their brightness looked up.
    static constexpr std::size_t kTabled = 1 << 16;

    // A row of the picture, kScale x kScale samples a pixel.
    template <int kScale> void MakeRow(int y, CDrawSurface& fillRow, std::uint8_t* rgb) const
    {
        CAttractorRenderer::FillExport(fillRow, m_settings.m_clrPaper, m_settings.m_clrBackground,
                                       m_settings.m_nExportWidth, m_settings.m_nExportHeight,
                                       m_settings.m_nMarginLeft, m_settings.m_nMarginTop,
                                       m_nTotalWidth, m_nTotalHeight, y);
        const std::uint32_t* fill = fillRow.Bits();
        constexpr int scale = kScale;
        for (int x = 0; x < m_nTotalWidth;) {
            // The pixels from x on whose samples lie on the same pages of memory, and whether
            // one of those has a hit: pages without are the fill's colours.
            int end = m_nTotalWidth;
            bool hit = false;
            for (int sy = 0; sy < scale; ++sy) {
                bool pageHit = false;
                end = std::min(end, m_samples.PageEnd(x * scale, y * scale + sy, pageHit) / scale);
                hit = hit || pageHit;
            }
            if (!hit && end > x) {
                for (; x < end; ++x) {
                    const COLORREF base = ColorFromPixel(fill[x]);
                    rgb[std::size_t(x) * 3] = GetRValue(base);
                    rgb[std::size_t(x) * 3 + 1] = GetGValue(base);
                    rgb[std::size_t(x) * 3 + 2] = GetBValue(base);
                }
                continue;
            }
            MakePixels<kScale>(y, fill, x, std::max(end, x + 1), rgb);
            x = std::max(end, x + 1);
        }
    }

    // Pixels first .. end - 1 of row y from their samples; the scale a constant, so that their
    // mean is a multiplication.
    template <int kScale>
    void MakePixels(int y, const std::uint32_t* fill, int first, int end, std::uint8_t* rgb) const
    {
        constexpr int scale = kScale, samplesPerPixel = scale * scale;
        for (int x = first; x < end; ++x) {
            const COLORREF base = ColorFromPixel(fill[x]);
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < scale; ++sy) {
                for (int sx = 0; sx < scale; ++sx) {
                    const COLORREF colour =
                        SampleColour(base, m_samples.Sample(x * scale + sx, y * scale + sy));
                    sum[0] += GetRValue(colour);
                    sum[1] += GetGValue(colour);
                    sum[2] += GetBValue(colour);
                }
            }
            for (int c = 0; c < 3; ++c)
                rgb[std::size_t(x) * 3 + std::size_t(c)] =
                    std::uint8_t((sum[c] + samplesPerPixel / 2) / samplesPerPixel);
        }
    }

    COLORREF SampleColour(COLORREF base, std::uint64_t sample) const
    {
        const std::uint32_t count = CColourSamples::Count(sample);
        if (count == 0)
            return base;
        const double brightness = count < m_brightness.size()
                                      ? m_brightness[count]
                                      : CColourExport::Brightness(count, m_nMaxCount, m_fGamma);
        // The mean colour coordinate, rounded to the nearest.
        const std::uint64_t mean =
            (std::uint64_t(CColourSamples::ColourSum(sample)) + count / 2) / count;
        const COLORREF colour =
            m_palette[std::min<std::size_t>(mean, CColourOptions::kPaletteSize - 1)];
        return CColourExport::Blend(base, colour, brightness);
    }

    const CColourSamples& m_samples;
    const CSettingsRecord& m_settings;
    const CColourOptions::Palette m_palette;
    const int m_nTotalWidth, m_nTotalHeight;
    const std::uint32_t m_nMaxCount;
    const double m_fGamma;
    std::vector<double> m_brightness;
    std::vector<CDrawSurface> m_fills; // one for each worker
    bool m_bValid = true;
    using MakeRowOf = void (CColourRows::*)(int, CDrawSurface&, std::uint8_t*) const;
    MakeRowOf m_makeRowOf = nullptr;
};

} // namespace

double CColourExport::Brightness(std::uint32_t count, std::uint32_t maxCount, double gamma)
{
    if (count == 0 || maxCount == 0)
        return 0;
    return std::pow(std::log1p(double(count)) / std::log1p(double(maxCount)), 1 / gamma);
}

COLORREF CColourExport::Blend(COLORREF base, COLORREF colour, double brightness)
{
    // Rounded as std::lround rounds, half away from zero, without a call for each channel of
    // every sample: the part after the point, v - trunc(v), is exact.
    const auto channel = [brightness](int from, int to) {
        const double v = from + (to - from) * brightness;
        const long truncated = long(v);
        const double rest = v - double(truncated);
        return int(truncated + (rest >= 0.5) - (rest <= -0.5));
    };
    return RGB(channel(GetRValue(base), GetRValue(colour)),
               channel(GetGValue(base), GetGValue(colour)),
               channel(GetBValue(base), GetBValue(colour)));
}

QString CColourExport::ChoosePath(CDocumentHost& host, QObject* owner)
{
    return FileChoice::Choose(host, owner, u"PNG 图片(*.png)|*.png||"_s, u".png"_s);
}

bool CColourExport::Export(const CTamselDoc& doc, const CColourOptions& options,
                           const QString& path, int threads, const CImageExport::Runner& runner,
                           QString& error, QSize* size, CPictureLimits::Remedy remedy,
                           std::optional<std::uint32_t> seed)
{
    if (!options.Check(error))
        return false;
    const QByteArray format = CImageExport::FormatOf(path, error);
    if (format.isEmpty())
        return false;
    if (format != "png") {
        error = u"无法导出彩色图片 %1：彩色图片只能写成 PNG 文件（.png）。"_s.arg(
            QDir::toNativeSeparators(path));
        return false;
    }
    CImageExport::CPlan plan{doc.Settings()};
    if (!CImageExport::MakePlan(doc, true, format, remedy, plan, error))
        return false;
    const long long totalWidth = plan.totalWidth, totalHeight = plan.totalHeight;
    const int scale = options.supersample;
    // The samples, a piece of rows (at least one) and its deflated bytes, a row's fill and
    // colours, and the tables of the maps, their words and the tone map.
    const std::uint64_t sampleBytes =
        CColourSamples::BytesFor(totalWidth * scale, totalHeight * scale);
    const std::uint64_t pieceBytes = 2 * std::max<std::uint64_t>(CExportWriter::kRgbPieceBytes,
                                                                 3 * std::uint64_t(totalWidth) + 1);
    const std::uint64_t needed =
        sampleBytes + pieceBytes + 24 * std::uint64_t(totalWidth) + (8u << 20);
    const CImageExport::CResources resources = CImageExport::Resources();
    if (!CImageExport::CheckMemory(needed, resources.Available(), totalWidth, totalHeight, error))
        return false;
    // The density is per sample: scale^2 points for each of the plain export's.
    const double scaledPoints = double(plan.points) * scale * scale;
    plan.points = scaledPoints >= 9.0e18 ? LLONG_MAX : plan.points * scale * scale;
    if (!CImageExport::CheckPoints(plan, error))
        return false;
    // Each thread adds up hits in tiles of its own, and later makes and deflates pieces of rows
    // of its own: no more of them than fit.
    threads = CImageExport::ThreadsThatFit(
        threads, resources, needed,
        std::max(CAttractorRenderer::kColourTileBytes, pieceBytes + 7 * std::uint64_t(totalWidth)));

    // Everything the work reads is taken here, on the calling thread.
    const CSettingsRecord& settings = plan.settings;
    const long long points = plan.points;
    Random::State state = Random::g_nState;
    const double canvasZoom = g_fCanvasZoom, imageZoom = g_fImageZoom;
    QList<CIfsPicture::Chunk> text = CIfsPicture::ChunksOf(doc.GetPageHead(), settings, seed);
    // What makes the picture coloured goes with it, so that drawing it again colours it again.
    text.append({CIfsPicture::kColourKey, options.Text().toUtf8()});
    const CAttractorRenderer& renderer = plan.renderer;
    const auto mapOf = MapsOfValues(renderer, options.weights);
    // The maps' colours spread evenly over the palette, the first at its start.
    std::uint16_t mapColours[CAttractorRenderer::kMaxMaps] = {};
    for (int k = 0; k < renderer.m_nMaps; ++k)
        mapColours[k] = std::uint16_t(std::lround(65535.0 * k / std::max(renderer.m_nMaps - 1, 1)));
    CColourSamples samples;
    if (!samples.Create(int(totalWidth * scale), int(totalHeight * scale))) {
        error = CImageExport::TooLargeForMemory(totalWidth, totalHeight);
        return false;
    }

    CExportProgress progress;
    progress.SetTotal(points + totalWidth * totalHeight);
    bool written = false, memoryHad = true;
    QString writeError;
    runner(
        [&] {
            std::uint32_t maxCount = 0;
            if (renderer.DrawsPoints() &&
                !renderer.RenderExportColours(
                    samples, state, points, mapOf.Data(), mapColours, settings.m_nExportWidth,
                    settings.m_nExportHeight, settings.m_nMarginLeft, settings.m_nMarginTop,
                    canvasZoom, imageZoom, scale, threads, progress, maxCount)) {
                // Not cancelled: not even this thread had its tiles.
                memoryHad = progress.IsCancelled();
                return;
            }
            CColourRows rows(samples, settings, options, scale, maxCount, int(totalWidth),
                             int(totalHeight), threads);
            if (!(memoryHad = rows.IsValid()))
                return;
            CAtomicFile file(path);
            written =
                file.Open() &&
                CExportWriter::WritePngRgb(
                    file, int(totalWidth), int(totalHeight),
                    [&rows](int y, std::uint8_t* rgb, int worker) { rows.Make(y, rgb, worker); },
                    progress, text, threads) &&
                !progress.IsCancelled() && file.Commit();
            writeError = file.ErrorString();
        },
        progress);
    if (!written) {
        error = memoryHad ? CImageExport::WriteFailure(progress, writeError, path)
                          : CImageExport::TooLargeForMemory(totalWidth, totalHeight);
        return false;
    }
    Random::g_nState = state;
    if (size)
        *size = QSize(int(totalWidth), int(totalHeight));
    return true;
}
