#pragma once

#include <QtGlobal>

#include <zlib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CExportProgress;
class QIODevice;

// The pixels of a PNG picture as one zlib stream made of pieces of rows, written as IDAT chunks.
// Each piece is made, filtered and deflated by whichever thread is free (ended by a full flush,
// the last by the end of the stream) while the calling thread writes the finished ones in order
// and makes pieces itself when none is ready. The pieces are fixed by the rows alone: the same
// bytes on any number of threads.
class CPngPieces
{
public:
    // A piece holds about this many bytes of rows, at least one row.
    static constexpr std::size_t kPieceBytes = std::size_t(1) << 18;

    // The rows: `width` pixels in `rowBytes` bytes each as PNG keeps them before filtering; the PNG
    // filter type every row gets (0: none, 1: Sub over `pixelBytes` bytes a pixel); deflate's level
    // and strategy.
    struct Layout
    {
        int width = 0; // in pixels, what a row adds to the progress
        std::size_t rowBytes = 0;
        int height = 0;
        int filter = 0;
        int pixelBytes = 1;
        int level = 1;
        int strategy = Z_DEFAULT_STRATEGY;
    };
    // Writes row y to `row` (rowBytes); called on several threads at once, `worker` below their
    // number and never the same on two at a time.
    using Rows = std::function<void(int y, std::uint8_t* row, int worker)>;
    // Told, on the thread that made them, that rows first .. first + count - 1 are made and what
    // they were made from can go.
    using RowsMade = std::function<void(int first, int count)>;

    // The memory the pieces take for each thread.
    static std::uint64_t ThreadBytes(std::size_t rowBytes);

    // Each piece's memory and deflate state are had here, before any thread starts, so that none
    // allocates: a thread whose memory cannot be had is not started.
    CPngPieces(QIODevice& device, const Layout& layout, int threads);
    // The threads that have the memory of their pieces (0: not even one piece's).
    int Threads() const { return int(m_nSlots / kSlotsPerThread); }
    // False when a write failed, on cancel, or without the memory of a single piece.
    bool Write(const Rows& rows, CExportProgress& progress, const RowsMade& made = {});

private:
    // While one piece of a thread is written or waits for those before it, the thread goes on
    // with another.
    static constexpr std::size_t kSlotsPerThread = 2;

    struct CSlot
    {
        CSlot() = default;
        CSlot(const CSlot&) = delete;
        CSlot& operator=(const CSlot&) = delete;
        ~CSlot();

        enum class State
        {
            Free,
            Taken,
            Done,
            Failed
        };
        std::vector<std::uint8_t> row, input, output; // a row, the piece's filtered rows, deflated
        std::size_t outputBytes = 0;                  // those of output the piece's
        // Reset for each piece. zlib's state points back at it: a slot is never moved.
        z_stream stream{};
        bool streamMade = false;
        uLong adler = 0;
        State state = State::Free;
    };

    bool Prepare(CSlot& slot);
    // What Write() was given.
    struct CTask
    {
        const Rows& rows;
        CExportProgress& progress;
        const RowsMade& made;
    };
    // Takes the next piece to make, if its slot is free; false when none can be had now.
    bool TakePiece(int& piece);
    // Makes piece `piece` in its slot and marks it done or failed.
    void MakePiece(int piece, const CTask& task, int worker);

    // The rows of a piece, each filtered, deflated: all in the room Prepare() made.
    bool Make(CSlot& slot, const Rows& rows, CExportProgress& progress, int first, int count,
              int worker) const;
    bool Deflate(CSlot& slot, bool last) const;
    // A thread's loop: pieces while there are any; the calling thread also writes.
    void Work(const CTask& task, int worker);
    bool WriteAll(const CTask& task);
    // Appends a finished piece to the stream; false when a write failed.
    bool Append(CSlot& slot);
    // The pending bytes as an IDAT chunk.
    bool WriteChunk();
    CSlot& SlotOf(int piece) { return m_slots[std::size_t(piece) % m_nSlots]; }

    QIODevice& m_device;
    const Layout m_layout;
    const int m_nPieceRows, m_nPieces;
    std::vector<std::uint8_t> m_pending; // compressed bytes of the next IDAT chunk
    std::vector<CSlot> m_slots;
    std::size_t m_nSlots = 0; // those prepared

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nNextPiece = 0; // the next piece to make
    bool m_bStop = false;

    // The writer's own, on the calling thread.
    int m_nNextWrite = 0;
    uLong m_adler = 1;
};
