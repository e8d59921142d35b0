// The IFS import on any file content (encoding detection, line reading and the line parser),
// the export's line of whatever numbers it produced and the exact line of the copy command, which
// the paste must read back bit for bit. The IFS library reader has a target of its own
// (fuzz_library), on inputs long enough to show a parse that is not linear.
#include "FuzzCheck.h"
#include "model/CIfsTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CIfsTextFile file;
    file.LoadBytes(FuzzBytes(data, size));
    for (const CIfsTextFile::Coefficients& row : std::as_const(file.m_rows)) {
        FuzzCheck(CIfsTextFile::LineOf(row).endsWith(u";\r\n"));
        CIfsTextFile pasted;
        pasted.ReadText(CIfsTextFile::ExactLineOf(row));
        FuzzCheck(pasted.m_rows.size() == 1);
        for (std::size_t k = 0; k < row.size(); ++k)
            FuzzCheck(FuzzSame(pasted.m_rows[0][k], row[k]));
    }
    FuzzCheck(file.FittedZoom() >= 1.0f);
    return 0;
}
