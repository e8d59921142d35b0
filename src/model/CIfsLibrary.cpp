#include "CIfsLibrary.h"

#include "CMapWeights.h"
#include "base/CStdioFileEx.h"
#include "base/NumberFormat.h"
#include "base/NumberParsing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStringTokenizer>

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The numbers of a plane map and of a map in space, each without its probability.
constexpr int kPlaneNumbers = 6;
constexpr int kSpaceNumbers = 12;

bool IsSeparator(QChar c)
{
    return c == u',' || c.isSpace();
}

// The mark of a three-dimensional entry, in any case, for the reader and the writer alike.
bool NamesSpace(QStringView name)
{
    return name.contains(u"(3D)", Qt::CaseInsensitive);
}

} // namespace

void CIfsLibrary::AddEntry(const QString& name, const QString& comment, const QList<Map>& maps,
                           const QString& problem)
{
    Entry entry;
    entry.m_strName = name;
    entry.m_strComment = comment;
    entry.m_bCommented = !comment.isEmpty();
    entry.m_maps = maps;
    entry.m_strProblem = problem;
    m_entries.append(std::move(entry));
}

QList<CIfsLibrary::Coefficients> CIfsLibrary::Entry::Rows() const
{
    QList<Coefficients> rows;
    rows.reserve(m_maps.size());
    for (const Map& map : m_maps)
        rows.append(map.coefficients);
    return rows;
}

bool CIfsLibrary::Entry::HasProbabilities() const
{
    return !m_maps.isEmpty() && std::all_of(m_maps.cbegin(), m_maps.cend(), [](const Map& map) {
        return map.hasProbability && CCopyPage::IsProbability(map.probability);
    });
}

QList<double> CIfsLibrary::Entry::Probabilities() const
{
    QList<double> probabilities(m_maps.size(), CCopyPage::kDefaultProbability);
    if (HasProbabilities())
        for (qsizetype i = 0; i < m_maps.size(); ++i)
            probabilities[i] = m_maps[i].probability;
    return probabilities;
}

QString CIfsLibrary::Filter()
{
    return QCoreApplication::translate("CIfsLibrary", "IFS 库(*.ifs)|*.ifs||");
}

QString CIfsLibrary::Extension()
{
    return u".ifs"_s;
}

QString CIfsLibrary::ClassicFileName()
{
    return u"classic.ifs"_s;
}

QString CIfsLibrary::ClassicFolder()
{
    const QString installed = u"tamsel/ifs"_s;
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + u"/../share/"_s + installed;
    candidates << QStandardPaths::locate(QStandardPaths::GenericDataLocation, installed,
                                         QStandardPaths::LocateDirectory);
#ifdef TAMSEL_SOURCE_IFS_DIR
    candidates << QStringLiteral(TAMSEL_SOURCE_IFS_DIR);
#endif
    for (const QString& folder : std::as_const(candidates))
        if (!folder.isEmpty() && QFileInfo(QDir(folder), ClassicFileName()).isFile())
            return QDir::cleanPath(folder);
    return QString();
}

// The reader of a library's lines, each once and from left to right: the time is linear in the
// text whatever braces it holds, and nothing but the entries is kept.
class CIfsLibrary::CReader
{
public:
    explicit CReader(QList<Entry>& entries) : m_entries(entries) {}

    // False once the text has shown that it is no library; Error() then says why.
    bool ReadLine(QStringView line);
    // After the last line: false when what was read is no library.
    bool Finish();
    QString Error() const { return m_strError; }

private:
    void Open(const QString& name);
    void Close(bool ended);
    void ReadNumbers(QStringView numbers);
    static void AddComment(Entry& entry, QStringView comment);
    void NameRepeats();

    QList<Entry>& m_entries;
    std::optional<Entry> m_open;
    // The last non-blank text outside the entries since the last "{": the name of an entry
    // whose "{" has nothing before it on its own line.
    QString m_strLoose;
    int m_nLine = 0;
    bool m_bEnded = false; // some entry was ended by its "}"
    QString m_strError;
};

bool CIfsLibrary::CReader::ReadLine(QStringView line)
{
    ++m_nLine;
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.contains(QChar(0))) {
        m_strError = QCoreApplication::translate(
                         "CIfsLibrary", "第 %1 行含有空字符（NUL），这是二进制文件，不是 IFS 库。")
                         .arg(m_nLine);
        return false;
    }
    const qsizetype semicolon = line.indexOf(u';');
    const QStringView content = semicolon < 0 ? line : line.first(semicolon);
    bool closedHere = false;
    qsizetype position = 0;
    while (position < content.size()) {
        if (!m_open) {
            // Text outside the entries is no part of any, though it may name the next one.
            const qsizetype brace = content.indexOf(u'{', position);
            const QStringView before =
                content.sliced(position, (brace < 0 ? content.size() : brace) - position).trimmed();
            if (brace < 0) {
                if (!before.isEmpty())
                    m_strLoose = before.toString();
                break;
            }
            if (m_entries.size() >= kMaxEntries) {
                m_strError = QCoreApplication::translate(
                                 "CIfsLibrary", "条目多于 %1 个，超过了 IFS 库可以读取的上限。")
                                 .arg(kMaxEntries);
                return false;
            }
            Open(before.isEmpty() ? m_strLoose : before.toString());
            position = brace + 1;
            continue;
        }
        qsizetype next = position;
        while (next < content.size() && content[next] != u'{' && content[next] != u'}')
            ++next;
        if (next == content.size()) {
            ReadNumbers(content.sliced(position));
            break;
        }
        if (content[next] == u'{') {
            // Another entry begins before this one has ended; its name is the text before its
            // "{", so nothing of this line belongs to the open entry.
            Close(false);
            continue;
        }
        ReadNumbers(content.sliced(position, next - position));
        Close(true);
        closedHere = true;
        position = next + 1;
    }
    if (semicolon >= 0) {
        const QStringView comment = line.sliced(semicolon + 1).trimmed();
        if (m_open)
            AddComment(*m_open, comment);
        else if (closedHere)
            AddComment(m_entries.last(), comment);
    }
    return true;
}

bool CIfsLibrary::CReader::Finish()
{
    if (m_open)
        Close(false);
    if (!m_entries.isEmpty() && !m_bEnded) {
        m_strError =
            QCoreApplication::translate(
                "CIfsLibrary", "第 %1 行的条目没有结尾的“}”，也没有别的完整的条目，这不是 IFS 库。")
                .arg(m_entries.first().m_nLine);
        return false;
    }
    NameRepeats();
    return true;
}

void CIfsLibrary::CReader::Open(const QString& name)
{
    Entry& entry = m_open.emplace();
    entry.m_strName = name;
    entry.m_nLine = m_nLine;
    entry.m_bIs3D = NamesSpace(name);
    if (entry.m_bIs3D)
        entry.m_strProblem = QCoreApplication::translate(
            "CIfsLibrary", "三维 IFS（每个映射 12 个系数），本程序只画平面的 IFS。");
    m_strLoose.clear();
}

void CIfsLibrary::CReader::Close(bool ended)
{
    Entry& entry = *m_open;
    if (!ended && entry.CanImport())
        entry.m_strProblem =
            QCoreApplication::translate("CIfsLibrary", "第 %1 行的条目没有结尾的“}”。")
                .arg(entry.m_nLine);
    if (entry.CanImport() && entry.m_maps.isEmpty())
        entry.m_strProblem = QCoreApplication::translate("CIfsLibrary", "这个条目没有映射。");
    m_bEnded = m_bEnded || ended;
    m_entries.append(std::move(entry));
    m_open.reset();
}

void CIfsLibrary::CReader::ReadNumbers(QStringView numbers)
{
    Entry& entry = *m_open;
    if (!entry.CanImport())
        return;
    // Only as many values as a map may have are kept; the rest are only counted.
    const int expected = entry.m_bIs3D ? kSpaceNumbers : kPlaneNumbers;
    std::array<double, kSpaceNumbers + 1> values{};
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= numbers.size(); ++i) {
        if (i < numbers.size() && !IsSeparator(numbers[i]))
            continue;
        const QStringView token = numbers.sliced(start, i - start);
        start = i + 1;
        if (token.isEmpty())
            continue;
        bool ok = false;
        const double value = NumberParsing::ToDouble(token, &ok);
        if (!ok) {
            entry.m_strProblem =
                QCoreApplication::translate("CIfsLibrary", "第 %1 行的“%2”不是数字。")
                    .arg(m_nLine)
                    .arg(token);
            return;
        }
        if (count < qsizetype(values.size()))
            values[std::size_t(count)] = value;
        ++count;
    }
    if (count == 0)
        return;
    if (count != expected && count != expected + 1) {
        entry.m_strProblem =
            QCoreApplication::translate("CIfsLibrary",
                                        "第 %1 行有 %2 个数，每个映射应有 %3 个系数和可选的概率。")
                .arg(m_nLine)
                .arg(count)
                .arg(expected);
        return;
    }
    Map map;
    std::copy_n(values.cbegin(), kPlaneNumbers, map.coefficients.begin());
    map.hasProbability = count == expected + 1;
    if (map.hasProbability)
        map.probability = values[std::size_t(expected)];
    entry.m_maps.append(map);
}

void CIfsLibrary::CReader::AddComment(Entry& entry, QStringView comment)
{
    if (entry.m_bCommented)
        entry.m_strComment += u'\n';
    entry.m_strComment += comment;
    entry.m_bCommented = true;
}

void CIfsLibrary::CReader::NameRepeats()
{
    QSet<QString> taken;
    for (const Entry& entry : std::as_const(m_entries))
        taken.insert(entry.m_strName);
    QSet<QString> seen;
    // The next number to try for each repeated name.
    QHash<QString, int> next;
    for (Entry& entry : m_entries) {
        if (!seen.contains(entry.m_strName)) {
            seen.insert(entry.m_strName);
            continue;
        }
        int& number = next[entry.m_strName];
        number = std::max(number, 2);
        QString renamed;
        do {
            const QString suffix = u"(%1)"_s.arg(number++);
            renamed = entry.m_strName.isEmpty() ? suffix : entry.m_strName + u' ' + suffix;
        } while (taken.contains(renamed));
        taken.insert(renamed);
        entry.m_strName = renamed;
    }
}

bool CIfsLibrary::Parse(QStringView text, QString* error)
{
    m_entries.clear();
    CReader reader(m_entries);
    bool read = true;
    for (const QStringView line : QStringTokenizer(text, u'\n'))
        if (!(read = reader.ReadLine(line)))
            break;
    if (read && reader.Finish())
        return true;
    m_entries.clear();
    if (error)
        *error = reader.Error();
    return false;
}

bool CIfsLibrary::Load(const QString& path, QString& error)
{
    CStdioFileEx file;
    if (!file.Open(path, CStdioFile::modeRead)) {
        error = file.ErrorString();
        return false;
    }
    QString reason;
    if (ReadAll(file, &reason))
        return true;
    error = QCoreApplication::translate("CIfsLibrary", "无法读取“%1”：%2")
                .arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool CIfsLibrary::LoadBytes(const QByteArray& content, QString* error)
{
    CStdioFileEx file;
    file.OpenBytes(content, CStdioFile::modeRead);
    return ReadAll(file, error);
}

bool CIfsLibrary::ReadAll(CStdioFileEx& file, QString* error)
{
    // Line by line into the reader: the text is never held whole beside the file's bytes.
    m_entries.clear();
    CReader reader(m_entries);
    bool read = true;
    QString line;
    while (read && file.ReadString(line))
        read = reader.ReadLine(line);
    file.Close();
    if (read && reader.Finish())
        return true;
    m_entries.clear();
    if (error)
        *error = reader.Error();
    return false;
}

QStringList CIfsLibrary::Names() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        names << entry.Name();
    return names;
}

qsizetype CIfsLibrary::IndexOf(const QString& name) const
{
    const QStringList names = Names();
    const qsizetype exact = names.indexOf(name);
    if (exact >= 0)
        return exact;
    qsizetype found = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            return -1; // which of them was meant cannot be told
        found = i;
    }
    return found;
}

bool CIfsLibrary::EntryText(const QString& name, const QStringList& comments,
                            const QList<Coefficients>& rows, QString& text, QString& error)
{
    return EntryText(name, comments, rows,
                     QList<double>(rows.size(), CCopyPage::kDefaultProbability), text, error);
}

bool CIfsLibrary::EntryText(const QString& name, const QStringList& comments,
                            const QList<Coefficients>& rows, const QList<double>& probabilities,
                            QString& text, QString& error)
{
    if (name.isEmpty() || name.trimmed() != name) {
        error = QCoreApplication::translate("CIfsLibrary",
                                            "条目名称不能为空，也不能以空白开头或结尾。");
        return false;
    }
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) {
            return c == u'{' || c == u'}' || c == u';' || c == u'\n' || c == u'\r' || c == QChar(0);
        })) {
        error =
            QCoreApplication::translate("CIfsLibrary", "条目名称不能含有 {、}、;、换行或空字符。");
        return false;
    }
    if (NamesSpace(name)) {
        error = QCoreApplication::translate(
                    "CIfsLibrary", "条目名称“%1”含有“(3D)”：读取时它会被当作三维的 IFS，无法导入。")
                    .arg(name);
        return false;
    }
    text = name + u" {\n"_s;
    // A line end in a comment (a file name may hold one) would begin a line of numbers.
    for (const QString& comment : comments)
        for (const QStringView part : QStringTokenizer(comment, u'\n')) {
            const QStringView line = part.endsWith(u'\r') ? part.chopped(1) : part;
            text += u"  ; "_s + line.toString().replace(u'\r', u' ') + u'\n';
        }
    // Other programs read the column as the maps' shares of the draws: they add up to 1.
    const std::vector<double> shares = CMapWeights::Shares(
        probabilities.size() == rows.size()
            ? std::vector<double>(probabilities.cbegin(), probabilities.cend())
            : std::vector<double>(std::size_t(rows.size()), CCopyPage::kDefaultProbability),
        0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        text += u"  "_s;
        for (double value : rows[i])
            text += NumberFormat::Shortest(value) + u' ';
        text += NumberFormat::Shortest(shares[std::size_t(i)]) + u'\n';
    }
    text += u"}\n"_s;
    return true;
}

bool CIfsLibrary::EntryText(const QString& name, const QStringList& comments,
                            const QList<Coefficients>& rows, QString& text)
{
    QString error;
    return EntryText(name, comments, rows, text, error);
}
