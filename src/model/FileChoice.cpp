#include "FileChoice.h"

#include "CDocumentHost.h"

#include <QCoreApplication>

QString FileChoice::WithExtension(const QString& path, const QString& extension)
{
    return path.endsWith(extension, Qt::CaseSensitive) ? path : path + extension;
}

QString FileChoice::WithAllKinds(const QString& filter)
{
    // "name|pattern|name|pattern||": the patterns are every second part, up to the empty name.
    const QStringList parts = filter.split(u'|');
    QStringList patterns;
    qsizetype kinds = 0;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2, ++kinds)
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            if (!patterns.contains(pattern.trimmed()))
                patterns << pattern.trimmed();
    if (kinds < 2)
        return filter;
    // Blanks between the patterns: the file dialog reads the patterns of a name that way.
    const QString all = patterns.join(u' ');
    return QCoreApplication::translate("FileChoice", "全部支持的文件(%1)|%1|").arg(all) + filter;
}

QString FileChoice::Choose(CDocumentHost& host, QObject* owner, const QString& filter,
                           const QString& extension, const QStringList& keptExtensions,
                           const QStringList& folders)
{
    CDocumentHost::SaveFileOptions options;
    options.bConfirmOverwrite = false;
    options.sidebarFolders = folders;
    const QString path = host.GetSaveFileName(owner, WithAllKinds(filter), options);
    for (const QString& kept : keptExtensions)
        if (path.endsWith(kept, Qt::CaseInsensitive))
            return path;
    return path.isEmpty() ? path : WithExtension(path, extension);
}
