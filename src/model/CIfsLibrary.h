#pragma once

#include "CCopyPage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class CStdioFileEx;

// An IFS library (".ifs"), the form in which most published IFS travel: named entries, each
//
//     Name {  ; comments after a semicolon
//       a b c d e f p     (an optional seventh number, the map's probability; numbers apart
//       ...                by blanks, tabs or commas)
//     }
//
// The name may also stand alone on the last non-blank line before the "{", as Fractint writes
// it. An entry whose name holds "(3D)" is three-dimensional, 12 numbers and a probability a
// map; it is listed but cannot become pages. Entries that cannot be read keep the reason.
class CIfsLibrary
{
public:
    using Coefficients = CCopyPage::Coefficients;

    // Beyond any real library: a text of more entries is refused rather than read into memory
    // without end.
    static constexpr qsizetype kMaxEntries = 100000;

    struct Map
    {
        Coefficients coefficients{};
        // The p column as written (any number); a page takes it when the entry has probabilities.
        double probability = 0;
        bool hasProbability = false;
    };

    class Entry
    {
    public:
        QString Name() const { return m_strName; }
        // Its comments, one a line, without the semicolons.
        QString Comment() const { return m_strComment; }
        const QList<Map>& Maps() const { return m_maps; }
        bool Is3D() const { return m_bIs3D; }
        // Why the entry cannot become pages; empty when it can.
        QString Problem() const { return m_strProblem; }
        bool CanImport() const { return m_strProblem.isEmpty(); }
        // The coefficient rows of its maps, in the entry's order.
        QList<Coefficients> Rows() const;
        // Whether every map has a probability that a page may hold (CCopyPage::IsProbability):
        // the entry's pages are then drawn by them. A column given for only some of the maps
        // cannot be told from numbers out of place, and is left unused.
        bool HasProbabilities() const;
        // The probability of each map when the entry has them, else the default for each.
        QList<double> Probabilities() const;

    private:
        friend class CIfsLibrary;
        QString m_strName;
        // One string, not a list: a list costs tens of bytes for every comment of a letter.
        QString m_strComment;
        bool m_bCommented = false;
        QList<Map> m_maps;
        bool m_bIs3D = false;
        int m_nLine = 0; // where its "{" stands, counted from 1
        QString m_strProblem;
    };

    static QString Filter();
    static QString Extension();
    // The folder of the classic collection that ships with the program: beside the installed
    // program (share/tamsel/ifs), in the data folders, or in the source tree when the program
    // runs from its build folder; empty when there is none.
    static QString ClassicFolder();
    static QString ClassicFileName();

    // Reads the entries of a library's text (LF or CR LF line ends). False, with no entries and
    // the reason in `error`, for a text that is no library: one holding a NUL character (a
    // binary file), one whose entries are begun by "{" but none ended by "}", or one of more
    // than kMaxEntries entries. A text without any "{" has no entries and is no error: the IFS
    // text import reads such files. Where a name repeats, its second and later entries are
    // named "Name (2)", "Name (3)" and so on, so that every entry can be chosen by its name.
    bool Parse(QStringView text, QString* error = nullptr);
    // Reads a file's lines as the IFS text import reads them (encoding detection included) and
    // parses them; false with a reason for the user, naming the file, when the file cannot be
    // read or is no library as Parse() says.
    bool Load(const QString& path, QString& error);
    // The same for a file's content already in memory; the reason names no file.
    bool LoadBytes(const QByteArray& content, QString* error = nullptr);

    const QList<Entry>& Entries() const { return m_entries; }
    // Adds an entry read from another kind of file (a flame of a flame file) under `name` as
    // given: its maps, and `problem`, why it cannot become pages (empty when it can).
    void AddEntry(const QString& name, const QString& comment, const QList<Map>& maps,
                  const QString& problem = QString());
    bool IsEmpty() const { return m_entries.isEmpty(); }
    QStringList Names() const;
    // The entry of that name exactly as spelt, or else the only one whose name differs from it
    // in case alone; -1 when there is none, or more than one of the latter.
    qsizetype IndexOf(const QString& name) const;

    // One entry of a library holding `rows` in that order, every map with the same
    // probability, or with its share of `probabilities` (one for each row) where they are
    // given, each number in the fewest digits that read back exactly; false, with the
    // reason for the user in `error`, when the name would not read back as the name of a plane
    // IFS: blank or with blanks at either end, holding "{", "}", ";", a line end or a NUL, or
    // holding "(3D)", the mark of a three-dimensional entry.
    static bool EntryText(const QString& name, const QStringList& comments,
                          const QList<Coefficients>& rows, QString& text, QString& error);
    static bool EntryText(const QString& name, const QStringList& comments,
                          const QList<Coefficients>& rows, QString& text);
    static bool EntryText(const QString& name, const QStringList& comments,
                          const QList<Coefficients>& rows, const QList<double>& probabilities,
                          QString& text, QString& error);

private:
    class CReader;

    bool ReadAll(CStdioFileEx& file, QString* error);

    QList<Entry> m_entries;
};
