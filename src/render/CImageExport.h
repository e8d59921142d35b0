#pragma once

#include "CAttractorRenderer.h"
#include "CPictureLimits.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CDocumentHost;
class CDrawSurface;
class CExportProgress;
class CTamselDoc;
class QObject;
struct CSettingsRecord;

// The exported picture of a document: its size and margins from the settings record, drawn
// off-screen by the export renderer and written in the format its file name's extension names.
// Every step returns success plus a reason for the user; nothing here opens a dialog but the
// file choice, which goes through the document's host.
class CImageExport
{
public:
    // More points than this would keep the program busy for minutes: such an export is refused.
    static constexpr double kMaxPoints = 4294967296.0;

    static QString Filter();
    static QString Extension();
    // The save dialog of the export command, through the document's host, and the ".bmp" rule;
    // empty when cancelled.
    static QString ChoosePath(CDocumentHost& host, QObject* owner);

    // The image format named by the path's extension ("bmp", "png", ...), or empty with a reason
    // when it names none that can be written.
    static QByteArray FormatOf(const QString& path, QString& error);
    // Creates the picture (total size from the margins and the inner area) and draws it with the
    // export renderer; false with a reason when the size is not positive or beyond the drawing
    // surface's limits (CPictureLimits), the picture cannot be allocated or would take too many
    // points.
    static bool Render(const CTamselDoc& doc, bool showEffect, CDrawSurface& picture,
                       QString& error);
    // Writes the picture in its format, replacing an existing file only once it is complete.
    static bool Save(const CDrawSurface& picture, const QString& path, QString& error);

    // Runs the long part of an export, `work`, while the caller waits; `progress` is where the
    // work reports how far it is and looks for a request to stop.
    using Runner =
        std::function<void(const std::function<void()>& work, CExportProgress& progress)>;
    // Draws the picture and writes it to `path`. A PNG or BMP picture is drawn as a hit mask on
    // up to `threads` threads and streamed to the file row by row; it is refused up front when
    // its memory is not available or it passes a limit of the format. Other formats are drawn
    // by Render() and written by Save(). False with a reason on failure, false with an empty
    // reason when cancelled; either way an existing file of that name stays as it was.
    // A refusal for a limit of the picture advises `remedy`. A PNG picture carries the
    // document's pages, its settings and `seed` (CIfsPicture).
    static bool Export(const CTamselDoc& doc, bool showEffect, const QString& path, int threads,
                       const Runner& runner, QString& error, QSize* size = nullptr,
                       CPictureLimits::Remedy remedy = CPictureLimits::Remedy::SmallerPicture,
                       std::optional<std::uint32_t> seed = std::nullopt);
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
    // bytes when each beyond the first takes `pictureBytes` of its own and its stack: at least 1.
    static int ThreadsThatFit(int threads, const CResources& resources, std::uint64_t needed,
                              std::uint64_t pictureBytes);

private:
    // The coloured picture draws from the same plan and checks.
    friend class CColourExport;

    // Everything an export draws from, taken from the document once before anything is drawn.
    struct CPlan
    {
        explicit CPlan(const CSettingsRecord& settingsRecord) : settings(settingsRecord) {}

        const CSettingsRecord& settings;
        long long totalWidth = 0;
        long long totalHeight = 0;
        // The maps collected when the effect is shown.
        CAttractorRenderer renderer;
        // The points to draw; none without the effect or with fewer than two maps.
        long long points = 0;
    };
    // The one pass over the document before an export draws: the picture's limits for `format`
    // (empty: the drawing surface's alone), its size, which must be positive, the maps and the
    // number of points. False with a reason otherwise.
    static bool MakePlan(const CTamselDoc& doc, bool showEffect, const QByteArray& format,
                         CPictureLimits::Remedy remedy, CPlan& plan, QString& error);
    // False with a reason when the plan has more than kMaxPoints points: checked last, once the
    // picture's memory is known to be there.
    static bool CheckPoints(const CPlan& plan, QString& error);
    // False with a reason when `needed` bytes for a picture of width x height are more than
    // the `available` memory.
    static bool CheckMemory(std::uint64_t needed, std::uint64_t available, long long width,
                            long long height, QString& error);
    // The reason when the memory of a picture of width x height could not be had.
    static QString TooLargeForMemory(long long width, long long height);
    // The reason an export that was not written gives: none when it was cancelled, else the
    // file's error `writeError`, else the encoder's refusal.
    static QString WriteFailure(const CExportProgress& progress, const QString& writeError,
                                const QString& path);
    // Draws the picture of `plan` into `picture`, made to its size.
    static bool Render(const CPlan& plan, CDrawSurface& picture, QString& error);
};
