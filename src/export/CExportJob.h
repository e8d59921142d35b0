#pragma once

#include "CPictureLimits.h"
#include "model/CIfsPicture.h"
#include "render/CAttractorRenderer.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CExportProgress;
class CTamselDoc;
class QIODevice;
struct CSettingsRecord;

// One export of a document's picture to a file, whatever kind of picture it is: the steps are
// taken once, in this order, and a kind (CPicture) adds only what is its own. The file's format
// by its extension; one pass over the document (limits for the format, size, maps, points: the
// plan); the target refused at once when it is no regular file; the memory, the points and the
// threads that fit; the picture made, drawn and written into a CAtomicFile while the caller
// waits. False with a reason on failure, false with an empty reason when cancelled; either way
// an existing file of that name stays as it was.
class CExportJob
{
public:
    // More points than this would keep the program busy for minutes: such an export is refused.
    static constexpr double kMaxPoints = 4294967296.0;

    // Runs the long part of an export, `work`, while the caller waits; `progress` is where the
    // work reports how far it is and looks for a request to stop.
    using Runner =
        std::function<void(const std::function<void()>& work, CExportProgress& progress)>;

    // Everything an export draws from, taken from the document once before anything is drawn.
    struct CPlan
    {
        explicit CPlan(const CSettingsRecord& settingsRecord);

        const CSettingsRecord& settings;
        QByteArray format; // empty: the drawing surface's limits alone
        long long totalWidth = 0;
        long long totalHeight = 0;
        // The inner area as the renderer takes it, and the zooms.
        int width = 0, height = 0, left = 0, top = 0;
        double canvasZoom = 1, imageZoom = 1;
        // The maps collected when the effect is shown.
        CAttractorRenderer renderer;
        // The points to draw; none without the effect or with fewer than two maps.
        long long points = 0;
    };

    // What a kind of picture adds to the steps.
    class CPicture
    {
    public:
        virtual ~CPicture() = default;
        // The image format of `path` that this picture is written in, or empty with a reason.
        virtual QByteArray FormatOf(const QString& path, QString& error) const;
        // The bytes the picture takes, with those of one thread, and those each further thread
        // takes.
        virtual std::uint64_t Bytes(const CPlan& plan) const = 0;
        virtual std::uint64_t ThreadBytes(const CPlan& plan) const = 0;
        // The points it draws of the plan's.
        virtual long long Points(const CPlan& plan) const { return plan.points; }
        // Texts of a PNG picture beyond the document's pages, settings and seed.
        virtual void AddText(QList<CIfsPicture::Chunk>&) const {}
        // Makes what it is drawn into for up to `threads` threads; false without the memory.
        virtual bool Make(const CPlan& plan, int threads) = 0;
        // Draws the plan's points from the generator state `state` on, leaving it after them;
        // false when cancelled or, not cancelled, when memory it needs could not be had.
        virtual bool Draw(const CPlan& plan, Random::State& state, int threads,
                          CExportProgress& progress) = 0;
        // Writes the picture to `file`; false when a write or the encoder failed or on cancel.
        virtual bool Write(QIODevice& file, const CPlan& plan,
                           const QList<CIfsPicture::Chunk>& text, int threads,
                           CExportProgress& progress) = 0;
    };

    // What is exported where: the document's picture, with the effect or without, into `path` on
    // up to `threads` threads, waiting through `runner`. A refusal for a limit of the picture
    // advises `remedy`; a PNG picture carries the document's pages, its settings and `seed`.
    struct CRequest
    {
        const CTamselDoc& doc;
        bool showEffect = true;
        QString path;
        int threads = 1;
        Runner runner;
        CPictureLimits::Remedy remedy = CPictureLimits::Remedy::SmallerPicture;
        std::optional<std::uint32_t> seed;
    };
    // Exports `picture` as `request` asks; `size` is then the picture's size. On success the
    // generator state is where drawing the points left it.
    static bool Run(const CRequest& request, CPicture& picture, QString& error,
                    QSize* size = nullptr);

    // The image format named by the path's extension ("bmp", "png", ...), or empty with a reason
    // when it names none that can be written.
    static QByteArray FormatOf(const QString& path, QString& error);
    // The plan of the document's picture for `plan.format`; false with a reason when its size is
    // not positive or it passes a limit of the format.
    static bool MakePlan(const CTamselDoc& doc, bool showEffect, CPictureLimits::Remedy remedy,
                         CPlan& plan, QString& error);
    // False with a reason when the plan has more than kMaxPoints points.
    static bool CheckPoints(const CPlan& plan, QString& error);
    // The reason when the memory of a picture of width x height could not be had.
    static QString TooLargeForMemory(long long width, long long height);
    // The reason when the encoder refused to write the picture to `path`.
    static QString EncodingFailed(const QString& path);

    // What an export can still have of the system, UINT64_MAX where nothing limits it: the
    // memory it can fill without swapping and within its cgroup's limit, the address space it can
    // still map under RLIMIT_AS, the threads it can still start under RLIMIT_NPROC (less its own;
    // other programs of the same user take more, unseen) and the address space a thread's stack
    // maps.
    struct CResources
    {
        std::uint64_t memory = UINT64_MAX;
        std::uint64_t addressSpace = UINT64_MAX;
        std::uint64_t threads = UINT64_MAX;
        std::uint64_t stackBytes = 0;

        // The bytes a picture can have.
        std::uint64_t Available() const { return std::min(memory, addressSpace); }
    };
    static CResources Resources();
    // The bytes a picture can have now: Resources().Available().
    static std::uint64_t AvailableMemory();
    // The memory left under the cgroup v2 limits (memory.max less memory.current) of the cgroup
    // that the "0::" line of the file `membership` names, in the hierarchy mounted at
    // `hierarchy`, and of every cgroup above it: the least of them, UINT64_MAX without a limit.
    static std::uint64_t CgroupMemoryLeft(const std::string& hierarchy,
                                          const std::string& membership);
    // The threads, of the `threads` asked for, that fit into `resources` beyond the `needed`
    // bytes when each beyond the first takes `threadBytes` of its own and its stack: at least 1.
    static int ThreadsThatFit(int threads, const CResources& resources, std::uint64_t needed,
                              std::uint64_t threadBytes);

private:
    // False with a reason when `needed` bytes for a picture of width x height are more than
    // the `available` memory.
    static bool CheckMemory(std::uint64_t needed, std::uint64_t available, long long width,
                            long long height, QString& error);
    // The reason an export that was not written gives: none when it was cancelled, else the
    // file's error `writeError`, else the encoder's refusal.
    static QString WriteFailure(const CExportProgress& progress, const QString& writeError,
                                const QString& path);
};
