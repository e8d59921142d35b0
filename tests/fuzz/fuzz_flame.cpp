// The flame file reader on any content: a refused content has a reason and no flames; within
// the bounds, every flame that can become pages has finite maps and weights that may be
// probabilities, and its library entry the same maps; written again as a flame, its maps read
// back bit for bit.
#include "FuzzCheck.h"
#include "model/CFlameFile.h"

#include <cmath>

namespace {

void CheckWrittenBack(const CFlameFile::Flame& flame)
{
    CFlameFile::Flame written = flame;
    CFlameFile back;
    QString error;
    FuzzCheck(back.Parse(CFlameFile::Xml(written), error));
    FuzzCheck(back.Flames().size() == 1 && back.Flames()[0].problem.isEmpty());
    const QList<CFlameFile::Xform>& read = back.Flames()[0].xforms;
    FuzzCheck(read.size() == flame.xforms.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        FuzzCheck(FuzzSame(read[i].weight, flame.xforms[i].weight));
        for (std::size_t k = 0; k < 6; ++k)
            FuzzCheck(FuzzSame(read[i].coefficients[k], flame.xforms[i].coefficients[k]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    CFlameFile file;
    QString error;
    if (!file.Parse(input, error)) {
        FuzzCheck(!error.isEmpty() && file.Flames().isEmpty());
        return 0;
    }
    FuzzCheck(!file.Flames().isEmpty() && file.Flames().size() <= CFlameFile::kMaxFlames);
    const CIfsLibrary library = file.Library();
    FuzzCheck(library.Entries().size() == file.Flames().size());
    for (qsizetype i = 0; i < file.Flames().size(); ++i) {
        const CFlameFile::Flame& flame = file.Flames()[i];
        const CIfsLibrary::Entry& entry = library.Entries()[i];
        FuzzCheck(entry.CanImport() == flame.problem.isEmpty());
        FuzzCheck(flame.xforms.size() <= CFlameFile::kMaxXforms);
        if (!flame.problem.isEmpty()) {
            FuzzCheck(flame.xforms.isEmpty());
            continue;
        }
        FuzzCheck(!flame.xforms.isEmpty() && entry.HasProbabilities());
        FuzzCheck(entry.Maps().size() == flame.xforms.size());
        for (const CFlameFile::Xform& xform : flame.xforms) {
            FuzzCheck(CCopyPage::IsProbability(xform.weight));
            for (double k : xform.coefficients)
                FuzzCheck(std::isfinite(k));
        }
        if (i < 8)
            CheckWrittenBack(flame);
    }
    return 0;
}
