#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// The canvas as a vector picture: a file of the canvas's size in which one unit is one canvas
// pixel at 96 dots per inch, so that a text in points has the size it has on the canvas.
namespace FrameVectors {

using DrawFn = std::function<void(QPainter&)>;

// Whether `path` names a PDF file (".pdf" in any case); every other name is an SVG file.
bool IsPdf(const QString& path);
// The picture `draw` paints on a canvas of `size` pixels as an SVG document or a PDF file of one
// page; empty when the painter could not start.
QByteArray Svg(QSize size, const QString& title, const DrawFn& draw);
QByteArray Pdf(QSize size, const QString& title, const DrawFn& draw);

} // namespace FrameVectors
