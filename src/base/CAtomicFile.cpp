#include "CAtomicFile.h"

#include "FileReading.h"
#include "SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

CAtomicFile::CAtomicFile(const QString& path) : m_file(path) {}

// QSaveFile removes its temporary file when destroyed without commit().
CAtomicFile::~CAtomicFile() = default;

namespace {

QString WriteError(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("CAtomicFile", "无法写入文件 %1：%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// The reason `path` may not be replaced, empty when it may.
QString TargetRefusal(const QString& path)
{
    // QSaveFile follows a symlink and renames its temporary file over what it points to: that
    // must be a file, or /dev/null itself would be replaced. A folder is left to QSaveFile,
    // which refuses it with its own reason.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode) ||
        S_ISDIR(status.st_mode))
        return QString();
    return FileReading::NotRegularFile();
}

} // namespace

void CAtomicFile::Fail(int errnum)
{
    Fail(SystemError::Sentence(errnum ? errnum : EIO));
}

void CAtomicFile::Fail(const QString& reason)
{
    if (!m_strError.isEmpty())
        return;
    m_strReason = reason;
    m_strError = WriteError(m_file.fileName(), m_strReason);
}

bool CAtomicFile::CheckTarget(const QString& path, QString& error)
{
    const QString refusal = TargetRefusal(path);
    if (refusal.isEmpty())
        return true;
    error = WriteError(path, refusal);
    return false;
}

bool CAtomicFile::Open()
{
    if (const QString refusal = TargetRefusal(m_file.fileName()); !refusal.isEmpty()) {
        Fail(refusal);
        return false;
    }
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly)) {
        // QSaveFile refuses a folder by itself, without a system call that would set errno.
        Fail(errno ? errno : QFileInfo(m_file.fileName()).isDir() ? EISDIR : EIO);
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool CAtomicFile::Write(QByteArrayView bytes)
{
    return writeData(bytes.data(), bytes.size()) == bytes.size();
}

qint64 CAtomicFile::writeData(const char* data, qint64 size)
{
    if (!m_strError.isEmpty() || !m_file.isOpen())
        return -1;
    errno = 0;
    const qint64 written = m_file.write(data, size);
    if (written != size || m_file.error() != QFileDevice::NoError) {
        Fail(errno);
        return -1;
    }
    return written;
}

qint64 CAtomicFile::readData(char*, qint64)
{
    return -1;
}

bool CAtomicFile::seek(qint64 position)
{
    errno = 0;
    if (!m_strError.isEmpty() || !m_file.seek(position)) {
        Fail(errno);
        return false;
    }
    return QIODevice::seek(position);
}

bool CAtomicFile::Commit()
{
    QIODevice::close();
    if (!m_file.isOpen()) {
        Fail(ENOENT);
        return false;
    }
    // The last buffered bytes reach the file here; commit() would not report their failure.
    errno = 0;
    if (m_strError.isEmpty() && (!m_file.flush() || m_file.error() != QFileDevice::NoError))
        Fail(errno);
    if (!m_strError.isEmpty()) {
        m_file.cancelWriting();
        m_file.commit(); // removes the temporary file, leaves the target alone
        return false;
    }
    errno = 0;
    if (!m_file.commit()) {
        Fail(errno);
        return false;
    }
    return true;
}

bool CAtomicFile::WriteWhole(const QString& path, QByteArrayView bytes, QString& error)
{
    CAtomicFile file(path);
    if (file.Open() && file.Write(bytes) && file.Commit())
        return true;
    error = file.ErrorString();
    return false;
}
