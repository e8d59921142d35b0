// The settings reader on any file; whatever it read is written and read again, which must
// give the same text.
#include "FuzzFile.h"
#include "model/CSettingsFile.h"

#include <QStringTokenizer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSettingsRecord record;
    QString error;
    FuzzCheck(CSettingsFile(record).Read(FuzzFile(data, size), error));
    const QString text = CSettingsFile(record).Text();
    CSettingsRecord again;
    CSettingsFile reader(again);
    for (const QStringView line : QStringTokenizer(text, u"\r\n"))
        reader.ReadLine(line);
    FuzzCheck(reader.Text() == text);
    return 0;
}
