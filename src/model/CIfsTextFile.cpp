#include "CIfsTextFile.h"

#include "base/CStdioFileEx.h"
#include "base/NumberFormat.h"
#include "base/NumberParsing.h"

#include <QCoreApplication>
#include <QStringTokenizer>

#include <algorithm>
#include <cfloat>

using namespace Qt::StringLiterals;

QString CIfsTextFile::Filter()
{
    return QCoreApplication::translate("CIfsTextFile", "文件类型(*.txt)|*.txt||");
}

QString CIfsTextFile::Extension()
{
    return u".txt"_s;
}

namespace {

// Every line until the end or the first short line.
void ReadLines(CStdioFileEx& file, CIfsTextFile& ifs)
{
    QString line;
    while (file.ReadString(line) && ifs.ReadLine(line)) {
    }
}

QString JoinRow(const CIfsTextFile::Coefficients& row, QString (*format)(double))
{
    QString line;
    for (double value : row)
        line += format(value) + u',';
    line.back() = u';';
    return line;
}

} // namespace

QString CIfsTextFile::LineOf(const Coefficients& row)
{
    return JoinRow(row, [](double value) { return NumberFormat::Fixed(value); }) + u"\r\n"_s;
}

QString CIfsTextFile::ExactLineOf(const Coefficients& row, std::optional<double> probability)
{
    QString line = JoinRow(row, NumberFormat::Shortest);
    if (probability)
        line.insert(line.size() - 1, u',' + NumberFormat::Shortest(*probability));
    return line;
}

bool CIfsTextFile::Save(const QString& path, const QList<Coefficients>& rows, QString& error)
{
    CStdioFileEx file;
    if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeReadWrite)) {
        error = file.ErrorString();
        return false;
    }
    for (const Coefficients& row : rows)
        file.WriteString(LineOf(row));
    if (!file.Close()) {
        error = file.ErrorString();
        return false;
    }
    return true;
}

bool CIfsTextFile::Load(const QString& path, QString& error)
{
    CStdioFileEx file;
    if (!file.Open(path, CStdioFile::modeRead)) {
        error = file.ErrorString();
        return false;
    }
    ReadLines(file, *this);
    file.Close();
    return true;
}

void CIfsTextFile::LoadBytes(const QByteArray& content)
{
    CStdioFileEx file;
    file.OpenBytes(content, CStdioFile::modeRead);
    ReadLines(file, *this);
}

bool CIfsTextFile::ReadLine(QStringView line)
{
    int fields = 0;
    bool probabilityRead = false;
    for (const QStringView field : QStringTokenizer(line, u',')) {
        // The ";" after the sixth number is trailing text of that number.
        bool read = false;
        const double value = NumberParsing::ToDouble(field, &read);
        probabilityRead = read;
        m_dSlots[fields] = value;
        if (value > m_dMax)
            m_dMax = value;
        if (value < m_dMin)
            m_dMin = value;
        if (++fields == kSlots)
            break;
    }
    if (fields < kMinFields)
        return false;
    // A five-field line keeps the sixth slot of an earlier line.
    m_rows.append({m_dSlots[0], m_dSlots[1], m_dSlots[2], m_dSlots[3], m_dSlots[4], m_dSlots[5]});
    const double probability = m_dSlots[kSlots - 1];
    m_probabilities.append(fields == kSlots && probabilityRead &&
                                   CCopyPage::IsProbability(probability)
                               ? probability
                               : CCopyPage::kDefaultProbability);
    return true;
}

void CIfsTextFile::ReadText(QStringView text)
{
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!ReadLine(line))
            return;
    }
}

float CIfsTextFile::FittedZoom() const
{
    const double candidate = m_dMax + m_dMin > 0 ? m_dMax : -m_dMin;
    if (candidate < 1)
        return 1.0f;
    // Beyond the float range the largest float it is: an infinite zoom would draw every point
    // on the origin and leave nothing to drag.
    return std::min(NumberParsing::ToFloat(candidate), FLT_MAX);
}
