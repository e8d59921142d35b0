#pragma once

#include <QString>
#include <QStringList>

// The most recently used documents, most recent first, kept in the program's settings under
// "Recent File List" as "File1", "File2", ...
class CRecentFileList
{
public:
    // Reads the list; at most nSize entries are kept.
    explicit CRecentFileList(int nSize);

    const QStringList& Paths() const { return m_arrNames; }
    // Puts `path` (made absolute) first, removing an older entry of the same file, and writes
    // the list; the desktop's list of recently used files gets it too (DesktopRecentFiles).
    void Add(const QString& path);
    void Remove(int index);

    // The name shown in the File menu: the path, shortened to at most nMaxChars characters by
    // leaving out folders in the middle; the file name alone when even that is too long.
    static QString GetDisplayName(const QString& path, int nMaxChars = 30);

private:
    void ReadList();
    void WriteList() const;

    int m_nSize;
    QStringList m_arrNames;
};
