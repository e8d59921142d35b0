#include "CStdioFile.h"

#include "CAtomicFile.h"
#include "FileReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cstring>

CStdioFile::CStdioFile() = default;

// A CAtomicFile destroyed before Commit() removes its temporary file: the old file stays.
CStdioFile::~CStdioFile() = default;

void CStdioFile::Reset(unsigned flags)
{
    m_pSaveFile.reset();
    m_content.clear();
    m_nPos = 0;
    m_bOpen = false;
    m_nOpenFlags = flags;
    m_strError.clear();
    m_bRefused = false;
}

bool CStdioFile::Open(const QString& path, unsigned flags)
{
    Reset(flags);
    if (IsWriteMode(flags)) {
        m_pSaveFile = std::make_unique<CAtomicFile>(path);
        if (!m_pSaveFile->Open()) {
            m_strError = m_pSaveFile->ErrorString();
            m_pSaveFile.reset();
            return false;
        }
    } else {
        QString reason;
        const FileReading::Result result = FileReading::ReadWhole(path, m_content, reason);
        if (result != FileReading::Result::Read) {
            m_bRefused = result == FileReading::Result::Refused;
            m_strError = QCoreApplication::translate("CStdioFile", "无法打开文件 %1：%2")
                             .arg(QDir::toNativeSeparators(path), reason);
            return false;
        }
    }
    m_bOpen = true;
    Opened();
    return true;
}

void CStdioFile::OpenBytes(QByteArray content, unsigned flags)
{
    Q_ASSERT(!IsWriteMode(flags));
    Reset(flags);
    m_content = std::move(content);
    m_bOpen = true;
    Opened();
}

bool CStdioFile::Close()
{
    if (!m_bOpen)
        return true;
    m_bOpen = false;
    m_content.clear();
    if (!m_pSaveFile)
        return true;
    const bool written = m_pSaveFile->Commit();
    if (!written)
        m_strError = m_pSaveFile->ErrorString();
    m_pSaveFile.reset();
    return written;
}

void CStdioFile::Seek(qsizetype position)
{
    m_nPos = std::clamp<qsizetype>(position, 0, m_content.size());
}

bool CStdioFile::ReadByteLine(QByteArray& line, qsizetype maxBytes)
{
    line.clear();
    const qsizetype size = m_content.size();
    if (m_nPos >= size)
        return false;
    const bool text = IsTextMode();
    while (m_nPos < size && line.size() < maxBytes) {
        char c = m_content[m_nPos++];
        if (text && c == '\r' && m_nPos < size && m_content[m_nPos] == '\n')
            c = m_content[m_nPos++];
        line.append(c);
        if (c == '\n')
            break;
    }
    return true;
}

bool CStdioFile::ReadWideLine(QString& line)
{
    line.clear();
    char16_t unit;
    bool any = false;
    while (Read(&unit, sizeof unit)) {
        unit = qFromLittleEndian(unit);
        any = true;
        if (unit == u'\n')
            break;
        line.append(QChar(unit));
    }
    return any;
}

bool CStdioFile::Read(void* data, qsizetype size)
{
    if (size > m_content.size() - m_nPos)
        return false;
    std::memcpy(data, m_content.constData() + m_nPos, size_t(size));
    m_nPos += size;
    return true;
}

void CStdioFile::WriteBytes(const QByteArray& bytes)
{
    if (m_pSaveFile && !bytes.isEmpty())
        m_pSaveFile->Write(bytes);
}
