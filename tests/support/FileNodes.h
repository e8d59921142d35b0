#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

// What is at `path`, its symlinks not followed: the kind of node and, for a symlink, where to.
// A test compares it before and after a write, to see that no node was replaced.
inline QString NodeAt(const QString& path)
{
    using namespace Qt::StringLiterals;
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return u"missing"_s;
    if (S_ISLNK(status.st_mode))
        return u"symlink to "_s + QFileInfo(path).symLinkTarget();
    if (S_ISFIFO(status.st_mode))
        return u"FIFO"_s;
    if (S_ISCHR(status.st_mode))
        return u"character device %1,%2"_s.arg(major(status.st_rdev)).arg(minor(status.st_rdev));
    return S_ISREG(status.st_mode) ? u"file"_s : u"other"_s;
}
