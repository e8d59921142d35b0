#include "CExportWriter.h"

#include "CExportProgress.h"
#include "CExportRows.h"
#include "base/CWorkerThreads.h"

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

// PNG's Sub filter of a row of `bytes` bytes of 8-bit RGB: each byte less the same byte of the
// pixel to its left, sixteen at a time.
void SubFilter(const std::uint8_t* row, std::size_t bytes, std::uint8_t* filtered)
{
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    std::size_t i = std::min<std::size_t>(3, bytes);
    std::copy(row, row + i, filtered);
    for (; i + sizeof(Bytes) <= bytes; i += sizeof(Bytes)) {
        Bytes here, left;
        std::memcpy(&here, row + i, sizeof here);
        std::memcpy(&left, row + i - 3, sizeof left);
        here -= left;
        std::memcpy(filtered + i, &here, sizeof here);
    }
    for (; i < bytes; ++i)
        filtered[i] = std::uint8_t(row[i] - row[i - 3]);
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

// What sets a picture's header (IHDR, PLTE) and gives its rows (none: only the header and
// the texts are written, the caller writes the rest), with its size.
struct CPngPicture
{
    int width;
    int height;
    std::function<void(png_structp, png_infop)> header;
    std::function<png_bytep(int y)> row;
};

// The part of WritePng() between setjmp() and its long jumps, apart from anything with a
// destructor.
bool WritePngRows(QIODevice& device, const CPngPicture& picture, CExportProgress& progress,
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
    picture.header(png, info);
    if (!chunks.empty())
        png_set_text(png, info, chunks.data(), int(chunks.size()));
    png_write_info(png, info);
    if (!picture.row) {
        png_destroy_write_struct(&png, &info);
        return true;
    }
    bool cancelled = false;
    for (int y = 0; y < picture.height; ++y) {
        if (progress.IsCancelled()) {
            cancelled = true;
            break;
        }
        png_write_row(png, picture.row(y));
        progress.Add(picture.width);
    }
    if (!cancelled)
        png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return !cancelled;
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

} // namespace

bool CExportWriter::WritePng(QIODevice& device, CExportRows& rows, CExportProgress& progress,
                             const QList<std::pair<QByteArray, QByteArray>>& text)
{
    std::vector<png_text> chunks = TextChunks(text);
    const auto header = [&rows](png_structp png, png_infop info) {
        png_set_IHDR(png, info, png_uint_32(rows.Width()), png_uint_32(rows.Height()), 2,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        std::array<png_color, CExportRows::kColours> palette;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const COLORREF colour = rows.Colours()[i];
            palette[i] = {png_byte(GetRValue(colour)), png_byte(GetGValue(colour)),
                          png_byte(GetBValue(colour))};
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // A picture of four colours gains little from the row filters; a fast deflate level
        // keeps the encoder well ahead of the renderer.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 3);
    };
    const auto row = [&rows](int y) { return const_cast<png_bytep>(rows.PackedIndices(y)); };
    return WritePngRows(device, {rows.Width(), rows.Height(), header, row}, progress, chunks);
}

namespace {

// The pixels of the coloured picture as one zlib stream made of pieces of rows, each piece
// made, filtered and deflated on a thread of its own (ended by a full flush, the last by the end
// of the stream), while the pieces before it are written in order. The pieces are fixed by the
// rows alone: the same bytes on any number of threads.
class CPngPieces
{
public:
    // Each thread's memory and deflate state are had here, before any thread starts, so that
    // none allocates: a thread whose memory cannot be had is not started.
    CPngPieces(QIODevice& device, int width, int height, int threads)
        : m_device(device), m_nWidth(width), m_nRowBytes(std::size_t(width) * 3 + 1),
          m_nHeight(height),
          m_nPieceRows(int(std::clamp<std::size_t>(CExportWriter::kRgbPieceBytes / m_nRowBytes, 1,
                                                   std::size_t(std::max(height, 1))))),
          m_slots(std::size_t(std::max(threads, 1)))
    {
        while (m_nSlots < m_slots.size() && Prepare(m_slots[m_nSlots]))
            ++m_nSlots;
    }

    // False when a write failed, on cancel, or without the memory of a single piece.
    bool Write(const CExportWriter::RgbRows& rgbRows, CExportProgress& progress)
    {
        if (m_nSlots == 0)
            return false;
        // The zlib header: deflate with a 32 KB window, the fastest level.
        static constexpr std::uint8_t kZlibHeader[] = {0x78, 0x01};
        m_pending.assign(std::begin(kZlibHeader), std::end(kZlibHeader));
        for (int first = 0, piece = 0; first < m_nHeight; first += m_nPieceRows, ++piece) {
            const std::size_t worker = std::size_t(piece) % m_nSlots;
            CSlot& slot = m_slots[worker];
            if (!Finish(slot) || progress.IsCancelled())
                return false;
            const int rows = std::min(m_nPieceRows, m_nHeight - first);
            const auto work = [this, &slot, &rgbRows, &progress, first, rows, worker] {
                Make(slot, rgbRows, progress, first, rows, int(worker));
            };
            // Without a thread of its own the piece is made here, while those before it go on.
            if (m_nSlots == 1 || !slot.worker.StartOne(work))
                work();
            slot.busy = true;
        }
        for (std::size_t k = 0; k < m_nSlots; ++k)
            if (!Finish(m_slots[m_nNextSlot]))
                return false;
        // The adler32 of all the pieces' rows ends the stream, in the last chunk.
        for (int shift = 24; shift >= 0; shift -= 8)
            m_pending.push_back(std::uint8_t(m_adler >> shift));
        static constexpr std::uint8_t kEnd[] = {0,   0,   0,    0,    'I',  'E',
                                                'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        return WriteChunk() && WriteAll(m_device, kEnd, sizeof kEnd);
    }

private:
    struct CSlot
    {
        CSlot() = default;
        CSlot(const CSlot&) = delete;
        CSlot& operator=(const CSlot&) = delete;
        ~CSlot()
        {
            worker.Join();
            if (streamMade)
                deflateEnd(&stream);
        }

        std::vector<std::uint8_t> row, input, output; // a row, the piece's filtered rows, deflated
        // Reset for each piece. zlib's state points back at it: a slot is never moved.
        z_stream stream{};
        bool streamMade = false;
        uLong adler = 0;
        bool busy = false, ok = false;
        CWorkerThreads worker;
    };

    // The slot's deflate state and room for a piece and its deflated bytes (on top of the
    // pending bytes); false when they cannot be had.
    bool Prepare(CSlot& slot)
    {
        // Runs of equal bytes are most of what deflate finds in the filtered shades: looking
        // for runs alone is faster, and the files about as small.
        slot.streamMade = deflateInit2(&slot.stream, 1, Z_DEFLATED, -15, 8, Z_RLE) == Z_OK;
        if (!slot.streamMade)
            return false;
        const std::size_t inputBytes = m_nRowBytes * std::size_t(m_nPieceRows);
        const std::size_t outputBytes = deflateBound(&slot.stream, uLong(inputBytes)) + 64;
        try {
            slot.row.reserve(m_nRowBytes - 1);
            slot.input.reserve(inputBytes);
            slot.output.reserve(outputBytes);
            m_pending.reserve(std::max(m_pending.capacity(),
                                       CExportWriter::kRgbPieceBytes / 4 + outputBytes + 4));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // The rows of a piece, each filtered by its left neighbour, deflated.
    void Make(CSlot& slot, const CExportWriter::RgbRows& rgbRows, CExportProgress& progress,
              int first, int rows, int worker) const
    {
        slot.ok = false;
        slot.input.resize(m_nRowBytes * std::size_t(rows));
        slot.row.resize(m_nRowBytes - 1);
        for (int r = 0; r < rows; ++r) {
            if (progress.IsCancelled())
                return;
            std::uint8_t* filtered = slot.input.data() + std::size_t(r) * m_nRowBytes;
            filtered[0] = PNG_FILTER_VALUE_SUB;
            rgbRows(first + r, slot.row.data(), worker);
            SubFilter(slot.row.data(), slot.row.size(), filtered + 1);
            progress.Add(m_nWidth);
        }
        Deflate(slot, first + rows >= m_nHeight);
    }

    // The slot's filtered rows as a piece of the stream, and their adler32: all in the room
    // Prepare() made.
    void Deflate(CSlot& slot, bool last) const
    {
        slot.adler = adler32(adler32(0, nullptr, 0), slot.input.data(), uInt(slot.input.size()));
        z_stream& stream = slot.stream;
        slot.ok = deflateReset(&stream) == Z_OK;
        if (!slot.ok)
            return;
        slot.output.resize(deflateBound(&stream, uLong(slot.input.size())) + 64);
        stream.next_in = slot.input.data();
        stream.avail_in = uInt(slot.input.size());
        stream.next_out = slot.output.data();
        stream.avail_out = uInt(slot.output.size());
        const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
        slot.ok = (last ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0 &&
                  stream.avail_out > 0;
        slot.output.resize(stream.total_out);
    }

    // Waits for the slot's piece, if any, and writes it: the oldest piece not yet written.
    bool Finish(CSlot& slot)
    {
        if (!slot.busy)
            return true;
        slot.worker.Join();
        slot.busy = false;
        m_nNextSlot = (m_nNextSlot + 1) % m_nSlots;
        if (!slot.ok)
            return false;
        m_adler = m_bFirst ? slot.adler
                           : adler32_combine(m_adler, slot.adler, z_off_t(slot.input.size()));
        m_bFirst = false;
        m_pending.insert(m_pending.end(), slot.output.cbegin(), slot.output.cend());
        // The last piece's chunk waits for the adler32.
        return m_pending.size() < CExportWriter::kRgbPieceBytes / 4 || WriteChunk();
    }

    // The pending bytes as an IDAT chunk.
    bool WriteChunk()
    {
        std::uint8_t head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
        const std::uint32_t length = std::uint32_t(m_pending.size());
        for (int i = 0; i < 4; ++i)
            head[i] = std::uint8_t(length >> (24 - 8 * i));
        uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
        crc = crc32(crc, m_pending.data(), uInt(m_pending.size()));
        std::uint8_t tail[4];
        for (int i = 0; i < 4; ++i)
            tail[i] = std::uint8_t(crc >> (24 - 8 * i));
        const bool ok = WriteAll(m_device, head, sizeof head) &&
                        WriteAll(m_device, m_pending.data(), m_pending.size()) &&
                        WriteAll(m_device, tail, sizeof tail);
        m_pending.clear();
        return ok;
    }

    QIODevice& m_device;
    const int m_nWidth;
    const std::size_t m_nRowBytes;
    const int m_nHeight, m_nPieceRows;
    std::vector<std::uint8_t> m_pending; // compressed bytes of the next IDAT chunk
    std::vector<CSlot> m_slots;
    std::size_t m_nSlots = 0;    // those prepared, one for each thread
    std::size_t m_nNextSlot = 0; // the slot of the oldest piece not yet written
    uLong m_adler = 1;
    bool m_bFirst = true;
};

} // namespace

bool CExportWriter::WritePngRgb(QIODevice& device, int width, int height, const RgbRows& rgbRows,
                                CExportProgress& progress,
                                const QList<std::pair<QByteArray, QByteArray>>& text, int threads)
{
    // libpng writes the signature, the header and the texts; the pixels follow as IDAT chunks
    // of pieces made and deflated in parallel.
    std::vector<png_text> chunks = TextChunks(text);
    const auto header = [width, height](png_structp png, png_infop info) {
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    };
    if (!WritePngRows(device, {width, height, header, nullptr}, progress, chunks))
        return false;
    CPngPieces pieces(device, width, height, threads);
    return pieces.Write(rgbRows, progress);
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
