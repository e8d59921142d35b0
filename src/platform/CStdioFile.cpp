#include "CStdioFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

CStdioFile::CStdioFile() = default;

// A QSaveFile destroyed before commit() removes its temporary file: the old file stays.
CStdioFile::~CStdioFile() = default;

bool CStdioFile::Open(const QString& path, unsigned flags)
{
    m_pSaveFile.reset();
    m_content.clear();
    m_nPos = 0;
    m_bOpen = false;
    m_nOpenFlags = flags;
    m_strPath = path;
    m_strError.clear();
    if (IsWriteMode(flags)) {
        m_pSaveFile = std::make_unique<QSaveFile>(path);
        if (!m_pSaveFile->open(QIODevice::WriteOnly)) {
            m_pSaveFile.reset();
            m_strError = u"无法创建文件 %1。"_s.arg(QDir::toNativeSeparators(path));
            return false;
        }
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_strError = u"无法打开文件 %1。"_s.arg(QDir::toNativeSeparators(path));
            return false;
        }
        m_content = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            m_content.clear();
            m_strError = u"无法读取文件 %1。"_s.arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    m_bOpen = true;
    return true;
}

bool CStdioFile::Close()
{
    if (!m_bOpen)
        return true;
    m_bOpen = false;
    m_content.clear();
    if (!m_pSaveFile)
        return true;
    const bool written = m_pSaveFile->commit();
    m_pSaveFile.reset();
    if (!written)
        m_strError = u"无法写入文件 %1。"_s.arg(QDir::toNativeSeparators(m_strPath));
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
        m_pSaveFile->write(bytes);
}
