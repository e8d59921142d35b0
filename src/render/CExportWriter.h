#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <utility>

class CExportProgress;
class CExportRows;
class QIODevice;

// Encoders that stream an exported picture row by row from its palette rows (or, for the
// coloured picture, rows of red, green and blue), so no whole
// picture is ever held in memory: an indexed PNG of two bits per pixel through libpng, and a
// BMP of four bits per pixel written directly. Each row adds its width to the progress; a
// cancel request stops the encoder at the next row. False when a write failed or on cancel.
class CExportWriter
{
public:
    // The size of the BMP file of a width x height picture.
    static std::uint64_t BmpFileSize(long long width, long long height);

    // `text` goes into tEXt chunks (keyword, Latin-1 text) ahead of the pixels, where a reader
    // finds it without decoding the picture; text beyond Latin-1 goes into iTXt chunks.
    static bool WritePng(QIODevice& device, CExportRows& rows, CExportProgress& progress,
                         const QList<std::pair<QByteArray, QByteArray>>& text = {});
    // A picture of 8-bit red, green and blue, row y given by rgbRow(y) (3 * width bytes, valid
    // until the next call), with `text` as WritePng() writes it, deflated on `threads` threads
    // (the same bytes on any number).
    static bool WritePngRgb(QIODevice& device, int width, int height,
                            const std::function<const std::uint8_t*(int y)>& rgbRow,
                            CExportProgress& progress,
                            const QList<std::pair<QByteArray, QByteArray>>& text = {},
                            int threads = 1);
    static bool WriteBmp(QIODevice& device, CExportRows& rows, CExportProgress& progress);
};
