// The paste of any text from the clipboard into a document (the input as UTF-8, and its bytes as
// UTF-16 units, which may hold lone surrogates and NULs as a clipboard may): the pages added are
// the rows the IFS text reader takes from that text, one undo step takes them all away and redo
// brings them back, and the copy of a pasted page pastes back as the same numbers, bit for bit.
#include "FuzzCheck.h"
#include "model/CDocumentHost.h"
#include "model/CIfsTextFile.h"
#include "model/CTamselDoc.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace {

class CClipboardHost : public CDocumentHost
{
public:
    Answer MessageBox(const QString&, Buttons, QObject*) override { return Answer::Ok; }
    QString GetSaveFileName(QObject*, const QString&, const SaveFileOptions&) override
    {
        return QString();
    }
    QObject* ActiveWindow() const override { return nullptr; }
    QString ClipboardText() const override { return m_strText; }
    void SetClipboardText(const QString& text) override { m_strText = text; }
    bool ClipboardHasText() const override { return !m_strText.isEmpty(); }

private:
    QString m_strText;
};

// The pages from the head on: the newest first.
QList<CCopyPage::Coefficients> PagesOf(const CTamselDoc& doc)
{
    QList<CCopyPage::Coefficients> pages;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        pages.append(page->GetCoefficients());
    return pages;
}

bool SameRows(const QList<CCopyPage::Coefficients>& a, const QList<CCopyPage::Coefficients>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < a[i].size(); ++k)
            if (!FuzzSame(a[i][k], b[i][k]))
                return false;
    return true;
}

void Paste(const QString& text)
{
    CIfsTextFile expected;
    expected.ReadText(text);
    CClipboardHost host;
    CTamselDoc doc(host, nullptr, CTamselDoc::SettingsSource::Defaults);
    host.SetClipboardText(text);
    doc.OnEditPaste();
    QList<CCopyPage::Coefficients> pages = PagesOf(doc);
    // The head is the last row pasted.
    std::reverse(pages.begin(), pages.end());
    FuzzCheck(SameRows(pages, expected.m_rows));
    if (pages.isEmpty())
        return;
    const QList<CCopyPage::Coefficients> pasted = PagesOf(doc);
    doc.OnEditUndo();
    FuzzCheck(!doc.GetPageHead());
    doc.OnEditRedo();
    FuzzCheck(SameRows(PagesOf(doc), pasted));

    // The copy of the current page, pasted, adds the same numbers once more.
    if (!doc.GetCurPage())
        return;
    const CCopyPage::Coefficients current = doc.GetCurPage()->GetCoefficients();
    doc.OnEditCopy();
    doc.OnEditPaste();
    FuzzCheck(SameRows({doc.GetPageHead()->GetCoefficients()}, {current}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    Paste(QString::fromUtf8(bytes));
    QString units(bytes.size() / 2, Qt::Uninitialized);
    std::memcpy(units.data(), bytes.constData(), std::size_t(units.size()) * sizeof(QChar));
    Paste(units);
    return 0;
}
