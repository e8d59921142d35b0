#pragma once

#include "CExportJob.h"
#include "CPictureLimits.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

class CDrawSurface;
class CTamselDoc;

// The exported picture of a document: the attractor in the pen colour on the background-coloured
// inner area and the paper, its size and margins from the settings record. A PNG or BMP picture
// is drawn as a hit mask on all threads and streamed to the file row by row; other formats are
// drawn on a drawing surface and written whole. Nothing here opens a dialog.
class CImageExport
{
public:
    // Draws the picture and writes it to `path` on up to `threads` threads, as CExportJob::Run
    // does. A PNG picture carries the document's pages, its settings and `seed` (CIfsPicture).
    static bool Export(const CTamselDoc& doc, bool showEffect, const QString& path, int threads,
                       const CExportJob::Runner& runner, QString& error, QSize* size = nullptr,
                       CPictureLimits::Remedy remedy = CPictureLimits::Remedy::SmallerPicture,
                       std::optional<std::uint32_t> seed = std::nullopt);
    // Creates the picture (total size from the margins and the inner area) and draws it with the
    // export renderer on this thread; false with a reason when the size is not positive or beyond
    // the drawing surface's limits (CPictureLimits), the picture cannot be allocated or would take
    // too many points.
    static bool Render(const CTamselDoc& doc, bool showEffect, CDrawSurface& picture,
                       QString& error);
    // Writes the picture in the format of the path's extension, replacing an existing file only
    // once it is complete.
    static bool Save(const CDrawSurface& picture, const QString& path, QString& error);
};
