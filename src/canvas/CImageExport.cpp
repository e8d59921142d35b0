#include "CImageExport.h"

#include "CAttractorRenderer.h"
#include "CPictureLimits.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "platform/CAtomicFile.h"
#include "platform/CDrawSurface.h"
#include "platform/FileChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>

using namespace Qt::StringLiterals;

QString CImageExport::Filter()
{
    return u"文件类型(*.bmp)|*.bmp||"_s;
}

QString CImageExport::Extension()
{
    return u".bmp"_s;
}

QString CImageExport::ChoosePath(QWidget* owner)
{
    return FileChoice::Choose(owner, Filter(), Extension());
}

QByteArray CImageExport::FormatOf(const QString& path, QString& error)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toUtf8();
    if (!format.isEmpty() && QImageWriter::supportedImageFormats().contains(format))
        return format;
    error = u"无法导出图片 %1：不支持这种图片格式，请使用 .bmp 或 .png 等扩展名。"_s.arg(
        QDir::toNativeSeparators(path));
    return {};
}

bool CImageExport::Render(const CTamselDoc& doc, bool showEffect, CDrawSurface& picture,
                          QString& error)
{
    const CSettingsRecord& settings = doc.Settings();
    const long long totalWidth = CPictureLimits::TotalWidth(settings);
    const long long totalHeight = CPictureLimits::TotalHeight(settings);
    if (totalWidth <= 0 || totalHeight <= 0) {
        error = u"无法导出图片：图片尺寸 %1×%2 无效，宽和高都必须大于零。"_s.arg(totalWidth)
                    .arg(totalHeight);
        return false;
    }
    // The limits of the drawing surface; a format's own limits are the caller's to check.
    if (!CPictureLimits::Check(settings, QByteArray(), error))
        return false;
    if (!picture.Create(int(totalWidth), int(totalHeight))) {
        error =
            u"无法导出图片：图片太大（%1×%2 像素），内存不足。"_s.arg(totalWidth).arg(totalHeight);
        return false;
    }
    // The count the renderer will draw: area times the density, raised to at least 1.
    const bool drawsPoints = showEffect && doc.m_pPageHead && doc.m_pPageHead->m_pNext;
    const double points = double(settings.m_nExportWidth) * double(settings.m_nExportHeight) *
                          double(std::max(g_fPointDensity, 1.0f));
    if (drawsPoints && points > kMaxPoints) {
        picture.Release();
        error = u"无法导出图片：要画的点太多（%1 个），请降低点密度或图片尺寸。"_s.arg(points, 0,
                                                                                       'g', 6);
        return false;
    }
    CAttractorRenderer renderer;
    renderer.RenderExport(picture, doc, showEffect, settings.m_nExportWidth,
                          settings.m_nExportHeight, settings.m_nMarginLeft, settings.m_nMarginTop,
                          int(totalWidth), int(totalHeight));
    return true;
}

bool CImageExport::Save(const CDrawSurface& picture, const QString& path, QString& error)
{
    const QByteArray format = FormatOf(path, error);
    if (format.isEmpty())
        return false;
    CAtomicFile file(path);
    if (!file.Open()) {
        error = file.ErrorString();
        return false;
    }
    QImageWriter writer(&file, format);
    if (writer.write(picture.Image()) && file.Commit())
        return true;
    // A failed write of the file is the reason to give, else the encoder's refusal.
    error = file.ErrorString().isEmpty()
                ? u"无法写入文件 %1：图片编码失败。"_s.arg(QDir::toNativeSeparators(path))
                : file.ErrorString();
    return false;
}
