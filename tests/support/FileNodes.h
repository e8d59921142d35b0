#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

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

enum class NodeMade
{
    Made,
    NeedsRoot, // a device node can only be made by root
    Failed,
};

// Puts at `path` a node of `kind`: "FIFO", or a symlink to `target`, which is made as
// "symlink to a device" (a node of its own with /dev/null's numbers, so that /dev/null itself is
// never at risk), "symlink to a FIFO" or "symlink to a file" (holding "old").
inline NodeMade MakeNode(const QString& kind, const QString& path, const QString& target)
{
    using namespace Qt::StringLiterals;
    if (kind == u"FIFO")
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? NodeMade::Made
                                                                        : NodeMade::Failed;
    const QByteArray targetName = QFile::encodeName(target);
    if (kind == u"symlink to a device") {
        if (::mknod(targetName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            return NodeMade::NeedsRoot;
    } else if (kind == u"symlink to a FIFO") {
        if (::mkfifo(targetName.constData(), 0600) != 0)
            return NodeMade::Failed;
    } else if (QFile file(target); !file.open(QIODevice::WriteOnly) || file.write("old") != 3) {
        return NodeMade::Failed;
    }
    return QFile::link(target, path) ? NodeMade::Made : NodeMade::Failed;
}
