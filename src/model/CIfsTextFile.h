#pragma once

#include "CCopyPage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The IFS text file: one line "%f,%f,%f,%f,%f,%f;\r\n" of the coefficients a, b, c, d, e, f per
// page. An object reads one file: seven number slots that carry over from line to line, the
// greatest and least number read, and the coefficient rows of the lines that make pages with
// their probabilities: a seventh number, as published IFS give one, is the page's probability.
class CIfsTextFile
{
public:
    using Coefficients = CCopyPage::Coefficients;
    static constexpr int kSlots = 7;
    // A line with fewer fields ends the import.
    static constexpr int kMinFields = 5;

    static QString Filter();
    static QString Extension();

    // The file line of one page, CR LF included.
    static QString LineOf(const Coefficients& row);
    // The line of one page without its line end, each number in the fewest digits that read
    // back exactly, and its probability as the seventh number when one is given: a page that
    // leaves the program this way comes back bit for bit.
    static QString ExactLineOf(const Coefficients& row,
                               std::optional<double> probability = std::nullopt);
    // Writes one line per row, in the given order; false with a reason for the user when the
    // file cannot be created or written (an existing file is then left as it was).
    static bool Save(const QString& path, const QList<Coefficients>& rows, QString& error);

    // Reads the lines of the file with encoding detection until its end or the first short
    // line; false with a reason when the file cannot be opened.
    bool Load(const QString& path, QString& error);
    // Reads the bytes of such a file, already in memory, as Load reads the file's.
    void LoadBytes(const QByteArray& content);
    // Takes one line: its first seven comma-separated fields go into the slots and the
    // extremes; false for a short line, which adds no row. The row's probability is its seventh
    // field when that holds a number that may be one, else the default: unlike the
    // coefficients, it does not carry over from an earlier line.
    bool ReadLine(QStringView line);
    // Takes the lines of a text (LF or CR LF line ends) as Load takes those of a file.
    void ReadText(QStringView text);
    // The canvas zoom that shows everything read: the greatest magnitude, at least 1 and at
    // most the largest float.
    float FittedZoom() const;

    double m_dSlots[kSlots] = {};
    double m_dMax = 0;
    double m_dMin = 0;
    QList<Coefficients> m_rows;    // in file order
    QList<double> m_probabilities; // one for each row
};
