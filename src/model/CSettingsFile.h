#pragma once

#include "platform/Colour.h"

#include <QString>
#include <QStringView>

// The settings file "./conf.ini": twelve lines of a key, a colon and a value. The object holds
// the twelve values of the settings record; reading changes those whose keys the file holds.
class CSettingsFile
{
public:
    // The image zoom, canvas zoom and point density at the start of the process.
    static constexpr float kDefaultFloat = 1.0f;

    // The file in the current directory, not beside the program.
    static QString Path();

    // Reads every line in any order (foreign lines ignored, a later key overwriting an
    // earlier one); false, changing nothing, when the file cannot be read. `error` then says
    // why when the file is there but refused (not a regular file, too large, a failed read) and
    // stays empty when it is missing or cannot be opened.
    bool Read(const QString& path, QString& error);
    // One line: the key before the first colon, the value up to a second colon. A float that is
    // not finite ("nan", "inf", beyond the float range) reads as kDefaultFloat: nothing could be
    // drawn with it.
    void ReadLine(QStringView line);
    // The twelve lines as written, each with CR LF.
    QString Text() const;
    // Replaces the file with Text(); false with a reason for the user when it cannot be
    // created or written (an existing file is then left as it was).
    bool Write(const QString& path, QString& error) const;

    COLORREF m_clrPaper = 0;
    COLORREF m_clrBackground = 0;
    COLORREF m_clrPen = 0;
    int m_nExportWidth = 0;
    int m_nExportHeight = 0;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginBottom = 0;
    int m_nMarginRight = 0;
    float m_fImageZoom = kDefaultFloat;
    float m_fCanvasZoom = kDefaultFloat;
    float m_fPointDensity = kDefaultFloat;
};
