// The IFS import's line parser on any text (UTF-16 units taken straight from the bytes), and
// the export's formatting of whatever numbers it produced.
#include "FuzzFile.h"
#include "model/CIfsTextFile.h"

#include <QStringTokenizer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    CIfsTextFile file;
    for (const QStringView line : QStringTokenizer(text, u'\n')) {
        if (!file.ReadLine(line))
            break;
    }
    for (const CIfsTextFile::Coefficients& row : std::as_const(file.m_rows))
        FuzzCheck(CIfsTextFile::LineOf(row).endsWith(u";\r\n"));
    FuzzCheck(file.FittedZoom() >= 1.0f);
    return 0;
}
