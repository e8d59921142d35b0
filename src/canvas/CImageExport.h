#pragma once

#include <QByteArray>
#include <QString>

class CDrawSurface;
class CTamselDoc;
class QWidget;

// The exported picture of a document: its size and margins from the settings record, drawn
// off-screen by the export renderer and written in the format its file name's extension names.
// Every step returns success plus a reason for the user; nothing here opens a dialog but the
// file choice.
class CImageExport
{
public:
    // More points than this would keep the program busy for minutes: such an export is refused.
    static constexpr double kMaxPoints = 4294967296.0;

    static QString Filter();
    static QString Extension();
    // The save dialog of the export command and the ".bmp" rule; empty when cancelled.
    static QString ChoosePath(QWidget* owner);

    // The image format named by the path's extension ("bmp", "png", ...), or empty with a reason
    // when it names none that can be written.
    static QByteArray FormatOf(const QString& path, QString& error);
    // Creates the picture (total size from the margins and the inner area) and draws it with the
    // export renderer; false with a reason when the size is not positive or beyond the drawing
    // surface's limits (CPictureLimits), the picture cannot be allocated or would take too many
    // points.
    static bool Render(const CTamselDoc& doc, bool showEffect, CDrawSurface& picture,
                       QString& error);
    // Writes the picture in its format, replacing an existing file only once it is complete.
    static bool Save(const CDrawSurface& picture, const QString& path, QString& error);
};
