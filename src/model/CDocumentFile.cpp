#include "CDocumentFile.h"

#include "CCopyPage.h"
#include "platform/NumberFormat.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <charconv>

using namespace Qt::StringLiterals;

namespace {

// The reason of the system call that just failed; Qt's own English text is not shown.
QString SystemReason()
{
    return SystemError::Text(errno ? errno : EIO) + u'。';
}

bool ParseNumber(QByteArrayView field, double& value)
{
    field = field.trimmed();
    if (field.startsWith('+'))
        field = field.sliced(1);
    const char* const end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    return !field.isEmpty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace

QString CDocumentFile::DialogFilter()
{
    return u"Tamsel Files (*.ifst)|*.ifst|所有文件(*.*)|*.*||"_s;
}

QByteArray CDocumentFile::Format(const CCopyPage* head)
{
    QByteArray text;
    for (const CCopyPage* page = head; page; page = page->m_pNext) {
        const char* separator = "";
        for (const double value : page->GetCoefficients()) {
            text += separator;
            text += NumberFormat::General(value, 17).toLatin1();
            separator = ",";
        }
        text += '\n';
    }
    return text;
}

bool CDocumentFile::Parse(const QByteArray& text, QList<Coefficients>& pages, QString& error)
{
    pages.clear();
    QByteArrayView rest(text);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    QList<Coefficients> read;
    int lineNumber = 0;
    while (!rest.isEmpty()) {
        ++lineNumber;
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.trimmed().isEmpty())
            continue;
        Coefficients values{};
        int count = 0;
        bool valid = true;
        while (valid) {
            const qsizetype comma = line.indexOf(',');
            valid = count < 6 && ParseNumber(comma < 0 ? line : line.first(comma), values[count]);
            ++count;
            if (comma < 0)
                break;
            line = line.sliced(comma + 1);
        }
        if (!valid || count != 6) {
            error = u"第 %1 行不是六个以逗号分隔的数。"_s.arg(lineNumber);
            return false;
        }
        read.append(values);
    }
    pages = std::move(read);
    return true;
}

bool CDocumentFile::Write(const QString& path, const CCopyPage* head, QString& error)
{
    QSaveFile file(path);
    const QByteArray text = Format(head);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        error = SystemReason();
        return false;
    }
    return true;
}

bool CDocumentFile::Read(const QString& path, QList<Coefficients>& pages, QString& error)
{
    pages.clear();
    // Qt opens a folder and then refuses it, without a reason from the system.
    if (QFileInfo(path).isDir()) {
        error = SystemError::Text(EISDIR) + u'。';
        return false;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        error = SystemReason();
        return false;
    }
    if (file.size() > kMaxFileSize) {
        error = u"文件太大。"_s;
        return false;
    }
    const QByteArray text = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        error = SystemReason();
        return false;
    }
    if (text.size() > kMaxFileSize) {
        error = u"文件太大。"_s;
        return false;
    }
    return Parse(text, pages, error);
}
