#pragma once

#include "CSettingsRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// The settings file "./conf.ini": twelve lines of a key, a colon and a value. It reads into and
// writes from a document's settings record and the three process-wide settings; reading
// changes those values whose keys the file holds.
class CSettingsFile
{
public:
    explicit CSettingsFile(CSettingsRecord& record) : m_record(record) {}

    // The file in the current directory, not beside the program.
    static QString Path();

    // Reads every line in any order (foreign lines ignored, a later key overwriting an
    // earlier one); false, changing nothing, when the file cannot be read. `error` then says
    // why when the file is there but cannot be read (no read permission, a folder, not a regular
    // file, too large, a failed read) and stays empty when it is missing.
    bool Read(const QString& path, QString& error);
    // Reads the bytes of a settings file, already in memory, as Read reads the file's.
    void ReadBytes(const QByteArray& content);
    // One line: the key before the first colon, the value up to a second colon. A float that is
    // not finite ("nan", "inf", beyond the float range), and a canvas zoom of 0 or below, reads
    // as kDefaultSharedSetting: nothing could be drawn with it. A picture's settings come in
    // here as well.
    void ReadLine(QStringView line);
    // How the three floats are written: as the file has them ("%g"), or in the fewest digits
    // that read back as exactly the same float.
    enum class Floats
    {
        General,
        Exact,
    };
    // The twelve lines as written, each with CR LF.
    QString Text(Floats floats = Floats::General) const;
    // Replaces the file with Text(); false with a reason for the user when it cannot be
    // created or written (an existing file is then left as it was).
    bool Write(const QString& path, QString& error) const;

private:
    CSettingsRecord& m_record;
};
