#include "CImageExport.h"

#include "CExportRows.h"
#include "CExportWriter.h"
#include "base/CAtomicFile.h"
#include "base/CDrawSurface.h"
#include "model/CSettingsRecord.h"
#include "model/CTamselDoc.h"
#include "render/CAttractorRenderer.h"
#include "render/CExportProgress.h"
#include "render/CHitMask.h"

#include <QDir>
#include <QImageWriter>

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

bool WriteImage(QIODevice& file, const QImage& image, const QByteArray& format)
{
    QImageWriter writer(&file, format);
    return writer.write(image);
}

// A picture of any format Qt writes, drawn whole on a drawing surface by one thread.
class CSurfacePicture : public CExportJob::CPicture
{
public:
    explicit CSurfacePicture(CDrawSurface& surface) : m_surface(surface) {}

    std::uint64_t Bytes(const CExportJob::CPlan& plan) const override
    {
        return 4 * std::uint64_t(plan.totalWidth) * std::uint64_t(plan.totalHeight);
    }
    std::uint64_t ThreadBytes(const CExportJob::CPlan&) const override { return 0; }
    bool Make(const CExportJob::CPlan& plan, int) override
    {
        return m_surface.Create(int(plan.totalWidth), int(plan.totalHeight));
    }
    bool Draw(const CExportJob::CPlan& plan, Random::State& state, int,
              CExportProgress& progress) override
    {
        const CSettingsRecord& settings = plan.settings;
        CAttractorRenderer::FillExport(m_surface, settings.m_clrPaper, settings.m_clrBackground,
                                       plan.width, plan.height, plan.left, plan.top,
                                       int(plan.totalWidth), int(plan.totalHeight));
        if (plan.renderer.DrawsPoints())
            plan.renderer.DrawExportPoints(m_surface, plan.points, settings.m_clrPen, plan.width,
                                           plan.height, plan.left, plan.top, state, plan.canvasZoom,
                                           plan.imageZoom);
        progress.Add(plan.points);
        return true;
    }
    bool Write(QIODevice& file, const CExportJob::CPlan& plan, const QList<CIfsPicture::Chunk>&,
               int, CExportProgress& progress) override
    {
        const bool written = WriteImage(file, m_surface.Image(), plan.format);
        progress.Add(plan.totalWidth * plan.totalHeight);
        return written;
    }

private:
    CDrawSurface& m_surface;
};

// A PNG or BMP picture: its points drawn as a hit mask on all threads, its rows made from the mask
// and streamed to the file, by all threads for a PNG.
class CMaskPicture : public CExportJob::CPicture
{
public:
    std::uint64_t Bytes(const CExportJob::CPlan& plan) const override
    {
        return CHitMask::BytesFor(plan.totalWidth, plan.totalHeight) + ThreadBytes(plan) +
               (1u << 20);
    }
    // A row's fill and indices, and the encoder's pieces.
    std::uint64_t ThreadBytes(const CExportJob::CPlan& plan) const override
    {
        return 8 * std::uint64_t(plan.totalWidth) +
               (plan.format == "png" ? CExportWriter::PngThreadBytes(Png(plan)) : 0);
    }
    bool Make(const CExportJob::CPlan& plan, int threads) override
    {
        if (!m_mask.Create(int(plan.totalWidth), int(plan.totalHeight)))
            return false;
        // The rows of each thread that writes; a BMP is written by this one alone.
        const std::size_t writers = plan.format == "png" ? std::size_t(threads) : 1;
        m_rows.reserve(writers);
        const CSettingsRecord& settings = plan.settings;
        while (m_rows.size() < writers) {
            m_rows.emplace_back(m_mask, settings.m_clrPaper, settings.m_clrBackground,
                                settings.m_clrPen, plan.width, plan.height, plan.left, plan.top);
            if (!m_rows.back().IsValid())
                return false;
        }
        return true;
    }
    bool Draw(const CExportJob::CPlan& plan, Random::State& state, int threads,
              CExportProgress& progress) override
    {
        return !plan.renderer.DrawsPoints() ||
               plan.renderer.RenderExportMask(m_mask, state, plan.points, plan.width, plan.height,
                                              plan.left, plan.top, plan.canvasZoom, plan.imageZoom,
                                              threads, progress);
    }
    bool Write(QIODevice& file, const CExportJob::CPlan& plan,
               const QList<CIfsPicture::Chunk>& text, int threads,
               CExportProgress& progress) override
    {
        if (plan.format != "png")
            return CExportWriter::WriteBmp(file, m_rows[0], progress);
        CExportWriter::PngPicture picture = Png(plan);
        picture.palette = m_rows[0].Colours();
        const std::size_t rowBytes = picture.RowBytes();
        const auto packedRow = [this, rowBytes](int y, std::uint8_t* row, int worker) {
            std::memcpy(row, m_rows[std::size_t(worker)].PackedIndices(y), rowBytes);
        };
        return CExportWriter::WritePng(file, picture, packedRow, progress, text, threads);
    }

private:
    static CExportWriter::PngPicture Png(const CExportJob::CPlan& plan)
    {
        return {int(plan.totalWidth), int(plan.totalHeight), std::nullopt};
    }

    CHitMask m_mask;
    std::vector<CExportRows> m_rows;
};

} // namespace

bool CImageExport::Export(const CTamselDoc& doc, bool showEffect, const QString& path, int threads,
                          const CExportJob::Runner& runner, QString& error, QSize* size,
                          CPictureLimits::Remedy remedy, std::optional<std::uint32_t> seed)
{
    const CExportJob::CRequest request{doc, showEffect, path, threads, runner, remedy, seed};
    QString formatError;
    const QByteArray format = CExportJob::FormatOf(path, formatError);
    if (format == "png" || format == "bmp") {
        CMaskPicture picture;
        return CExportJob::Run(request, picture, error, size);
    }
    CDrawSurface surface;
    CSurfacePicture picture(surface);
    return CExportJob::Run(request, picture, error, size);
}

bool CImageExport::Render(const CTamselDoc& doc, bool showEffect, CDrawSurface& picture,
                          QString& error)
{
    CExportJob::CPlan plan{doc.Settings()};
    if (!CExportJob::MakePlan(doc, showEffect, CPictureLimits::Remedy::SmallerPicture, plan, error))
        return false;
    CSurfacePicture surface(picture);
    if (!surface.Make(plan, 1)) {
        error = CExportJob::TooLargeForMemory(plan.totalWidth, plan.totalHeight);
        return false;
    }
    if (!CExportJob::CheckPoints(plan, error)) {
        picture.Release();
        return false;
    }
    CExportProgress progress;
    return surface.Draw(plan, Random::g_nState, 1, progress);
}

bool CImageExport::Save(const CDrawSurface& picture, const QString& path, QString& error)
{
    const QByteArray format = CExportJob::FormatOf(path, error);
    if (format.isEmpty())
        return false;
    CAtomicFile file(path);
    if (!file.Open()) {
        error = file.ErrorString();
        return false;
    }
    if (WriteImage(file, picture.Image(), format) && file.Commit())
        return true;
    // A failed write of the file is the reason to give, else the encoder's refusal.
    error = file.ErrorString().isEmpty() ? CExportJob::EncodingFailed(path) : file.ErrorString();
    return false;
}
