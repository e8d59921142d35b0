#pragma once

#include "platform/Colour.h"

#include <QString>
#include <QStringView>

// The settings file "./conf.ini": twelve lines of a key, a colon and a value. The object holds
// the twelve values of the settings record; reading changes those whose keys the file holds.
class CSettingsFile
{
public:
    // The file in the current directory, not beside the program.
    static QString Path();

    // Reads every line in any order (foreign lines ignored, a later key overwriting an
    // earlier one); false, changing nothing, when the file cannot be opened.
    bool Read(const QString& path);
    // One line: the key before the first colon, the value up to a second colon.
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
    float m_fImageZoom = 1.0f;
    float m_fCanvasZoom = 1.0f;
    float m_fPointDensity = 1.0f;
};
