#include "CPictureLimits.h"

#include "CExportWriter.h"
#include "model/CSettingsRecord.h"

#include <QCoreApplication>

long long CPictureLimits::TotalWidth(const CSettingsRecord& settings)
{
    return static_cast<long long>(settings.m_nMarginRight) + settings.m_nMarginLeft +
           settings.m_nExportWidth;
}

long long CPictureLimits::TotalHeight(const CSettingsRecord& settings)
{
    return static_cast<long long>(settings.m_nMarginBottom) + settings.m_nMarginTop +
           settings.m_nExportHeight;
}

bool CPictureLimits::Check(const CSettingsRecord& settings, const QByteArray& format,
                           QString& error, Remedy remedy)
{
    const long long width = TotalWidth(settings);
    const long long height = TotalHeight(settings);
    if (width <= 0 || height <= 0)
        return true;
    const QString size =
        QCoreApplication::translate("CPictureLimits", "%1×%2 像素").arg(width).arg(height);
    if (width > kMaxSide || height > kMaxSide) {
        error = QCoreApplication::translate(
                    "CPictureLimits", "无法导出图片：图片尺寸 %1超过了每边最多 %2 像素的上限。")
                    .arg(size)
                    .arg(kMaxSide);
        return false;
    }
    if (width * 4 > kMaxRowBytes) {
        error = QCoreApplication::translate("CPictureLimits",
                                            "无法导出图片：图片宽 %1 像素，每行要 %2 字节，"
                                            "超过了绘图表面每行最多 %3 字节的上限"
                                            "（宽度最多 %4 像素）。")
                    .arg(width)
                    .arg(width * 4)
                    .arg(kMaxRowBytes)
                    .arg(kMaxRowBytes / 4);
        return false;
    }
    if (format == "bmp") {
        const long long fileSize = CExportWriter::BmpFileSize(width, height);
        if (fileSize > kMaxBmpFileSize) {
            error = QCoreApplication::translate("CPictureLimits",
                                                "无法导出图片：%1的 BMP 文件要 %2 字节，"
                                                "超过了 BMP 格式 %3 字节（4 GiB）的上限。%4")
                        .arg(size)
                        .arg(fileSize)
                        .arg(kMaxBmpFileSize)
                        .arg(remedy == Remedy::SmallerPictureOrFormat
                                 ? QCoreApplication::translate("CPictureLimits",
                                                               "请减小图片尺寸，或改用 .png 格式。")
                                 : QCoreApplication::translate(
                                       "CPictureLimits",
                                       "请在“图片设置”中减小导出图片的宽度、高度或页边距。"));
            return false;
        }
    } else if (format == "png" && (width > kMaxPngSide || height > kMaxPngSide)) {
        error = QCoreApplication::translate(
                    "CPictureLimits", "无法导出图片：PNG 图片每边最多 %1 像素，这张图片是 %2。")
                    .arg(kMaxPngSide)
                    .arg(size);
        return false;
    } else if ((format == "jpg" || format == "jpeg") &&
               (width > kMaxJpegSide || height > kMaxJpegSide)) {
        error = QCoreApplication::translate(
                    "CPictureLimits", "无法导出图片：JPEG 图片每边最多 %1 像素，这张图片是 %2。")
                    .arg(kMaxJpegSide)
                    .arg(size);
        return false;
    }
    return true;
}
