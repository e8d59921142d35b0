// The IFS library reader on any file content, on inputs of up to a megabyte and on files of a
// short unit repeated to two megabytes, so that a parse slower than linear shows under
// libFuzzer's -timeout. A refused content has a reason and no entries; every name is unique and is
// found by its own lookup; an entry that can become pages has maps, and written as an entry under
// its own name (where a name can stand in a library) it reads back as the same name and rows.
#include "FuzzCheck.h"
#include "model/CIfsLibrary.h"

#include <QSet>

namespace {

// The lookup is linear: only the first entries are looked up, so that an input of many stays
// linear as a whole.
constexpr qsizetype kLookedUp = 64;
// An input of the byte 01 and at most 16 more is the unit of a file of that unit repeated: the
// shape of the files that make a parse slower than linear show ("a{" a million times), which
// mutations seldom grow to. Only such inputs pay for a file of megabytes.
constexpr char kRepeatMark = '\x01';
constexpr std::size_t kLongestUnit = 16;
constexpr std::size_t kRepeatedBytes = 2 * 1024 * 1024;

void CheckWrittenBack(const CIfsLibrary::Entry& entry)
{
    const QList<CIfsLibrary::Coefficients> rows = entry.Rows();
    QString written, error;
    const bool named =
        CIfsLibrary::EntryText(entry.Name(), {entry.Comment()}, rows, written, error);
    FuzzCheck(named == error.isEmpty());
    if (!named)
        FuzzCheck(CIfsLibrary::EntryText(QStringLiteral("e"), {}, rows, written));
    CIfsLibrary back;
    FuzzCheck(back.Parse(written));
    FuzzCheck(back.Entries().size() == 1 && back.Entries()[0].CanImport());
    FuzzCheck(!named || back.Entries()[0].Name() == entry.Name());
    const QList<CIfsLibrary::Coefficients> read = back.Entries()[0].Rows();
    FuzzCheck(read.size() == rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (std::size_t k = 0; k < rows[i].size(); ++k)
            FuzzCheck(FuzzSame(rows[i][k], read[i][k]));
}

void Check(const QByteArray& content)
{
    CIfsLibrary library;
    QString error;
    if (!library.LoadBytes(content, &error)) {
        FuzzCheck(!error.isEmpty() && library.IsEmpty());
        return;
    }
    const QList<CIfsLibrary::Entry>& entries = library.Entries();
    FuzzCheck(entries.size() <= CIfsLibrary::kMaxEntries);
    QSet<QString> names;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const CIfsLibrary::Entry& entry = entries[i];
        FuzzCheck(!names.contains(entry.Name()));
        names.insert(entry.Name());
        FuzzCheck(!entry.Name().contains(u'{') && !entry.Name().contains(QChar(0)));
        FuzzCheck(entry.CanImport() == entry.Problem().isEmpty());
        if (i < kLookedUp)
            FuzzCheck(library.IndexOf(entry.Name()) == i);
        if (!entry.CanImport())
            continue;
        FuzzCheck(!entry.Is3D() && !entry.Maps().isEmpty());
        CheckWrittenBack(entry);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    Check(input);
    if (size >= 2 && size <= kLongestUnit + 1 && input[0] == kRepeatMark)
        Check(input.sliced(1).repeated(qsizetype(kRepeatedBytes / (size - 1))));
    return 0;
}
