#include "CImageExport.h"

#include "CAttractorRenderer.h"
#include "CExportProgress.h"
#include "CExportRows.h"
#include "CExportWriter.h"
#include "CHitMask.h"
#include "CPictureLimits.h"
#include "base/CAtomicFile.h"
#include "base/CDrawSurface.h"
#include "base/Random.h"
#include "model/CCopyPage.h"
#include "model/CIfsPicture.h"
#include "model/CTamselDoc.h"
#include "model/FileChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

QString CImageExport::Filter()
{
    return u"文件类型(*.bmp)|*.bmp||"_s;
}

QString CImageExport::Extension()
{
    return u".bmp"_s;
}

QString CImageExport::ChoosePath(CDocumentHost& host, QObject* owner)
{
    return FileChoice::Choose(host, owner, Filter(), Extension());
}

QByteArray CImageExport::FormatOf(const QString& path, QString& error)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toUtf8();
    if (!format.isEmpty() && QImageWriter::supportedImageFormats().contains(format))
        return format;
    error = u"无法导出图片 %1：不支持这种图片格式，请使用 .bmp 或 .png 等扩展名。"_s.arg(
        QDir::toNativeSeparators(path));
    return {};
}

namespace {

QString EncodingFailed(const QString& path)
{
    return u"无法写入文件 %1：图片编码失败。"_s.arg(QDir::toNativeSeparators(path));
}

} // namespace

bool CImageExport::MakePlan(const CTamselDoc& doc, bool showEffect, const QByteArray& format,
                            CPictureLimits::Remedy remedy, CPlan& plan, QString& error)
{
    if (!CPictureLimits::Check(plan.settings, format, error, remedy))
        return false;
    plan.totalWidth = CPictureLimits::TotalWidth(plan.settings);
    plan.totalHeight = CPictureLimits::TotalHeight(plan.settings);
    if (plan.totalWidth <= 0 || plan.totalHeight <= 0) {
        error = u"无法导出图片：图片尺寸 %1×%2 无效，宽和高都必须大于零。"_s.arg(plan.totalWidth)
                    .arg(plan.totalHeight);
        return false;
    }
    if (showEffect)
        plan.renderer.CollectMaps(doc.GetPageHead());
    if (!plan.renderer.DrawsPoints())
        return true;
    plan.points = CAttractorRenderer::ExportPointCount(plan.settings.m_nExportWidth,
                                                       plan.settings.m_nExportHeight);
    return true;
}

bool CImageExport::CheckPoints(const CPlan& plan, QString& error)
{
    if (double(plan.points) <= kMaxPoints)
        return true;
    error = u"无法导出图片：要画的点太多（%1 个），请降低点密度或图片尺寸。"_s.arg(
        double(plan.points), 0, 'g', 6);
    return false;
}

bool CImageExport::Render(const CTamselDoc& doc, bool showEffect, CDrawSurface& picture,
                          QString& error)
{
    CPlan plan{doc.Settings()};
    return MakePlan(doc, showEffect, QByteArray(), CPictureLimits::Remedy::SmallerPicture, plan,
                    error) &&
           Render(plan, picture, error);
}

bool CImageExport::Render(const CPlan& plan, CDrawSurface& picture, QString& error)
{
    if (!picture.Create(int(plan.totalWidth), int(plan.totalHeight))) {
        error = TooLargeForMemory(plan.totalWidth, plan.totalHeight);
        return false;
    }
    if (!CheckPoints(plan, error)) {
        picture.Release();
        return false;
    }
    const CSettingsRecord& settings = plan.settings;
    CAttractorRenderer::FillExport(picture, settings.m_clrPaper, settings.m_clrBackground,
                                   settings.m_nExportWidth, settings.m_nExportHeight,
                                   settings.m_nMarginLeft, settings.m_nMarginTop,
                                   int(plan.totalWidth), int(plan.totalHeight));
    if (plan.renderer.DrawsPoints())
        plan.renderer.DrawExportPoints(picture, plan.points, settings.m_clrPen,
                                       settings.m_nExportWidth, settings.m_nExportHeight,
                                       settings.m_nMarginLeft, settings.m_nMarginTop);
    return true;
}

bool CImageExport::Save(const CDrawSurface& picture, const QString& path, QString& error)
{
    const QByteArray format = FormatOf(path, error);
    if (format.isEmpty())
        return false;
    CAtomicFile file(path);
    if (!file.Open()) {
        error = file.ErrorString();
        return false;
    }
    QImageWriter writer(&file, format);
    if (writer.write(picture.Image()) && file.Commit())
        return true;
    // A failed write of the file is the reason to give, else the encoder's refusal.
    error = file.ErrorString().isEmpty() ? EncodingFailed(path) : file.ErrorString();
    return false;
}

bool CImageExport::CheckMemory(std::uint64_t needed, std::uint64_t available, long long width,
                               long long height, QString& error)
{
    if (needed <= available)
        return true;
    const QLocale units = QLocale::c();
    error = u"无法导出图片：图片太大（%1×%2 像素），需要 %3 内存，而可用的只有 %4。"_s.arg(width)
                .arg(height)
                .arg(units.formattedDataSize(qint64(needed)))
                .arg(units.formattedDataSize(qint64(available)));
    return false;
}

QString CImageExport::TooLargeForMemory(long long width, long long height)
{
    return u"无法导出图片：图片太大（%1×%2 像素），内存不足。"_s.arg(width).arg(height);
}

int CImageExport::ThreadsThatFit(int threads, const CResources& resources, std::uint64_t needed,
                                 std::uint64_t pictureBytes)
{
    const auto beyondNeeded = [needed](std::uint64_t room) {
        return room > needed ? room - needed : 0;
    };
    pictureBytes = std::max<std::uint64_t>(pictureBytes, 1);
    // A stack is address space only: its pages take memory as the thread touches them.
    const std::uint64_t more =
        std::min({beyondNeeded(resources.memory) / pictureBytes,
                  beyondNeeded(resources.addressSpace) / (pictureBytes + resources.stackBytes),
                  resources.threads, std::uint64_t(std::max(threads, 1) - 1)});
    return int(more) + 1;
}

QString CImageExport::WriteFailure(const CExportProgress& progress, const QString& writeError,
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

std::uint64_t CImageExport::CgroupMemoryLeft(const std::string& hierarchy,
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

CImageExport::CResources CImageExport::Resources()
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

std::uint64_t CImageExport::AvailableMemory()
{
    return Resources().Available();
}

bool CImageExport::Export(const CTamselDoc& doc, bool showEffect, const QString& path, int threads,
                          const Runner& runner, QString& error, QSize* size,
                          CPictureLimits::Remedy remedy, std::optional<std::uint32_t> seed)
{
    const QByteArray format = FormatOf(path, error);
    CPlan plan{doc.Settings()};
    if (format.isEmpty() || !MakePlan(doc, showEffect, format, remedy, plan, error))
        return false;
    const long long totalWidth = plan.totalWidth, totalHeight = plan.totalHeight;
    if (format != "png" && format != "bmp") {
        CDrawSurface picture;
        if (!Render(plan, picture, error) || !Save(picture, path, error))
            return false;
        if (size)
            *size = picture.Image().size();
        return true;
    }
    // The mask and the buffers of one row (its fill, its indices and the encoders' own).
    const std::uint64_t maskBytes = CHitMask::BytesFor(totalWidth, totalHeight);
    const std::uint64_t needed = maskBytes + 8 * std::uint64_t(totalWidth) + (1u << 20);
    const CResources resources = Resources();
    if (!CheckMemory(needed, resources.Available(), totalWidth, totalHeight, error))
        return false;
    if (!CheckPoints(plan, error))
        return false;
    // Each thread beyond the first draws into a mask of its own: no more of them than fit.
    threads = ThreadsThatFit(threads, resources, needed, maskBytes);

    // Everything the work reads is taken here, on the calling thread.
    const CSettingsRecord& settings = plan.settings;
    const long long points = plan.points;
    Random::State state = Random::g_nState;
    const double canvasZoom = g_fCanvasZoom, imageZoom = g_fImageZoom;
    const QList<CIfsPicture::Chunk> text =
        format == "png" ? CIfsPicture::ChunksOf(doc.GetPageHead(), settings, seed)
                        : QList<CIfsPicture::Chunk>();
    const int width = settings.m_nExportWidth, height = settings.m_nExportHeight;
    const int left = settings.m_nMarginLeft, top = settings.m_nMarginTop;
    CHitMask mask;
    if (!mask.Create(int(totalWidth), int(totalHeight))) {
        error = TooLargeForMemory(totalWidth, totalHeight);
        return false;
    }
    CExportRows rows(mask, settings.m_clrPaper, settings.m_clrBackground, settings.m_clrPen, width,
                     height, left, top);
    if (!rows.IsValid()) {
        error = TooLargeForMemory(totalWidth, totalHeight);
        return false;
    }

    CExportProgress progress;
    progress.SetTotal(points + totalWidth * totalHeight);
    bool written = false;
    QString writeError;
    runner(
        [&] {
            if (plan.renderer.DrawsPoints() &&
                !plan.renderer.RenderExportMask(mask, state, points, width, height, left, top,
                                                canvasZoom, imageZoom, threads, progress))
                return;
            CAtomicFile file(path);
            written = file.Open() &&
                      (format == "png" ? CExportWriter::WritePng(file, rows, progress, text)
                                       : CExportWriter::WriteBmp(file, rows, progress)) &&
                      !progress.IsCancelled() && file.Commit();
            writeError = file.ErrorString();
        },
        progress);
    if (!written) {
        error = WriteFailure(progress, writeError, path);
        return false;
    }
    Random::g_nState = state;
    if (size)
        *size = QSize(int(totalWidth), int(totalHeight));
    return true;
}
