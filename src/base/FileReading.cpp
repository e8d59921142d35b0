#include "FileReading.h"

#include "SystemError.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

QString TooLarge()
{
    return QCoreApplication::translate("FileReading", "文件大于 %1 MB，超过了可以读取的上限。")
        .arg(FileReading::kMaxFileSize / (1024 * 1024));
}

} // namespace

QString FileReading::NotRegularFile()
{
    return QCoreApplication::translate("FileReading", "这不是一个普通文件。");
}

FileReading::Result FileReading::ReadWhole(const QString& path, QByteArray& bytes, QString& error)
{
    // Everything: more than the limit of a larger file, so that it is refused before reading.
    return ReadStart(
        path, [](QByteArrayView) { return std::numeric_limits<qint64>::max(); }, bytes, error);
}

FileReading::Result FileReading::ReadStart(const QString& path, const Wanted& wanted,
                                           QByteArray& bytes, QString& error)
{
    bytes.clear();
    // Checked before opening: opening a FIFO blocks until someone writes to it.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        error = SystemError::Sentence(errno);
        return Result::NotOpened;
    }
    if (S_ISDIR(status.st_mode)) {
        error = SystemError::Sentence(EISDIR);
        return Result::NotOpened;
    }
    if (!S_ISREG(status.st_mode)) {
        error = FileReading::NotRegularFile();
        return Result::Refused;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        error = SystemError::Sentence(errno ? errno : EACCES);
        return Result::NotOpened;
    }
    // The file may have been replaced between the check and the opening.
    if (::fstat(file.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = FileReading::NotRegularFile();
        return Result::Refused;
    }
    // Read in pieces up to one byte beyond the limit: the file may have grown since the check,
    // and a buffer of the whole limit would be allocated for every small file.
    constexpr qint64 kPiece = 1024 * 1024;
    for (;;) {
        const qint64 want = wanted(bytes);
        if (want <= bytes.size())
            break;
        if (want > kMaxFileSize && status.st_size > kMaxFileSize) {
            bytes.clear();
            error = TooLarge();
            return Result::Refused;
        }
        const qint64 goal = std::min(want, kMaxFileSize + 1);
        // Read to its end, a file gets a buffer of its size at once; a part grows the buffer in
        // steps, as how far it goes is known only piece by piece.
        if (goal >= status.st_size)
            bytes.reserve(qsizetype(std::min<qint64>(status.st_size, goal)));
        const qsizetype before = bytes.size();
        bytes.resize(before + qsizetype(std::min(kPiece, goal - before)));
        errno = 0;
        const qint64 read = file.read(bytes.data() + before, bytes.size() - before);
        if (read < 0) {
            bytes.clear();
            error = QCoreApplication::translate("FileReading", "读取时出错：%1。")
                        .arg(SystemError::Text(errno ? errno : EIO));
            return Result::Refused;
        }
        bytes.resize(before + qsizetype(read));
        if (bytes.size() > kMaxFileSize) {
            bytes.clear();
            error = TooLarge();
            return Result::Refused;
        }
        if (read == 0)
            break;
    }
    return Result::Read;
}
