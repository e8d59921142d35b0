#pragma once

#include "CExportRows.h"
#include "base/Colour.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class CExportProgress;
class QIODevice;

// Encoders that stream an exported picture row by row, so no whole picture is ever held in
// memory: a PNG (four palette colours at two bits a pixel, or red, green, blue and perhaps alpha
// of 8 or 16 bits) made and deflated in pieces on several threads (CPngPieces), its header and
// texts through libpng, and a BMP of four bits per pixel from its palette rows (CExportRows),
// written directly. Each row adds its width to the progress; a cancel request stops the encoder
// at the next row. False when a write failed or on cancel.
class CExportWriter
{
public:
    // The size of the BMP file of a width x height picture.
    static std::uint64_t BmpFileSize(long long width, long long height);

    // The pixels of a PNG picture: with a palette, two bits a pixel (four to a byte, the first in
    // the high bits, as CExportRows::PackedIndices gives them); else red, green, blue and with
    // `alpha` an alpha channel, each of `depth` bits (8, or 16 with the high byte first).
    struct PngPicture
    {
        int width = 0;
        int height = 0;
        std::optional<std::array<COLORREF, CExportRows::kColours>> palette;
        int depth = 8;
        bool alpha = false;

        // The bytes of a pixel without a palette.
        std::size_t PixelBytes() const
        {
            return std::size_t(alpha ? 4 : 3) * (depth == 16 ? 2 : 1);
        }
        std::size_t RowBytes() const;
    };
    // Writes row y of the picture, RowBytes() bytes, to `row`; called on several threads at
    // once, `worker` below their number and never the same on two at a time.
    using Rows = std::function<void(int y, std::uint8_t* row, int worker)>;
    // Told, on the thread that made them, that rows first .. first + count - 1 are made.
    using RowsMade = std::function<void(int first, int count)>;
    // The memory each thread's pieces of a PNG take beyond the rows' own.
    static std::uint64_t PngThreadBytes(const PngPicture& picture);
    // The picture with its rows made on up to `threads` threads, as many as can be started and
    // have the memory of their pieces (the same bytes on any number). `text` goes into tEXt
    // chunks (keyword, Latin-1 text) ahead of the pixels, where a reader finds it without
    // decoding the picture; text beyond Latin-1 goes into iTXt chunks. False as well when not
    // even one piece's memory is there.
    static bool WritePng(QIODevice& device, const PngPicture& picture, const Rows& rows,
                         CExportProgress& progress,
                         const QList<std::pair<QByteArray, QByteArray>>& text = {}, int threads = 1,
                         const RowsMade& made = {});
    static bool WriteBmp(QIODevice& device, CExportRows& rows, CExportProgress& progress);
};
