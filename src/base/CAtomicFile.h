#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

// A file written through a temporary file beside its target that replaces the target only when
// every write and the final flush succeeded. QSaveFile::commit() alone reports success on a full
// disk when only its last buffered write failed, so Commit() flushes and checks first. Destroying
// the object without a successful Commit() removes the temporary file: the old file stays byte
// for byte. As a QIODevice it takes the output of writers that write to a device (QImageWriter);
// their failures are kept and reported by Commit(). Only a regular file (or a symlink to one,
// which then keeps pointing to it) or a name not yet taken is replaced: the temporary file would
// take the place of a device or a FIFO.
class CAtomicFile : public QIODevice
{
public:
    explicit CAtomicFile(const QString& path);
    ~CAtomicFile() override;

    // Creates the temporary file; false with a reason when it cannot be created or the target
    // is there and no regular file (CheckTarget).
    bool Open();
    // Writes all of `bytes`; false once any write has failed (later writes then do nothing).
    bool Write(QByteArrayView bytes);
    // Puts the complete file in place of the target; false with a reason when a write, the
    // flush or the renaming failed, the target then unchanged.
    bool Commit();
    // For the user: "无法写入文件 <path>：<reason>。"
    QString ErrorString() const { return m_strError; }
    // The reason alone: "磁盘空间不足。"
    QString Reason() const { return m_strReason; }

    // Open(), one Write() and Commit() in one call.
    static bool WriteWhole(const QString& path, QByteArrayView bytes, QString& error);
    // Whether `path`, with its symlinks followed, is missing or a regular file, which Open()
    // may replace; false otherwise, `error` then as ErrorString() says it. For a caller that would
    // rather refuse before long work than at its end; Open() checks again.
    static bool CheckTarget(const QString& path, QString& error);

    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;
    qint64 size() const override { return m_file.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Keeps the first failure; `errnum` is the errno of the failed call.
    void Fail(int errnum);
    void Fail(const QString& reason);

    QSaveFile m_file;
    QString m_strError;
    QString m_strReason;
};
