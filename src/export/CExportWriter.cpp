#include "CExportWriter.h"

#include "CExportRows.h"
#include "CPngPieces.h"
#include "render/CExportProgress.h"

#include <QIODevice>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr std::uint64_t kBmpHeaderBytes = 14 + 40 + 4 * CExportRows::kColours;

std::uint64_t BmpRowBytes(long long width)
{
    return (std::uint64_t(width) * 4 + 31) / 32 * 4;
}

bool WriteAll(QIODevice& device, const void* data, std::size_t size)
{
    return device.write(static_cast<const char*>(data), qint64(size)) == qint64(size);
}

void PngWrite(png_structp png, png_bytep data, png_size_t size)
{
    if (!WriteAll(*static_cast<QIODevice*>(png_get_io_ptr(png)), data, size))
        png_error(png, "write failed");
}

void PngFlush(png_structp) {}

// Little-endian fields of the BMP headers.
template <typename T> void Put(std::vector<unsigned char>& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<unsigned char>(std::uint64_t(value) >> (8 * i)));
}

} // namespace

std::uint64_t CExportWriter::BmpFileSize(long long width, long long height)
{
    return kBmpHeaderBytes + BmpRowBytes(width) * std::uint64_t(height);
}

namespace {

// The signature, the header (IHDR, PLTE) and the texts of a PNG picture through libpng; the
// rows follow apart. The part between setjmp() and its long jumps, apart from anything with a
// destructor.
bool WritePngHead(QIODevice& device, const CExportWriter::PngPicture& picture,
                  std::vector<png_text>& chunks)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports its errors (a failed write among them) by a long jump back to here; no
    // object with a destructor lives between the two.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &device, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height),
                 picture.palette ? 2 : picture.depth,
                 picture.palette ? PNG_COLOR_TYPE_PALETTE
                 : picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                                 : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.palette) {
        std::array<png_color, CExportRows::kColours> palette;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const COLORREF colour = (*picture.palette)[i];
            palette[i] = {png_byte(GetRValue(colour)), png_byte(GetGValue(colour)),
                          png_byte(GetBValue(colour))};
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (!chunks.empty())
        png_set_text(png, info, chunks.data(), int(chunks.size()));
    png_write_info(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// libpng copies the texts when they are set.
std::vector<png_text> TextChunks(const QList<std::pair<QByteArray, QByteArray>>& text)
{
    std::vector<png_text> chunks(std::size_t(text.size()));
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const auto& [key, value] = text[qsizetype(i)];
        const bool ascii = std::all_of(value.cbegin(), value.cend(),
                                       [](char c) { return (unsigned char)c < 0x80; });
        chunks[i] = {};
        chunks[i].compression = ascii ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(key.constData());
        chunks[i].text = const_cast<char*>(value.constData());
        chunks[i].text_length = std::size_t(value.size());
    }
    return chunks;
}

// How the rows of a picture are filtered and deflated. A picture of four colours gains little
// from the row filters, and runs are most of what deflate finds in it; the coloured picture's
// shades are filtered by their left neighbours, runs of equal bytes again most of what is left.
CPngPieces::Layout PiecesLayout(const CExportWriter::PngPicture& picture)
{
    CPngPieces::Layout layout;
    layout.width = picture.width;
    layout.rowBytes = picture.RowBytes();
    layout.height = picture.height;
    layout.filter = picture.palette ? PNG_FILTER_VALUE_NONE : PNG_FILTER_VALUE_SUB;
    layout.pixelBytes = picture.palette ? 1 : int(picture.PixelBytes());
    layout.level = 1;
    layout.strategy = Z_RLE;
    return layout;
}

} // namespace

std::size_t CExportWriter::PngPicture::RowBytes() const
{
    return palette ? (std::size_t(width) + 3) / 4 : std::size_t(width) * PixelBytes();
}

std::uint64_t CExportWriter::PngThreadBytes(const PngPicture& picture)
{
    return CPngPieces::ThreadBytes(picture.RowBytes());
}

bool CExportWriter::WritePng(QIODevice& device, const PngPicture& picture, const Rows& rows,
                             CExportProgress& progress,
                             const QList<std::pair<QByteArray, QByteArray>>& text, int threads,
                             const RowsMade& made)
{
    std::vector<png_text> chunks = TextChunks(text);
    if (!WritePngHead(device, picture, chunks))
        return false;
    CPngPieces pieces(device, PiecesLayout(picture), threads);
    return pieces.Write(rows, progress, made);
}

bool CExportWriter::WriteBmp(QIODevice& device, CExportRows& rows, CExportProgress& progress)
{
    const long long width = rows.Width(), height = rows.Height();
    const std::uint64_t rowBytes = BmpRowBytes(width);
    std::vector<unsigned char> header;
    Put(header, std::uint16_t(0x4D42)); // "BM"
    Put(header, std::uint32_t(BmpFileSize(width, height)));
    Put(header, std::uint32_t(0));
    Put(header, std::uint32_t(kBmpHeaderBytes));
    Put(header, std::uint32_t(40)); // BITMAPINFOHEADER
    Put(header, std::int32_t(width));
    Put(header, std::int32_t(height)); // positive: the bottom row comes first
    Put(header, std::uint16_t(1));
    Put(header, std::uint16_t(4));
    Put(header, std::uint32_t(0)); // BI_RGB
    Put(header, std::uint32_t(rowBytes * std::uint64_t(height)));
    Put(header, std::int32_t(2835)); // 72 dpi
    Put(header, std::int32_t(2835));
    Put(header, std::uint32_t(CExportRows::kColours));
    Put(header, std::uint32_t(0));
    for (const COLORREF colour : rows.Colours()) {
        header.push_back(static_cast<unsigned char>(GetBValue(colour)));
        header.push_back(static_cast<unsigned char>(GetGValue(colour)));
        header.push_back(static_cast<unsigned char>(GetRValue(colour)));
        header.push_back(0);
    }
    if (!WriteAll(device, header.data(), header.size()))
        return false;
    std::vector<unsigned char> packed(rowBytes);
    for (long long y = height - 1; y >= 0; --y) {
        if (progress.IsCancelled())
            return false;
        const std::uint8_t* indices = rows.Indices(int(y));
        for (long long x = 0; x < width; x += 2) {
            const unsigned high = indices[x];
            const unsigned low = x + 1 < width ? indices[x + 1] : 0;
            packed[std::size_t(x / 2)] = static_cast<unsigned char>(high << 4 | low);
        }
        if (!WriteAll(device, packed.data(), packed.size()))
            return false;
        progress.Add(width);
    }
    return true;
}
