#include "CFileIconProvider.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString CFileIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QCoreApplication::translate("CFileIconProvider", "驱动器");
    if (info.isDir())
        return QCoreApplication::translate("CFileIconProvider", "文件夹");
    return QFileIconProvider::type(info);
}
