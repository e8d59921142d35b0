// The analysis of IFS 信息 on any file content: the rows of the IFS import, or else the first
// entry of an IFS library, into the figures of the maps, the attractor's box and a box count
// (on fewer points than the window draws, so that an input takes milliseconds). A blow-up in time
// or memory is a finding through libFuzzer's -timeout and -rss_limit_mb.
#include "FuzzCheck.h"
#include "model/CAttractorBox.h"
#include "model/CIfsInfo.h"
#include "model/CIfsLibrary.h"
#include "model/CIfsTextFile.h"
#include "render/CBoxDimension.h"
#include "render/CExportProgress.h"

#include <vector>

namespace {

std::vector<CCopyPage::Coefficients> RowsOf(const QByteArray& bytes)
{
    CIfsTextFile file;
    file.LoadBytes(bytes);
    if (!file.m_rows.isEmpty())
        return {file.m_rows.cbegin(), file.m_rows.cend()};
    CIfsLibrary library;
    library.LoadBytes(bytes);
    for (const CIfsLibrary::Entry& entry : library.Entries())
        if (entry.CanImport()) {
            const QList<CIfsLibrary::Coefficients> rows = entry.Rows();
            return {rows.cbegin(), rows.cend()};
        }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CIfsInfo info(RowsOf(FuzzBytes(data, size)));
    const std::vector<CCopyPage::Coefficients> maps = info.FiniteDrawnMaps();
    FuzzCheck(maps.size() + info.NonFinitePages().size() == std::size_t(info.DrawnCount()));
    if (const auto dimension = info.SimilarityDimension())
        FuzzCheck(*dimension >= 0);
    const CAttractorBox box(maps);
    if (!box.IsBounded())
        return 0;
    const CAttractorBox::Bounds inner = box.Inner(), outer = box.Outer();
    FuzzCheck(inner.xMin <= inner.xMax && inner.yMin <= inner.yMax);
    FuzzCheck(box.Error() >= 0 && outer.xMin <= inner.xMin && outer.yMax >= inner.yMax);
    CExportProgress progress;
    CBoxDimension::Result result;
    FuzzCheck(CBoxDimension::Measure(maps, outer, 1, progress, result, 1 << 14));
    // Each box of twice the side holds at most four: every slope, and so the fitted one, lies
    // between 0 and 2.
    if (result.fit.IsValid())
        FuzzCheck(result.fit.dimension >= -1e-9 && result.fit.dimension <= 2 + 1e-9);
    return 0;
}
