#include "CPngPieces.h"

#include "base/CWorkerThreads.h"
#include "render/CExportProgress.h"

#include <QIODevice>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// PNG's Sub filter of a row of `bytes` bytes: each byte less the same byte of the pixel of
// `pixelBytes` bytes to its left, sixteen at a time.
void SubFilter(const std::uint8_t* row, std::size_t bytes, std::size_t pixelBytes,
               std::uint8_t* filtered)
{
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    std::size_t i = std::min(pixelBytes, bytes);
    std::copy(row, row + i, filtered);
    for (; i + sizeof(Bytes) <= bytes; i += sizeof(Bytes)) {
        Bytes here, left;
        std::memcpy(&here, row + i, sizeof here);
        std::memcpy(&left, row + i - pixelBytes, sizeof left);
        here -= left;
        std::memcpy(filtered + i, &here, sizeof here);
    }
    for (; i < bytes; ++i)
        filtered[i] = std::uint8_t(row[i] - row[i - pixelBytes]);
}

#if defined(__x86_64__)
// The sum of the eight 32-bit lanes of v.
__attribute__((target("avx2"))) std::uint32_t LaneSum(__m256i v)
{
    const __m128i half = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    const __m128i quarter = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
    return std::uint32_t(
        _mm_cvtsi128_si32(_mm_add_epi32(quarter, _mm_shuffle_epi32(quarter, 0xB1))));
}

// The adler32 of `bytes`, as zlib's adler32(1, data, bytes) is, 32 bytes at a time with AVX2:
// s1 adds the bytes, s2 the bytes each weighed by how many of the block's bytes follow it and
// 32 times s1 before the block; both reduced modulo 65521 before 32 bits could overflow.
__attribute__((target("avx2"))) uLong Adler32Avx2(const std::uint8_t* data, std::size_t bytes)
{
    constexpr std::uint32_t kBase = 65521;
    constexpr std::size_t kBlock = 32, kMaxBlocks = 5552 / kBlock;
    std::uint32_t s1 = 1, s2 = 0;
    const __m256i taps =
        _mm256_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                        22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
    const __m256i ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
    std::size_t blocks = bytes / kBlock;
    while (blocks > 0) {
        const std::size_t n = std::min(blocks, kMaxBlocks);
        blocks -= n;
        __m256i before = _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, int(s1 * n));
        __m256i v1 = zero, v2 = _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, int(s2));
        for (std::size_t i = 0; i < n; ++i, data += kBlock) {
            const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
            before = _mm256_add_epi32(before, v1);
            v1 = _mm256_add_epi32(v1, _mm256_sad_epu8(block, zero));
            v2 = _mm256_add_epi32(v2, _mm256_madd_epi16(_mm256_maddubs_epi16(block, taps), ones));
        }
        v2 = _mm256_add_epi32(v2, _mm256_slli_epi32(before, 5));
        s1 = (s1 + LaneSum(v1)) % kBase;
        s2 = LaneSum(v2) % kBase;
    }
    for (std::size_t i = 0; i < bytes % kBlock; ++i) {
        s1 += data[i];
        s2 += s1;
    }
    return uLong((s2 % kBase) << 16 | (s1 % kBase));
}
#endif

// The adler32 of a piece's bytes.
uLong Adler32(const std::uint8_t* data, std::size_t bytes)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return Adler32Avx2(data, bytes);
#endif
    return adler32_z(adler32(0, nullptr, 0), data, z_size_t(bytes));
}

bool WriteBytes(QIODevice& device, const void* data, std::size_t size)
{
    return device.write(static_cast<const char*>(data), qint64(size)) == qint64(size);
}

void PutBigEndian(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(value >> (24 - 8 * i));
}

// The zlib header of a deflate stream with a 32 KB window at `level`.
std::vector<std::uint8_t> ZlibHeader(int level)
{
    const unsigned cmf = 0x78;
    const unsigned flevel = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {std::uint8_t(cmf), std::uint8_t(flg)};
}

int PieceRows(std::size_t rowBytes, int height)
{
    return int(std::clamp<std::size_t>(CPngPieces::kPieceBytes / (rowBytes + 1), 1,
                                       std::size_t(std::max(height, 1))));
}

} // namespace

std::uint64_t CPngPieces::ThreadBytes(std::size_t rowBytes)
{
    // A piece's rows and their deflated bytes, a row, and deflate's state (its window, hash
    // chains and pending buffer at memLevel 8).
    const std::uint64_t piece = std::max<std::uint64_t>(kPieceBytes, rowBytes + 1);
    return kSlotsPerThread * (2 * piece + rowBytes + (320u << 10));
}

CPngPieces::CSlot::~CSlot()
{
    if (streamMade)
        deflateEnd(&stream);
}

CPngPieces::CPngPieces(QIODevice& device, const Layout& layout, int threads)
    : m_device(device), m_layout(layout), m_nPieceRows(PieceRows(layout.rowBytes, layout.height)),
      m_nPieces((std::max(layout.height, 0) + m_nPieceRows - 1) / m_nPieceRows),
      m_slots(std::size_t(std::max(threads, 1)) * kSlotsPerThread)
{
    while (m_nSlots < m_slots.size() && Prepare(m_slots[m_nSlots]))
        ++m_nSlots;
    m_nSlots -= m_nSlots % kSlotsPerThread;
}

bool CPngPieces::Prepare(CSlot& slot)
{
    slot.streamMade =
        deflateInit2(&slot.stream, m_layout.level, Z_DEFLATED, -15, 8, m_layout.strategy) == Z_OK;
    if (!slot.streamMade)
        return false;
    const std::size_t inputBytes = (m_layout.rowBytes + 1) * std::size_t(m_nPieceRows);
    const std::size_t outputBytes = deflateBound(&slot.stream, uLong(inputBytes)) + 64;
    try {
        slot.row.resize(m_layout.rowBytes);
        slot.input.reserve(inputBytes);
        slot.output.reserve(outputBytes);
        m_pending.reserve(std::max(m_pending.capacity(), kPieceBytes / 4 + outputBytes + 4));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CPngPieces::Write(const Rows& rows, CExportProgress& progress, const RowsMade& made)
{
    if (m_nSlots == 0)
        return false;
    m_pending = ZlibHeader(m_layout.level);
    const CTask task{rows, progress, made};
    bool written = false;
    {
        CWorkerThreads workers;
        workers.StartUpTo(Threads(), [this, &task](int worker) { Work(task, worker); });
        written = WriteAll(task);
        std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_changed.notify_all();
    }
    if (!written)
        return false;
    // The adler32 of all the pieces' rows ends the stream, in the last chunk.
    std::uint8_t adler[4];
    PutBigEndian(adler, std::uint32_t(m_adler));
    m_pending.insert(m_pending.end(), std::begin(adler), std::end(adler));
    static constexpr std::uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return WriteChunk() && WriteBytes(m_device, kEnd, sizeof kEnd);
}

bool CPngPieces::TakePiece(int& piece)
{
    if (m_bStop || m_nNextPiece >= m_nPieces || SlotOf(m_nNextPiece).state != CSlot::State::Free)
        return false;
    piece = m_nNextPiece++;
    SlotOf(piece).state = CSlot::State::Taken;
    return true;
}

void CPngPieces::Work(const CTask& task, int worker)
{
    for (;;) {
        int piece = -1;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(
                lock, [&] { return m_bStop || m_nNextPiece >= m_nPieces || TakePiece(piece); });
            if (piece < 0)
                return;
        }
        MakePiece(piece, task, worker);
    }
}

bool CPngPieces::WriteAll(const CTask& task)
{
    while (m_nNextWrite < m_nPieces) {
        CSlot& next = SlotOf(m_nNextWrite);
        int piece = -1;
        {
            std::unique_lock lock(m_mutex);
            // The oldest piece when it is done, else another to make here; a piece that failed
            // stops them all.
            m_changed.wait(lock, [&] {
                return m_bStop || next.state == CSlot::State::Done || TakePiece(piece);
            });
            if (m_bStop)
                return false;
        }
        if (piece >= 0) {
            MakePiece(piece, task, 0);
            continue;
        }
        const bool appended = Append(next);
        std::lock_guard lock(m_mutex);
        next.state = CSlot::State::Free;
        ++m_nNextWrite;
        m_changed.notify_all();
        if (!appended)
            return false;
    }
    return true;
}

void CPngPieces::MakePiece(int piece, const CTask& task, int worker)
{
    CSlot& slot = SlotOf(piece);
    const int first = piece * m_nPieceRows;
    const int count = std::min(m_nPieceRows, m_layout.height - first);
    const bool made = Make(slot, task.rows, task.progress, first, count, worker);
    if (made && task.made)
        task.made(first, count);
    std::lock_guard lock(m_mutex);
    slot.state = made ? CSlot::State::Done : CSlot::State::Failed;
    m_bStop = m_bStop || !made;
    m_changed.notify_all();
}

bool CPngPieces::Make(CSlot& slot, const Rows& rows, CExportProgress& progress, int first,
                      int count, int worker) const
{
    const std::size_t rowBytes = m_layout.rowBytes;
    slot.input.resize((rowBytes + 1) * std::size_t(count));
    for (int r = 0; r < count; ++r) {
        if (progress.IsCancelled())
            return false;
        std::uint8_t* filtered = slot.input.data() + std::size_t(r) * (rowBytes + 1);
        filtered[0] = std::uint8_t(m_layout.filter);
        rows(first + r, slot.row.data(), worker);
        if (m_layout.filter == 1)
            SubFilter(slot.row.data(), rowBytes, std::size_t(m_layout.pixelBytes), filtered + 1);
        else
            std::memcpy(filtered + 1, slot.row.data(), rowBytes);
        progress.Add(m_layout.width);
    }
    return Deflate(slot, first + count >= m_layout.height);
}

bool CPngPieces::Deflate(CSlot& slot, bool last) const
{
    slot.adler = Adler32(slot.input.data(), slot.input.size());
    z_stream& stream = slot.stream;
    if (deflateReset(&stream) != Z_OK)
        return false;
    // The room only grows, so that it is not cleared again for every piece.
    const std::size_t bound = deflateBound(&stream, uLong(slot.input.size())) + 64;
    if (slot.output.size() < bound)
        slot.output.resize(bound);
    stream.next_in = slot.input.data();
    stream.avail_in = uInt(slot.input.size());
    stream.next_out = slot.output.data();
    stream.avail_out = uInt(bound);
    const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
    const bool ok = (last ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0 &&
                    stream.avail_out > 0;
    slot.outputBytes = stream.total_out;
    return ok;
}

bool CPngPieces::Append(CSlot& slot)
{
    m_adler = m_nNextWrite == 0 ? slot.adler
                                : adler32_combine(m_adler, slot.adler, z_off_t(slot.input.size()));
    m_pending.insert(m_pending.end(), slot.output.cbegin(),
                     slot.output.cbegin() + std::ptrdiff_t(slot.outputBytes));
    // The last piece's chunk waits for the adler32.
    return m_pending.size() < kPieceBytes / 4 || m_nNextWrite + 1 == m_nPieces || WriteChunk();
}

bool CPngPieces::WriteChunk()
{
    std::uint8_t head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    PutBigEndian(head, std::uint32_t(m_pending.size()));
    uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
    crc = crc32(crc, m_pending.data(), uInt(m_pending.size()));
    std::uint8_t tail[4];
    PutBigEndian(tail, std::uint32_t(crc));
    const bool ok = WriteBytes(m_device, head, sizeof head) &&
                    WriteBytes(m_device, m_pending.data(), m_pending.size()) &&
                    WriteBytes(m_device, tail, sizeof tail);
    m_pending.clear();
    return ok;
}
