// The document reader on any file; whatever it parsed is formatted, parsed again and must give
// the same values.
#include "FuzzFile.h"
#include "model/CDocumentFile.h"

#include <cmath>

namespace {

// Equal values; a NaN only keeps its sign through the text, not its payload.
bool Same(double x, double y)
{
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y) && std::signbit(x) == std::signbit(y);
    return x == y && std::signbit(x) == std::signbit(y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QList<CDocumentFile::Coefficients> pages;
    QString error;
    if (!CDocumentFile::Read(FuzzFile(data, size), pages, error)) {
        FuzzCheck(pages.isEmpty() && !error.isEmpty());
        return 0;
    }
    const QByteArray text = CDocumentFile::Format(pages);
    QList<CDocumentFile::Coefficients> again;
    FuzzCheck(CDocumentFile::Parse(text, again, error));
    FuzzCheck(again.size() == pages.size());
    for (qsizetype i = 0; i < pages.size(); ++i)
        for (std::size_t k = 0; k < pages[i].size(); ++k)
            FuzzCheck(Same(pages[i][k], again[i][k]));
    // The written text is the canonical form: formatting it again changes nothing.
    FuzzCheck(CDocumentFile::Format(again) == text);
    return 0;
}
