#include "CExportJob.h"

#include "base/CAtomicFile.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

CExportJob::CPlan::CPlan(const CSettingsRecord& settingsRecord)
    : settings(settingsRecord), width(settingsRecord.m_nExportWidth),
      height(settingsRecord.m_nExportHeight), left(settingsRecord.m_nMarginLeft),
      top(settingsRecord.m_nMarginTop), canvasZoom(g_fCanvasZoom), imageZoom(g_fImageZoom)
{
}

QByteArray CExportJob::CPicture::FormatOf(const QString& path, QString& error) const
{
    return CExportJob::FormatOf(path, error);
}

QByteArray CExportJob::FormatOf(const QString& path, QString& error)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toUtf8();
    if (!format.isEmpty() && QImageWriter::supportedImageFormats().contains(format))
        return format;
    error = QCoreApplication::translate(
                "CExportJob", "无法导出图片 %1：不支持这种图片格式，请使用 .bmp 或 .png 等扩展名。")
                .arg(QDir::toNativeSeparators(path));
    return {};
}

bool CExportJob::MakePlan(const CTamselDoc& doc, bool showEffect, CPictureLimits::Remedy remedy,
                          CPlan& plan, QString& error)
{
    if (!CPictureLimits::Check(plan.settings, plan.format, error, remedy))
        return false;
    plan.totalWidth = CPictureLimits::TotalWidth(plan.settings);
    plan.totalHeight = CPictureLimits::TotalHeight(plan.settings);
    if (plan.totalWidth <= 0 || plan.totalHeight <= 0) {
        error = QCoreApplication::translate(
                    "CExportJob", "无法导出图片：图片尺寸 %1×%2 无效，宽和高都必须大于零。")
                    .arg(plan.totalWidth)
                    .arg(plan.totalHeight);
        return false;
    }
    if (showEffect)
        plan.renderer.CollectMaps(doc.GetPageHead(), doc.UsesProbabilities());
    if (plan.renderer.DrawsPoints())
        plan.points = CAttractorRenderer::ExportPointCount(plan.width, plan.height);
    return true;
}

bool CExportJob::CheckPoints(const CPlan& plan, QString& error)
{
    if (double(plan.points) <= kMaxPoints)
        return true;
    error = QCoreApplication::translate(
                "CExportJob", "无法导出图片：要画的点太多（%1 个），请降低点密度或图片尺寸。")
                .arg(double(plan.points), 0, 'g', 6);
    return false;
}

bool CExportJob::Run(const CRequest& request, CPicture& picture, QString& error, QSize* size)
{
    CPlan plan{request.doc.Settings()};
    plan.format = picture.FormatOf(request.path, error);
    // A target that cannot be written is refused before the work, not after it.
    if (plan.format.isEmpty() ||
        !MakePlan(request.doc, request.showEffect, request.remedy, plan, error) ||
        !CAtomicFile::CheckTarget(request.path, error))
        return false;
    const std::uint64_t needed = picture.Bytes(plan);
    const CResources resources = Resources();
    if (!CheckMemory(needed, resources.Available(), plan.totalWidth, plan.totalHeight, error))
        return false;
    plan.points = picture.Points(plan);
    if (!CheckPoints(plan, error))
        return false;
    const int threads =
        ThreadsThatFit(request.threads, resources, needed, picture.ThreadBytes(plan));
    QList<CIfsPicture::Chunk> text;
    if (plan.format == "png") {
        text = CIfsPicture::ChunksOf(request.doc.GetPageHead(), plan.settings, request.seed,
                                     request.doc.UsesProbabilities());
        picture.AddText(text);
    }
    if (!picture.Make(plan, threads)) {
        error = TooLargeForMemory(plan.totalWidth, plan.totalHeight);
        return false;
    }

    Random::State state = Random::g_nState;
    CExportProgress progress;
    progress.SetTotal(plan.points + plan.totalWidth * plan.totalHeight);
    bool drawn = false, written = false;
    QString writeError;
    request.runner(
        [&] {
            if (!(drawn = picture.Draw(plan, state, threads, progress)))
                return;
            CAtomicFile file(request.path);
            written = file.Open() && picture.Write(file, plan, text, threads, progress) &&
                      !progress.IsCancelled() && file.Commit();
            writeError = file.ErrorString();
        },
        progress);
    if (!written) {
        // Drawing stops short only when cancelled or without memory.
        error = drawn || progress.IsCancelled()
                    ? WriteFailure(progress, writeError, request.path)
                    : TooLargeForMemory(plan.totalWidth, plan.totalHeight);
        return false;
    }
    Random::g_nState = state;
    if (size)
        *size = QSize(int(plan.totalWidth), int(plan.totalHeight));
    return true;
}

bool CExportJob::CheckMemory(std::uint64_t needed, std::uint64_t available, long long width,
                             long long height, QString& error)
{
    if (needed <= available)
        return true;
    const QLocale units = QLocale::c();
    error =
        QCoreApplication::translate(
            "CExportJob", "无法导出图片：图片太大（%1×%2 像素），需要 %3 内存，而可用的只有 %4。")
            .arg(width)
            .arg(height)
            .arg(units.formattedDataSize(qint64(needed)))
            .arg(units.formattedDataSize(qint64(available)));
    return false;
}

QString CExportJob::TooLargeForMemory(long long width, long long height)
{
    return QCoreApplication::translate("CExportJob",
                                       "无法导出图片：图片太大（%1×%2 像素），内存不足。")
        .arg(width)
        .arg(height);
}

QString CExportJob::EncodingFailed(const QString& path)
{
    return QCoreApplication::translate("CExportJob", "无法写入文件 %1：图片编码失败。")
        .arg(QDir::toNativeSeparators(path));
}

int CExportJob::ThreadsThatFit(int threads, const CResources& resources, std::uint64_t needed,
                               std::uint64_t threadBytes)
{
    const auto beyondNeeded = [needed](std::uint64_t room) {
        return room > needed ? room - needed : 0;
    };
    threadBytes = std::max<std::uint64_t>(threadBytes, 1);
    // A stack is address space only: its pages take memory as the thread touches them.
    const std::uint64_t more =
        std::min({beyondNeeded(resources.memory) / threadBytes,
                  beyondNeeded(resources.addressSpace) / (threadBytes + resources.stackBytes),
                  resources.threads, std::uint64_t(std::max(threads, 1) - 1)});
    return int(more) + 1;
}

QString CExportJob::WriteFailure(const CExportProgress& progress, const QString& writeError,
                                 const QString& path)
{
    // A request to stop that came after the file was complete changes nothing.
    if (progress.IsCancelled())
        return {};
    return writeError.isEmpty() ? EncodingFailed(path) : writeError;
}

namespace {

// The number after `key` at the start of a line of the file at `path` ("MemAvailable:" in
// /proc/meminfo, "VmSize:" in /proc/self/status; "" for a file of one number); false without.
bool NumberAfter(const std::string& path, const char* key, unsigned long long& value)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    char line[4096];
    const std::size_t keyLength = std::strlen(key);
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file))
        found = std::strncmp(line, key, keyLength) == 0 &&
                std::sscanf(line + keyLength, "%llu", &value) == 1;
    std::fclose(file);
    return found;
}

// The cgroup v2 path on the "0::" line of a /proc/<pid>/cgroup file; false without one.
bool CgroupPath(const std::string& membership, std::string& path)
{
    std::FILE* file = std::fopen(membership.c_str(), "r");
    if (!file)
        return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file))
        if ((found = std::strncmp(line, "0::", 3) == 0))
            path.assign(line + 3, std::strcspn(line + 3, "\n"));
    std::fclose(file);
    return found;
}

} // namespace

std::uint64_t CExportJob::CgroupMemoryLeft(const std::string& hierarchy,
                                           const std::string& membership)
{
    std::string path;
    if (!CgroupPath(membership, path))
        return UINT64_MAX;
    // A cgroup outside this one's namespace is named from above its root ("/../x"), where only
    // the root is to be seen.
    if (path.find("/..") != std::string::npos || path.empty() || path[0] != '/')
        path = "/";
    std::uint64_t left = UINT64_MAX;
    // The limit of each cgroup from this one up to the root holds.
    for (;;) {
        unsigned long long max = 0, current = 0;
        if (NumberAfter(hierarchy + path + "/memory.max", "", max)) {
            NumberAfter(hierarchy + path + "/memory.current", "", current);
            left = std::min<std::uint64_t>(left, max > current ? max - current : 0);
        }
        if (path.empty() || path == "/")
            return left;
        path.erase(path.rfind('/'));
    }
}

CExportJob::CResources CExportJob::Resources()
{
    CResources resources;
    unsigned long long kib = 0;
    resources.memory =
        NumberAfter("/proc/meminfo", "MemAvailable:", kib)
            ? std::uint64_t(kib) * 1024
            : std::uint64_t(sysconf(_SC_AVPHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGESIZE));
    resources.memory =
        std::min(resources.memory, CgroupMemoryLeft("/sys/fs/cgroup", "/proc/self/cgroup"));
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        unsigned long long mapped = 0;
        NumberAfter("/proc/self/status", "VmSize:", mapped);
        mapped *= 1024;
        resources.addressSpace = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
    }
    // The limit counts every thread of the user, these among them; it does not hold for root.
    unsigned long long ownThreads = 1;
    if (getuid() != 0 && getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        NumberAfter("/proc/self/status", "Threads:", ownThreads);
        resources.threads = limit.rlim_cur > ownThreads ? limit.rlim_cur - ownThreads : 0;
    }
    // std::thread starts with the default attributes.
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        std::size_t stack = 0, guard = 0;
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_getguardsize(&attributes, &guard);
        resources.stackBytes = stack + guard;
        pthread_attr_destroy(&attributes);
    }
    return resources;
}

std::uint64_t CExportJob::AvailableMemory()
{
    return Resources().Available();
}
