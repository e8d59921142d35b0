// The settings reader on any file; whatever it read is written and read again, which must
// give the same text.
#include "FuzzFile.h"
#include "model/CSettingsFile.h"

#include <QStringTokenizer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSettingsFile settings;
    QString error;
    FuzzCheck(settings.Read(FuzzFile(data, size), error));
    const QString text = settings.Text();
    CSettingsFile again;
    for (const QStringView line : QStringTokenizer(text, u"\r\n"))
        again.ReadLine(line);
    FuzzCheck(again.Text() == text);
    return 0;
}
