#include "FileChoice.h"

#include "CDocumentHost.h"

QString FileChoice::WithExtension(const QString& path, const QString& extension)
{
    return path.endsWith(extension, Qt::CaseSensitive) ? path : path + extension;
}

QString FileChoice::Choose(CDocumentHost& host, QObject* owner, const QString& filter,
                           const QString& extension, const QStringList& keptExtensions,
                           const QStringList& folders)
{
    CDocumentHost::SaveFileOptions options;
    options.bConfirmOverwrite = false;
    options.sidebarFolders = folders;
    const QString path = host.GetSaveFileName(owner, filter, options);
    for (const QString& kept : keptExtensions)
        if (path.endsWith(kept, Qt::CaseInsensitive))
            return path;
    return path.isEmpty() ? path : WithExtension(path, extension);
}
