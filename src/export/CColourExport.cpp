#include "CColourExport.h"

#include "CColourTone.h"
#include "CExportWriter.h"
#include "base/CAtomicFile.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "model/CIfsPicture.h"
#include "model/CTamselDoc.h"
#include "render/CAttractorRenderer.h"
#include "render/CColourSamples.h"
#include "render/CExportProgress.h"
#include "render/CMapTable.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {

// The rows of the picture, red, green and blue (and alpha when transparent) of 8 or 16 bits,
// the high byte first: the fill of the plain export with the samples laid over it, the mean of
// each pixel's scale x scale samples; when transparent no fill, a sample's alpha its brightness
// and its colour the palette's, a pixel's alpha the mean of its samples' and its colour their
// mean weighted by their alphas. Rows are made on several threads at once, each worker with a
// fill row of its own.
class CColourRows
{
public:
    // The memory of the rows for `threads` workers, had before the samples are drawn.
    CColourRows(const CColourSamples& samples, const CSettingsRecord& settings,
                const CColourOptions& options, int scale, int totalWidth, int totalHeight,
                int threads)
        : m_samples(samples), m_settings(settings), m_tone(options), m_nTotalWidth(totalWidth),
          m_nTotalHeight(totalHeight), m_bValid(m_tone.IsValid())
    {
        static_assert(CColourOptions::kMaxSupersample == 4);
        constexpr MakeRowOf kMakeRowOf[2][2][4] = {
            {{&CColourRows::MakeRow<1, false, false>, &CColourRows::MakeRow<2, false, false>,
              &CColourRows::MakeRow<3, false, false>, &CColourRows::MakeRow<4, false, false>},
             {&CColourRows::MakeRow<1, false, true>, &CColourRows::MakeRow<2, false, true>,
              &CColourRows::MakeRow<3, false, true>, &CColourRows::MakeRow<4, false, true>}},
            {{&CColourRows::MakeRow<1, true, false>, &CColourRows::MakeRow<2, true, false>,
              &CColourRows::MakeRow<3, true, false>, &CColourRows::MakeRow<4, true, false>},
             {&CColourRows::MakeRow<1, true, true>, &CColourRows::MakeRow<2, true, true>,
              &CColourRows::MakeRow<3, true, true>, &CColourRows::MakeRow<4, true, true>}}};
        m_makeRowOf =
            kMakeRowOf[options.depth == 16][options.transparent][std::clamp(scale, 1, 4) - 1];
        m_fills = std::vector<CDrawSurface>(std::size_t(std::max(threads, 1)));
        for (CDrawSurface& fill : m_fills)
            if (!fill.Create(totalWidth, 1))
                m_bValid = false;
    }

    bool IsValid() const { return m_bValid; }

    // The tone map for samples of which the most hit has `maxCount` hits.
    void Tone(std::uint32_t maxCount) { m_tone.SetMaxCount(maxCount); }

    // Row y into `row`, on the worker's fill row.
    void Make(int y, std::uint8_t* row, int worker)
    {
        (this->*m_makeRowOf)(y, m_fills[std::size_t(worker)], row);
    }

private:
    // Channel c of pixel x: a byte, or two with the high one first.
    template <bool kWide, bool kAlpha>
    static void Put(std::uint8_t* row, int x, int c, unsigned value)
    {
        constexpr std::size_t channels = kAlpha ? 4 : 3;
        const std::size_t at = std::size_t(x) * channels + std::size_t(c);
        if constexpr (kWide) {
            row[at * 2] = std::uint8_t(value >> 8);
            row[at * 2 + 1] = std::uint8_t(value);
        } else {
            row[at] = std::uint8_t(value);
        }
    }

    // A row of the picture, kScale x kScale samples a pixel.
    template <int kScale, bool kWide, bool kAlpha>
    void MakeRow(int y, CDrawSurface& fillRow, std::uint8_t* row) const
    {
        const std::uint32_t* fill = nullptr;
        if constexpr (!kAlpha) {
            CAttractorRenderer::FillExport(
                fillRow, m_settings.m_clrPaper, m_settings.m_clrBackground,
                m_settings.m_nExportWidth, m_settings.m_nExportHeight, m_settings.m_nMarginLeft,
                m_settings.m_nMarginTop, m_nTotalWidth, m_nTotalHeight, y);
            fill = fillRow.Bits();
        }
        constexpr int scale = kScale;
        constexpr unsigned unit = kWide ? 257 : 1;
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
                if constexpr (kAlpha) {
                    const std::size_t bytes = 4 * (kWide ? 2 : 1);
                    std::memset(row + std::size_t(x) * bytes, 0, std::size_t(end - x) * bytes);
                    x = end;
                } else {
                    for (; x < end; ++x) {
                        const COLORREF base = ColorFromPixel(fill[x]);
                        Put<kWide, kAlpha>(row, x, 0, GetRValue(base) * unit);
                        Put<kWide, kAlpha>(row, x, 1, GetGValue(base) * unit);
                        Put<kWide, kAlpha>(row, x, 2, GetBValue(base) * unit);
                    }
                }
                continue;
            }
            MakePixels<kScale, kWide, kAlpha>(y, fill, x, std::max(end, x + 1), row);
            x = std::max(end, x + 1);
        }
    }

    // Pixels first .. end - 1 of row y from their samples; the scale a constant, so that their
    // mean is a multiplication.
    template <int kScale, bool kWide, bool kAlpha>
    void MakePixels(int y, const std::uint32_t* fill, int first, int end, std::uint8_t* row) const
    {
        constexpr int scale = kScale, samplesPerPixel = scale * scale;
        for (int x = first; x < end; ++x) {
            if constexpr (kAlpha) {
                constexpr double full = kWide ? 65535.0 : 255.0, unit = kWide ? 257.0 : 1.0;
                double alpha = 0, sum[3] = {0, 0, 0};
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        COLORREF colour = 0;
                        const double brightness =
                            m_tone.Lit(m_samples.Sample(x * scale + sx, y * scale + sy), colour);
                        alpha += brightness;
                        sum[0] += brightness * GetRValue(colour);
                        sum[1] += brightness * GetGValue(colour);
                        sum[2] += brightness * GetBValue(colour);
                    }
                }
                // A pixel with a hit is never quite transparent.
                const unsigned a =
                    alpha > 0 ? std::max(1u, unsigned(full * alpha / samplesPerPixel + 0.5)) : 0;
                for (int c = 0; c < 3; ++c)
                    Put<kWide, kAlpha>(row, x, c,
                                       alpha > 0 ? unsigned(sum[c] / alpha * unit + 0.5) : 0);
                Put<kWide, kAlpha>(row, x, 3, a);
            } else if constexpr (kWide) {
                const COLORREF base = ColorFromPixel(fill[x]);
                const int wideBase[3] = {GetRValue(base) * 257, GetGValue(base) * 257,
                                         GetBValue(base) * 257};
                int sum[3] = {0, 0, 0};
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const std::uint64_t sample =
                            m_samples.Sample(x * scale + sx, y * scale + sy);
                        if (CColourSamples::Count(sample) == 0) {
                            for (int c = 0; c < 3; ++c)
                                sum[c] += wideBase[c];
                            continue;
                        }
                        COLORREF colour = 0;
                        const double brightness = m_tone.Lit(sample, colour);
                        const CColourExport::Colour16 wide =
                            CColourExport::Blend16(base, colour, brightness);
                        for (int c = 0; c < 3; ++c)
                            sum[c] += wide[std::size_t(c)];
                    }
                }
                for (int c = 0; c < 3; ++c)
                    Put<kWide, kAlpha>(row, x, c,
                                       unsigned((sum[c] + samplesPerPixel / 2) / samplesPerPixel));
            } else {
                const COLORREF base = ColorFromPixel(fill[x]);
                int sum[3] = {0, 0, 0};
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const COLORREF colour =
                            m_tone.Over(base, m_samples.Sample(x * scale + sx, y * scale + sy));
                        sum[0] += GetRValue(colour);
                        sum[1] += GetGValue(colour);
                        sum[2] += GetBValue(colour);
                    }
                }
                for (int c = 0; c < 3; ++c)
                    row[std::size_t(x) * 3 + std::size_t(c)] =
                        std::uint8_t((sum[c] + samplesPerPixel / 2) / samplesPerPixel);
            }
        }
    }

    const CColourSamples& m_samples;
    const CSettingsRecord& m_settings;
    CColourTone m_tone;
    const int m_nTotalWidth, m_nTotalHeight;
    std::vector<CDrawSurface> m_fills; // one for each worker
    bool m_bValid;
    using MakeRowOf = void (CColourRows::*)(int, CDrawSurface&, std::uint8_t*) const;
    MakeRowOf m_makeRowOf = nullptr;
};

// The coloured picture: its points drawn as the hits of samples on all threads, its rows made
// from them and deflated in pieces on all threads.
class CColourPicture : public CExportJob::CPicture
{
public:
    explicit CColourPicture(const CColourOptions& options)
        : m_options(options), m_nScale(options.supersample)
    {
    }

    QByteArray FormatOf(const QString& path, QString& error) const override
    {
        if (!m_options.Check(error))
            return {};
        const QByteArray format = CExportJob::FormatOf(path, error);
        if (!format.isEmpty() && format != "png") {
            error = QCoreApplication::translate(
                        "CColourExport", "无法导出彩色图片 %1：彩色图片只能写成 PNG 文件（.png）。")
                        .arg(QDir::toNativeSeparators(path));
            return {};
        }
        return format;
    }
    // The samples, a row's fill and colours, and the tables of the maps, their words and the
    // tone map, with one thread's pieces.
    std::uint64_t Bytes(const CExportJob::CPlan& plan) const override
    {
        return CColourSamples::BytesFor(plan.totalWidth * m_nScale, plan.totalHeight * m_nScale) +
               CExportWriter::PngThreadBytes(Png(plan)) + 24 * std::uint64_t(plan.totalWidth) +
               (8u << 20);
    }
    // Each thread adds up hits in tiles of its own, and later makes and deflates pieces of rows.
    std::uint64_t ThreadBytes(const CExportJob::CPlan& plan) const override
    {
        return std::max(CAttractorRenderer::kColourTileBytes,
                        CExportWriter::PngThreadBytes(Png(plan)) +
                            7 * std::uint64_t(plan.totalWidth));
    }
    // The density is per sample: scale^2 points for each of the plain export's.
    long long Points(const CExportJob::CPlan& plan) const override
    {
        const long long samples = m_nScale * m_nScale;
        return double(plan.points) * double(samples) >= 9.0e18 ? LLONG_MAX : plan.points * samples;
    }
    // What makes the picture coloured goes with it, so that drawing it again colours it again.
    void AddText(QList<CIfsPicture::Chunk>& text) const override
    {
        text.append({CIfsPicture::kColourKey, m_options.Text().toUtf8()});
    }
    bool Make(const CExportJob::CPlan& plan, int threads) override
    {
        if (!m_samples.Create(int(plan.totalWidth * m_nScale), int(plan.totalHeight * m_nScale)))
            return false;
        m_rows.emplace(m_samples, plan.settings, m_options, m_nScale, int(plan.totalWidth),
                       int(plan.totalHeight), threads);
        return m_rows->IsValid();
    }
    bool Draw(const CExportJob::CPlan& plan, Random::State& state, int threads,
              CExportProgress& progress) override
    {
        const CAttractorRenderer& renderer = plan.renderer;
        std::uint32_t maxCount = 0;
        if (renderer.DrawsPoints()) {
            const CMapTable mapOf = CColourExport::MapTable(renderer, m_options.weights);
            const CColourExport::MapColours mapColours =
                CColourExport::ColoursOfMaps(renderer.MapCount());
            const CExportChunks chunks(state, plan.points);
            if (!renderer.RenderExportColours(m_samples, chunks, mapOf, mapColours.data(),
                                              plan.width, plan.height, plan.left, plan.top,
                                              plan.canvasZoom, plan.imageZoom, m_nScale, threads,
                                              progress, maxCount))
                return false;
            state = chunks.End();
        }
        m_rows->Tone(maxCount);
        return true;
    }
    bool Write(QIODevice& file, const CExportJob::CPlan& plan,
               const QList<CIfsPicture::Chunk>& text, int threads,
               CExportProgress& progress) override
    {
        CColourRows& rows = *m_rows;
        return CExportWriter::WritePng(
            file, Png(plan),
            [&rows](int y, std::uint8_t* row, int worker) { rows.Make(y, row, worker); }, progress,
            text, threads);
    }

private:
    CExportWriter::PngPicture Png(const CExportJob::CPlan& plan) const
    {
        return {int(plan.totalWidth), int(plan.totalHeight), std::nullopt, m_options.depth,
                m_options.transparent};
    }

    const CColourOptions& m_options;
    const int m_nScale;
    CColourSamples m_samples;
    std::optional<CColourRows> m_rows;
};

} // namespace

CMapTable CColourExport::MapTable(const CAttractorRenderer& renderer,
                                  CColourOptions::Weights weights)
{
    switch (weights) {
    case CColourOptions::Weights::Equal:
        return CMapTable::Equal(renderer.MapCount());
    case CColourOptions::Weights::Area:
        return CMapTable::ByArea(renderer.Maps(), renderer.MapCount());
    case CColourOptions::Weights::Pages:
        break;
    }
    return CMapTable::ByProbabilities(renderer.Probabilities());
}

CColourExport::MapColours CColourExport::ColoursOfMaps(int mapCount)
{
    MapColours colours{};
    for (int k = 0; k < std::min(mapCount, int(colours.size())); ++k)
        colours[std::size_t(k)] =
            std::uint16_t(std::lround(65535.0 * k / std::max(mapCount - 1, 1)));
    return colours;
}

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

bool CColourExport::Export(const CTamselDoc& doc, const CColourOptions& options,
                           const QString& path, int threads, const CExportJob::Runner& runner,
                           QString& error, QSize* size, CPictureLimits::Remedy remedy,
                           std::optional<std::uint32_t> seed)
{
    CColourPicture picture(options);
    return CExportJob::Run({doc, true, path, threads, runner, remedy, seed}, picture, error, size);
}
