#pragma once

#include <QByteArray>
#include <QList>

#include <cstddef>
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
    // The rows of the coloured picture are made and deflated in pieces of about this many
    // bytes (at least one row), one piece on each thread.
    static constexpr std::size_t kRgbPieceBytes = std::size_t(1) << 20;
    // Writes row y of 8-bit red, green and blue (3 * width bytes) to `rgb`; called on several
    // threads at once, `worker` below their number and never the same on two at a time.
    using RgbRows = std::function<void(int y, std::uint8_t* rgb, int worker)>;
    // A picture of 8-bit red, green and blue made by rgbRows on up to `threads` threads, as many
    // as can be started and have the memory of a piece (the same bytes on any number), with
    // `text` as WritePng() writes it. False as well when not even one piece's memory is there.
    static bool WritePngRgb(QIODevice& device, int width, int height, const RgbRows& rgbRows,
                            CExportProgress& progress,
                            const QList<std::pair<QByteArray, QByteArray>>& text = {},
                            int threads = 1);
    static bool WriteBmp(QIODevice& device, CExportRows& rows, CExportProgress& progress);
};
