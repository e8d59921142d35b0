#include "CSettingsFile.h"

#include "base/CStdioFileEx.h"
#include "base/NumberFormat.h"
#include "base/NumberParsing.h"

#include <QFile>
#include <QStringTokenizer>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

// Three decimal components red, green, blue; each keeps its low eight bits, a missing one is 0.
COLORREF ColorOf(QStringView value)
{
    int parts[3] = {};
    int count = 0;
    for (const QStringView part : QStringTokenizer(value, u',')) {
        parts[count] = NumberParsing::ToInt(part);
        if (++count == 3)
            break;
    }
    return RGB(parts[0], parts[1], parts[2]);
}

// Every line, in file order.
void ReadLines(CStdioFileEx& file, CSettingsFile& settings)
{
    QString line;
    while (file.ReadString(line))
        settings.ReadLine(line);
}

QString ColorText(COLORREF color)
{
    return u"%1,%2,%3"_s.arg(GetRValue(color)).arg(GetGValue(color)).arg(GetBValue(color));
}

// A key of the file and the value it holds: a colour or an int of the record, or one of the
// process-wide floats.
using Field = std::variant<COLORREF CSettingsRecord::*, int CSettingsRecord::*, float*>;
struct CEntry
{
    QStringView key;
    Field field;
};

// Every key, in the order the file is written.
const CEntry kEntries[] = {
    {u"DiSe", &CSettingsRecord::m_clrBackground},
    {u"ZhiSe", &CSettingsRecord::m_clrPaper},
    {u"HuaBi", &CSettingsRecord::m_clrPen},
    {u"Kuan", &CSettingsRecord::m_nExportWidth},
    {u"Gao", &CSettingsRecord::m_nExportHeight},
    {u"Shang", &CSettingsRecord::m_nMarginTop},
    {u"Xia", &CSettingsRecord::m_nMarginBottom},
    {u"Zuo", &CSettingsRecord::m_nMarginLeft},
    {u"You", &CSettingsRecord::m_nMarginRight},
    {u"FangSuo", &g_fCanvasZoom},
    {u"MiDu", &g_fPointDensity},
    {u"TuPianFangSuo", &g_fImageZoom},
};

} // namespace

QString CSettingsFile::Path()
{
    return u"./conf.ini"_s;
}

bool CSettingsFile::Read(const QString& path, QString& error)
{
    CStdioFileEx file;
    if (!file.Open(path, CStdioFile::modeRead)) {
        // Only a missing file means the defaults; one that is there (without read permission,
        // a folder, a device) is the user's settings, which are not to be silently replaced.
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT)
            error = file.ErrorString();
        return false;
    }
    ReadLines(file, *this);
    file.Close();
    return true;
}

void CSettingsFile::ReadBytes(const QByteArray& content)
{
    CStdioFileEx file;
    file.OpenBytes(content, CStdioFile::modeRead);
    ReadLines(file, *this);
}

void CSettingsFile::ReadLine(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    const QStringView key = colon < 0 ? line : line.left(colon);
    QStringView value;
    if (colon >= 0) {
        value = line.mid(colon + 1);
        value = value.left(value.indexOf(u':')); // left(-1) is the whole value
    }
    for (const CEntry& entry : kEntries) {
        if (key != entry.key)
            continue;
        if (const auto* colour = std::get_if<COLORREF CSettingsRecord::*>(&entry.field))
            m_record.*(*colour) = ColorOf(value);
        else if (const auto* integer = std::get_if<int CSettingsRecord::*>(&entry.field))
            m_record.*(*integer) = NumberParsing::ToInt(value);
        else {
            float* const global = std::get<float*>(entry.field);
            const float read = NumberParsing::ToFloat(NumberParsing::ToDouble(value));
            // The canvas mapping divides by the canvas zoom: 0 leaves no canvas, below 0 it
            // would stand on its head.
            const bool usable = std::isfinite(read) && (global != &g_fCanvasZoom || read > 0);
            *global = usable ? read : kDefaultSharedSetting;
        }
        return;
    }
}

QString CSettingsFile::Text(Floats floats) const
{
    QString text;
    for (const CEntry& entry : kEntries) {
        QString value;
        if (const auto* colour = std::get_if<COLORREF CSettingsRecord::*>(&entry.field))
            value = ColorText(m_record.*(*colour));
        else if (const auto* integer = std::get_if<int CSettingsRecord::*>(&entry.field))
            value = QString::number(m_record.*(*integer));
        else if (const float real = *std::get<float*>(entry.field); floats == Floats::Exact)
            value = NumberFormat::Shortest(double(real));
        else
            value = NumberFormat::General(real);
        text += entry.key.toString() + u':' + value + u"\r\n"_s;
    }
    return text;
}
bool CSettingsFile::Write(const QString& path, QString& error) const
{
    CStdioFileEx file;
    if (file.Open(path, CStdioFile::modeCreate | CStdioFile::modeReadWrite)) {
        file.WriteString(Text());
        if (file.Close())
            return true;
    }
    error = file.ErrorString();
    return false;
}
