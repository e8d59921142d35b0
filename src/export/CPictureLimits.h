#pragma once

#include "base/CDrawSurface.h"

#include <QByteArray>
#include <QString>

struct CSettingsRecord;

// The largest pictures the export can draw and write. They are checked before anything is
// drawn, so that a picture too large for the drawing surface or for its file format is refused
// at once with the limit it passes, not after minutes of drawing with a write error.
class CPictureLimits
{
public:
    // Each side of a picture is an int.
    static constexpr long long kMaxSide = 2147483647;
    // The drawing surface addresses a row of 4-byte pixels with an int byte count.
    static constexpr long long kMaxRowBytes = CDrawSurface::kMaxRowBytes;
    // The BMP writer keeps the file size in the header's unsigned 32-bit field.
    static constexpr long long kMaxBmpFileSize = 4294967295;
    // libpng refuses to write a side beyond its default limit.
    static constexpr long long kMaxPngSide = 1000000;
    // libjpeg's largest side.
    static constexpr long long kMaxJpegSide = 65500;

    // The picture's total size, margins plus inner area, summed without overflow.
    static long long TotalWidth(const CSettingsRecord& settings);
    static long long TotalHeight(const CSettingsRecord& settings);

    // What a refusal advises: the export command can only be given a smaller picture, the
    // command line can also name another format by the file's extension.
    enum class Remedy
    {
        SmallerPicture,
        SmallerPictureOrFormat,
    };

    // False with a message for the user naming the limit that the picture of `settings` passes when
    // written in `format` ("bmp", "png", ...), and what to do about it. Sizes of zero or below
    // pass here: drawing refuses them.
    static bool Check(const CSettingsRecord& settings, const QByteArray& format, QString& error,
                      Remedy remedy = Remedy::SmallerPicture);
};
