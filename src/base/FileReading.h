#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>

// Every file the program reads is read through here, whole or as far as its reader needs: only
// regular files (a device or a FIFO could deliver bytes forever or block the program) and only
// up to one size limit on what is read.
namespace FileReading {

// Larger files are refused instead of being read into memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

enum class Result
{
    Read,
    NotOpened, // missing, not accessible or a folder
    Refused,   // not a regular file, larger than the limit, or a failed read
};

// The reason a path that is no regular file (a device, a FIFO) is neither read nor replaced.
QString NotRegularFile();

// Reads the file at `path` into `bytes`; otherwise `bytes` is empty and `error` says why, for
// the user, as a sentence without the path ("这不是一个普通文件。").
Result ReadWhole(const QString& path, QByteArray& bytes, QString& error);

// How many bytes from the start of a file its reader needs, given the bytes read so far; a
// count not beyond them ends the reading. Called once for every piece read, so it should go on
// from where its last call stopped.
using Wanted = std::function<qint64(QByteArrayView read)>;

// Reads the start of the file at `path` into `bytes` as far as `wanted` asks, or to the end of a
// shorter file, as ReadWhole() reads a whole file: a file of any size is read as long as no more
// than the limit is wanted of it.
Result ReadStart(const QString& path, const Wanted& wanted, QByteArray& bytes, QString& error);

} // namespace FileReading
