#include "FrameVectors.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

using namespace Qt::StringLiterals;

namespace {

// The resolution of a picture's painter (QImage's default): the canvas's texts are sized by it.
constexpr int kDotsPerInch = 96;

QByteArray Paint(QPaintDevice& device, QBuffer& buffer, const FrameVectors::DrawFn& draw)
{
    QPainter painter;
    if (!painter.begin(&device))
        return {};
    draw(painter);
    if (!painter.end())
        return {};
    return buffer.data();
}

} // namespace

bool FrameVectors::IsPdf(const QString& path)
{
    return path.endsWith(u".pdf"_s, Qt::CaseInsensitive);
}

QByteArray FrameVectors::Svg(QSize size, const QString& title, const DrawFn& draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(kDotsPerInch);
    generator.setTitle(title);
    return Paint(generator, buffer, draw);
}

QByteArray FrameVectors::Pdf(QSize size, const QString& title, const DrawFn& draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDotsPerInch);
    // The page is the canvas, exactly: no standard paper size near it, no margins.
    const QSizeF points = QSizeF(size) * 72.0 / kDotsPerInch;
    writer.setPageLayout(
        QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    writer.setTitle(title);
    writer.setCreator(u"Tamsel"_s);
    return Paint(writer, buffer, draw);
}
