#include "CRecentFileList.h"

#include "DesktopRecentFiles.h"
#include "ProfileSettings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Recent File List"_s;

QString EntryKey(int index)
{
    return u"File%1"_s.arg(index + 1);
}

} // namespace

CRecentFileList::CRecentFileList(int nSize) : m_nSize(nSize)
{
    ReadList();
}

void CRecentFileList::ReadList()
{
    QSettings settings = ProfileSettings();
    settings.beginGroup(kSection);
    m_arrNames.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString path = settings.value(EntryKey(i)).toString();
        if (!path.isEmpty())
            m_arrNames << path;
    }
}

void CRecentFileList::WriteList() const
{
    QSettings settings = ProfileSettings();
    settings.remove(kSection);
    settings.beginGroup(kSection);
    for (int i = 0; i < m_arrNames.size(); ++i)
        settings.setValue(EntryKey(i), m_arrNames[i]);
}

void CRecentFileList::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_arrNames.removeAll(absolute);
    m_arrNames.prepend(absolute);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
    WriteList();
    // The desktop's list too, for the file managers and the other programs' file dialogs; a
    // list that cannot be written costs the program nothing.
    DesktopRecentFiles::Add(absolute);
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_arrNames.size())
        return;
    m_arrNames.removeAt(index);
    WriteList();
}

QString CRecentFileList::GetDisplayName(const QString& path, int nMaxChars)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() <= nMaxChars)
        return native;
    const QChar separator = QDir::separator();
    QStringList parts = native.split(separator);
    const QString fileName = parts.takeLast();
    const QString root = parts.isEmpty() ? QString() : parts.takeFirst();
    // Keep as many trailing folders as fit between the root and "...".
    while (!parts.isEmpty()) {
        const QString shortened =
            root + separator + u"..."_s + separator + parts.join(separator) + separator + fileName;
        if (shortened.size() <= nMaxChars)
            return shortened;
        parts.removeFirst();
    }
    const QString shortened = root + separator + u"..."_s + separator + fileName;
    return shortened.size() <= nMaxChars ? shortened : fileName;
}
