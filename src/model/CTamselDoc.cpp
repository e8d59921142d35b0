#include "CTamselDoc.h"

#include "CCanvasZoomCommand.h"
#include "CCopyPage.h"
#include "CDocumentEditors.h"
#include "CDocumentFile.h"
#include "CDocumentHost.h"
#include "CFlameFile.h"
#include "CIfsLibrary.h"
#include "CIfsPicture.h"
#include "CIfsTextFile.h"
#include "CMapWeights.h"
#include "CPageEditor.h"
#include "CPageListCommand.h"
#include "CSettingsFile.h"
#include "CUsesProbabilitiesCommand.h"
#include "CanvasFit.h"
#include "FileChoice.h"
#include "base/CommandIds.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A library entry's maps as the lines of their six numbers, which give the same pages and
// numbers, with their probabilities.
CIfsTextFile FileOfEntry(const CIfsLibrary::Entry& entry)
{
    CIfsTextFile file;
    for (const CIfsTextFile::Coefficients& row : entry.Rows())
        file.ReadLine(CIfsTextFile::ExactLineOf(row));
    file.m_probabilities = entry.Probabilities();
    return file;
}

} // namespace

CTamselDoc::CTamselDoc(SettingsSource settings)
    : CTamselDoc(CDocumentHost::Console(), nullptr, settings)
{
}

CTamselDoc::CTamselDoc(CDocumentHost& host, CDocumentEditors* editors, SettingsSource settings)
    : m_host(host), m_pEditors(editors), m_strTitle(tr("无标题"))
{
    if (m_pEditors)
        m_pPageEditor = m_pEditors->CreatePageEditor(*this);
    g_fPointDensity = kDefaultSharedSetting;
    MapCommands(this, {
                          {IDC_ADD_PAGE, &CTamselDoc::OnAddPage},
                          {IDC_DELETE_PAGE, &CTamselDoc::OnDeletePage},
                          {IDC_EDIT_PAGE, &CTamselDoc::OnEditPage},
                          {IDC_SAVE_IFS, &CTamselDoc::OnSaveIfs},
                          {IDC_IMPORT_IFS, &CTamselDoc::OnImportIfs},
                          {ID_IMAGE_SETTINGS, &CTamselDoc::OnImageSettings},
                          {ID_FILE_SAVE, &CTamselDoc::OnFileSave},
                          {ID_FILE_SAVE_AS, &CTamselDoc::OnFileSaveAs},
                          {ID_FILE_CLOSE, &CTamselDoc::OnFileClose},
                          {ID_EDIT_UNDO, &CTamselDoc::OnEditUndo},
                          {ID_EDIT_REDO, &CTamselDoc::OnEditRedo},
                          {ID_EDIT_CUT, &CTamselDoc::OnEditCut},
                          {ID_EDIT_COPY, &CTamselDoc::OnEditCopy},
                          {ID_EDIT_PASTE, &CTamselDoc::OnEditPaste},
                      });
    MapCommandRules(this, {
                              {ID_EDIT_UNDO, &CTamselDoc::CanUndo},
                              {ID_EDIT_REDO, &CTamselDoc::CanRedo},
                              {ID_EDIT_CUT, &CTamselDoc::HasCurrentPage},
                              {ID_EDIT_COPY, &CTamselDoc::HasCurrentPage},
                              {ID_EDIT_PASTE, &CTamselDoc::CanPaste},
                          });
    connect(&m_undoStack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
    QString error;
    if (settings == SettingsSource::File && !ReadSettings(error))
        m_host.MessageBox(tr("%1本文档使用默认设置。").arg(error));
}

CTamselDoc::~CTamselDoc()
{
    DeleteAllPages();
    m_pPageEditor.reset();
}

void CTamselDoc::DeleteAllPages()
{
    CCopyPage* page = m_pPageHead;
    m_pPageHead = nullptr;
    m_pCurPage = nullptr;
    while (page) {
        CCopyPage* next = page->m_pNext;
        if (g_pHighlightPage == page)
            g_pHighlightPage = nullptr;
        delete page;
        page = next;
    }
}

void CTamselDoc::AddPage(CCopyPage* page)
{
    LinkNewPages({page}, false);
    UpdateAllViews();
}

void CTamselDoc::AddCurrentPage(CCopyPage* page)
{
    LinkNewPages({page}, true);
    UpdateAllViews();
}

void CTamselDoc::LinkNewPages(const QList<CCopyPage*>& pages, bool makeCurrent)
{
    const Selection before = GetSelection();
    for (CCopyPage* page : pages)
        LinkAtHead(page);
    if (makeCurrent)
        m_pCurPage = m_pPageHead;
    RecordChange(0, pages.size(), {}, before);
}

void CTamselDoc::LinkAtHead(CCopyPage* page)
{
    if (m_pPageHead) {
        m_pPageHead->m_pPrev = page;
        page->m_pNext = m_pPageHead;
    }
    m_pPageHead = page;
}

CCopyPage* CTamselDoc::NewPage(const CCopyPage::Coefficients& coefficients)
{
    auto* page = new CCopyPage;
    page->SetCoefficients(coefficients);
    return page;
}

void CTamselDoc::SelectPage(CCopyPage* page)
{
    if (!page)
        return;
    m_pCurPage = page;
    if (m_pPageEditor)
        m_pPageEditor->LoadFromPage(*page);
}

void CTamselDoc::UpdateAllViews()
{
    emit viewsUpdateRequested();
}

void CTamselDoc::SetModifiedFlag(bool modified)
{
    if (modified) {
        m_undoStack.resetClean();
        return;
    }
    // A drag going on past this point is a change of its own.
    CloseChange();
    m_undoStack.setClean();
}

CTamselDoc::Selection CTamselDoc::GetSelection() const
{
    const CCopyPage* highlight = OwnPage(g_pHighlightPage);
    return {m_pCurPage ? m_pCurPage->m_nId : 0, highlight ? highlight->m_nId : 0};
}

void CTamselDoc::RecordChange(qsizetype position, qsizetype live, QList<PageRecord> taken,
                              const Selection& before)
{
    // A drag still open is a step of its own.
    CloseChange();
    m_undoStack.push(
        new CPageListCommand(*this, position, live, std::move(taken), before, GetSelection()));
}

void CTamselDoc::RecordEdit(const CCopyPage& page, const CCopyPage::Coefficients& before,
                            const Selection& selection)
{
    RecordEdit(page, before, page.GetProbability(), selection);
}

void CTamselDoc::RecordEdit(const CCopyPage& page, const CCopyPage::Coefficients& before,
                            double probabilityBefore, const Selection& selection)
{
    RecordChange(PositionOf(page), 1, {{page.m_nId, before, probabilityBefore}}, selection);
}

void CTamselDoc::SetUsesProbabilities(bool on)
{
    if (on == m_bUsesProbabilities)
        return;
    // A drag still open is a step of its own.
    CloseChange();
    ApplyUsesProbabilities(on);
    m_undoStack.push(new CUsesProbabilitiesCommand(*this, on));
    UpdateAllViews();
}

void CTamselDoc::ApplyUsesProbabilities(bool on)
{
    if (on == m_bUsesProbabilities)
        return;
    m_bUsesProbabilities = on;
    emit usesProbabilitiesChanged(on);
}

void CTamselDoc::OnProbabilitiesByArea()
{
    QList<PageRecord> before;
    std::vector<CCopyPage::Coefficients> maps;
    for (const CCopyPage* page = m_pPageHead; page; page = page->m_pNext) {
        before.append({page->m_nId, page->GetCoefficients(), page->GetProbability()});
        maps.push_back(page->GetCoefficients());
    }
    const std::vector<double> shares = CMapWeights::Shares(
        CMapWeights::Areas(maps.data(), int(maps.size())), CMapWeights::kAreaFloor);
    bool changed = false;
    std::size_t i = 0;
    for (CCopyPage* page = m_pPageHead; page; page = page->m_pNext, ++i) {
        changed = changed || page->GetProbability() != shares[i];
        page->SetProbability(shares[i]);
    }
    if (!changed)
        return;
    const qsizetype count = before.size();
    RecordChange(0, count, std::move(before), GetSelection());
    if (m_pPageEditor)
        m_pPageEditor->ShowPages(m_pPageHead, m_pCurPage);
    UpdateAllViews();
}

void CTamselDoc::OpenChange()
{
    if (!m_dragSelection)
        m_dragSelection = GetSelection();
}

void CTamselDoc::NoteChange(const CCopyPage& page, const CCopyPage::Coefficients& before)
{
    emit pageDragged();
    if (!m_dragSelection || m_bDragRecorded)
        return;
    // On the history at once, so the document is modified while the drag goes on. The step
    // takes the page as it is whenever it is undone, so the rest of the drag belongs to it.
    const Selection selection = *m_dragSelection;
    RecordEdit(page, before, selection);
    m_dragSelection = selection;
    m_bDragRecorded = true;
}

void CTamselDoc::CloseChange()
{
    m_dragSelection.reset();
    m_bDragRecorded = false;
}

const CCopyPage* CTamselDoc::OwnPage(const CCopyPage* page) const
{
    // Compared only: the highlight may be another document's page.
    const CCopyPage* own = page ? m_pPageHead : nullptr;
    while (own && own != page)
        own = own->m_pNext;
    return own;
}

qsizetype CTamselDoc::PositionOf(const CCopyPage& page) const
{
    qsizetype position = 0;
    for (const CCopyPage* p = m_pPageHead; p && p != &page; p = p->m_pNext)
        ++position;
    return position;
}

CCopyPage* CTamselDoc::FindPage(int nId) const
{
    CCopyPage* page = m_pPageHead;
    while (page && page->m_nId != nId)
        page = page->m_pNext;
    return page;
}

QList<CTamselDoc::PageRecord> CTamselDoc::SplicePages(qsizetype position, qsizetype remove,
                                                      const QList<PageRecord>& insert)
{
    // The link before the run: the head pointer, or the m_pNext of the page before it.
    CCopyPage* before = nullptr;
    CCopyPage** link = &m_pPageHead;
    for (qsizetype i = 0; i < position && *link; ++i) {
        before = *link;
        link = &before->m_pNext;
    }
    QList<PageRecord> taken;
    std::unordered_map<int, CCopyPage*> out;
    CCopyPage* after = *link;
    for (qsizetype i = 0; i < remove && after; ++i) {
        taken.append({after->m_nId, after->GetCoefficients(), after->GetProbability()});
        out.emplace(after->m_nId, after);
        after = after->m_pNext;
    }
    CCopyPage* previous = before;
    for (const PageRecord& record : insert) {
        CCopyPage* page = nullptr;
        if (const auto it = out.find(record.nId); it != out.end()) {
            page = it->second;
            page->SetCoefficients(record.coefficients);
            out.erase(it);
        } else {
            page = new CCopyPage(record.nId, record.coefficients);
        }
        page->SetProbability(record.probability);
        page->m_pPrev = previous;
        *link = page;
        link = &page->m_pNext;
        previous = page;
    }
    *link = after;
    if (after)
        after->m_pPrev = previous;
    for (const auto& [id, page] : out) {
        if (m_pCurPage == page)
            m_pCurPage = nullptr;
        if (g_pHighlightPage == page)
            g_pHighlightPage = nullptr;
        delete page;
    }
    return taken;
}

void CTamselDoc::RestoreSelection(const Selection& selection)
{
    m_pCurPage = selection.nCurrentId ? FindPage(selection.nCurrentId) : nullptr;
    // A highlight on another document's page is not this document's to change.
    if (CCopyPage* highlight = selection.nHighlightId ? FindPage(selection.nHighlightId) : nullptr)
        g_pHighlightPage = highlight;
    else if (OwnPage(g_pHighlightPage))
        g_pHighlightPage = nullptr;
    if (m_pPageEditor)
        m_pPageEditor->ShowPages(m_pPageHead, m_pCurPage);
    UpdateAllViews();
}

void CTamselDoc::OnAddPage()
{
    AddPage(new CCopyPage);
    UpdateAllViews();
}

void CTamselDoc::OnDeletePage()
{
    if (!m_pCurPage) {
        m_host.MessageBox(tr("删除失败，原因是未选中任何页，无法删除。"));
        return;
    }
    const Selection before = GetSelection();
    const qsizetype position = PositionOf(*m_pCurPage);
    const PageRecord removed{m_pCurPage->m_nId, m_pCurPage->GetCoefficients(),
                             m_pCurPage->GetProbability()};
    UnlinkCurrentPage();
    RecordChange(position, 0, {removed}, before);
    UpdateAllViews();
}

void CTamselDoc::UnlinkCurrentPage()
{
    CCopyPage* page = m_pCurPage;
    CCopyPage* next = page->m_pNext;
    CCopyPage* prev = page->m_pPrev;
    if (page == m_pPageHead)
        m_pPageHead = next;
    if (next)
        next->m_pPrev = prev;
    if (prev)
        prev->m_pNext = next;
    // The neighbour towards the head (the next newer page) is preferred.
    m_pCurPage = prev ? prev : next;
    // The highlight is only compared, never followed, but a later page may reuse this memory.
    if (g_pHighlightPage == page)
        g_pHighlightPage = nullptr;
    delete page;
}

CCopyPage* CTamselDoc::AddPageWith(const CCopyPage::Coefficients& coefficients)
{
    CCopyPage* page = NewPage(coefficients);
    AddPage(page);
    return page;
}

void CTamselDoc::AddPages(const QList<CCopyPage::Coefficients>& rows,
                          const QList<double>& probabilities)
{
    if (rows.isEmpty())
        return;
    // One repaint at the end instead of one per page, which grew with the square of the lines.
    QList<CCopyPage*> pages;
    pages.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        pages.append(NewPage(rows[i]));
        pages.back()->SetProbability(probabilities[i]);
    }
    LinkNewPages(pages, false);
}

void CTamselDoc::SetPathName(const QString& path)
{
    m_strPathName = QFileInfo(path).absoluteFilePath();
    m_strTitle = QFileInfo(path).fileName();
    emit pathNameChanged(m_strPathName);
}

void CTamselDoc::ResetPages()
{
    CloseChange();
    m_undoStack.clear();
    DeleteAllPages();
}

void CTamselDoc::OnNewDocument()
{
    ResetPages();
    ApplyUsesProbabilities(false);
    m_strPathName.clear();
    m_strTitle = tr("无标题");
    UpdateAllViews();
}

bool CTamselDoc::OnOpenDocument(const QString& path)
{
    CDocumentFile::Content content;
    QString error;
    if (!CDocumentFile::Read(path, content, error)) {
        m_host.MessageBox(tr("无法打开文档“%1”：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    ResetPages();
    // Pages go in at the head: the last line first, so that the first line ends up the head.
    // The views show them once, when all are in.
    for (qsizetype i = content.pages.size() - 1; i >= 0; --i) {
        CCopyPage* page = NewPage(content.pages[i]);
        page->SetProbability(content.probabilities[i]);
        LinkAtHead(page);
    }
    ApplyUsesProbabilities(content.usesProbabilities);
    SetPathName(path);
    UpdateAllViews();
    return true;
}

bool CTamselDoc::OnSaveDocument(const QString& path)
{
    QString error;
    if (!CDocumentFile::Write(path, m_pPageHead, m_bUsesProbabilities, error)) {
        m_host.MessageBox(tr("无法保存文档“%1”：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CTamselDoc::SaveModified(QObject* owner)
{
    if (!IsModified())
        return true;
    switch (m_host.MessageBox(tr("是否保存对 %1 的更改?").arg(m_strTitle),
                              CDocumentHost::Buttons::YesNoCancel, owner)) {
    case CDocumentHost::Answer::Yes:
        return DoSave(m_strPathName, owner);
    case CDocumentHost::Answer::No:
        return true;
    default:
        return false;
    }
}

bool CTamselDoc::DoSave(const QString& path, QObject* owner)
{
    QString target = path;
    if (target.isEmpty()) {
        CDocumentHost::SaveFileOptions options;
        options.defaultName = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        // The dialog adds the extension before it asks about an existing file of that name.
        options.defaultSuffix = u"ifst"_s;
        target = m_host.GetSaveFileName(owner, CDocumentFile::DialogFilter(), options);
        if (target.isEmpty())
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    SetPathName(target);
    return true;
}

// The document's commands come from its frame, the active window.

void CTamselDoc::OnFileSave()
{
    DoSave(m_strPathName, m_host.ActiveWindow());
}

void CTamselDoc::OnFileSaveAs()
{
    DoSave(QString(), m_host.ActiveWindow());
}

void CTamselDoc::OnFileClose()
{
    if (SaveModified(m_host.ActiveWindow()))
        emit documentClosing();
}

void CTamselDoc::OnEditPage()
{
    if (m_pPageEditor)
        m_pPageEditor->OpenEditor();
}

bool CTamselDoc::ReadSettings(QString& error)
{
    // A missing file is no failure: the defaults are the settings then.
    return CSettingsFile(m_settings).Read(CSettingsFile::Path(), error) || error.isEmpty();
}

bool CTamselDoc::WriteSettings()
{
    QString error;
    if (CSettingsFile(m_settings).Write(CSettingsFile::Path(), error))
        return true;
    m_host.MessageBox(error);
    return false;
}

void CTamselDoc::OnImageSettings()
{
    if (m_pEditors && m_pEditors->EditImageSettings(m_settings)) {
        // A file that cannot be written is reported; the values hold for this run all the same.
        WriteSettings();
    }
    // The canvas zoom may have changed: the grid and its labels are drawn anew.
    m_bBackgroundDirty = 1;
    UpdateAllViews();
}

void CTamselDoc::OnSaveIfs()
{
    if (!m_pPageHead)
        return;
    const QString path =
        FileChoice::Choose(m_host, nullptr, CIfsTextFile::Filter(), CIfsTextFile::Extension());
    if (path.isEmpty())
        return;
    QList<CIfsTextFile::Coefficients> rows;
    for (const CCopyPage* page = m_pPageHead; page; page = page->m_pNext)
        rows.append(page->GetCoefficients());
    QString error;
    if (!CIfsTextFile::Save(path, rows, error))
        m_host.MessageBox(error);
}

void CTamselDoc::OnImportIfs()
{
    // Pages are imported only into an empty document.
    if (m_pPageHead)
        return;
    // IFS libraries and the program's PNG pictures import too, and keep their names.
    // A flame file's name is taken as it is, too.
    const QString filter = CIfsTextFile::Filter().chopped(1) + CIfsLibrary::Filter().chopped(1) +
                           tr("带 IFS 的 PNG 图片(*.png)|*.png||");
    const QString classic = CIfsLibrary::ClassicFolder();
    const QString path =
        FileChoice::Choose(m_host, nullptr, filter, CIfsTextFile::Extension(),
                           {CIfsLibrary::Extension(), u".png"_s, u".flame"_s, u".flam3"_s},
                           classic.isEmpty() ? QStringList() : QStringList{classic});
    if (path.isEmpty())
        return;
    QString error;
    if (!ImportIfs(path, error) && !error.isEmpty())
        m_host.MessageBox(error);
}

bool CTamselDoc::ImportIfs(const QString& path, QString& error, const QString& entry)
{
    CIfsTextFile file;
    std::optional<CIfsPicture> picture;
    // The rule the pages are drawn by, where the file says it; an IFS text file does not.
    std::optional<bool> usesProbabilities;
    // A library entry's zoom, fitted to its attractor where that is known.
    std::optional<float> entryZoom;
    if (CIfsPicture::IsPngFile(path)) {
        if (!picture.emplace().Load(path, error))
            return false;
        file.ReadText(picture->IfsText());
        usesProbabilities = picture->UsesProbabilities();
    } else if (CFlameFile::IsFlameFile(path)) {
        if (!ReadFlame(path, entry, file, usesProbabilities, error))
            return false;
        entryZoom = CanvasFit::ZoomOf(file.m_rows);
    } else {
        if (!file.Load(path, error))
            return false;
        CIfsLibrary library;
        // A file of no maps may be a library; one that is not a text at all is neither.
        if (file.m_rows.isEmpty() && !library.Load(path, error))
            return false;
        if (file.m_rows.isEmpty() && !library.IsEmpty()) {
            const qsizetype index = ChooseEntry(library, path, entry, error);
            if (index < 0)
                return false;
            // A probability column makes the entry's maps drawn as published.
            const CIfsLibrary::Entry& chosen = library.Entries()[index];
            file = FileOfEntry(chosen);
            if (chosen.HasProbabilities())
                usesProbabilities = true;
            entryZoom = CanvasFit::ZoomOf(file.m_rows);
        }
    }
    const float before = g_fCanvasZoom;
    SetCanvasZoom(entryZoom.value_or(file.FittedZoom()));
    // A picture brings the settings it was drawn with, as 图片设置's 确定 would, so that the
    // document draws it again; they hold for this run and conf.ini stays as it is.
    if (picture) {
        picture->ApplySettings(m_settings);
        SetCanvasZoom(g_fCanvasZoom);
    }
    if (!file.m_rows.isEmpty()) {
        // The pages, the zoom fitted to their numbers and the rule they are drawn by are one
        // step: undo gives back all three.
        m_undoStack.beginMacro(QString());
        AddPages(file.m_rows, file.m_probabilities);
        m_undoStack.push(new CCanvasZoomCommand(*this, before, g_fCanvasZoom));
        if (usesProbabilities && *usesProbabilities != m_bUsesProbabilities) {
            ApplyUsesProbabilities(*usesProbabilities);
            m_undoStack.push(new CUsesProbabilitiesCommand(*this, *usesProbabilities));
        }
        m_undoStack.endMacro();
    }
    UpdateAllViews();
    return true;
}

bool CTamselDoc::ReadFlame(const QString& path, const QString& entry, CIfsTextFile& file,
                           std::optional<bool>& usesProbabilities, QString& error)
{
    CFlameFile flames;
    if (!flames.Load(path, error))
        return false;
    const CIfsLibrary library = flames.Library();
    // One flame is taken as it is; of several, one is chosen as a library's entry is.
    qsizetype index = 0;
    if (library.Entries().size() > 1 || !entry.isEmpty()) {
        index = ChooseEntry(library, path, entry, error);
        if (index < 0)
            return false;
    } else if (!library.Entries().first().CanImport()) {
        error = tr("无法导入火焰文件“%1”：%2")
                    .arg(QDir::toNativeSeparators(path), library.Entries().first().Problem());
        return false;
    }
    // The xforms' weights are the pages' probabilities, drawn by when they differ.
    file = FileOfEntry(library.Entries()[index]);
    if (CFlameFile::HasUnequalWeights(flames.Flames()[index]))
        usesProbabilities = true;
    return true;
}

qsizetype CTamselDoc::ChooseEntry(const CIfsLibrary& library, const QString& path,
                                  const QString& entry, QString& error)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString names = library.Names().join(tr("、"));
    qsizetype index = -1;
    if (!entry.isEmpty()) {
        index = library.IndexOf(entry);
        if (index < 0) {
            error = tr("IFS 库“%1”中没有条目“%2”。它的条目有：%3").arg(file, entry, names);
            return -1;
        }
    } else if (m_pEditors) {
        index = m_pEditors->ChooseLibraryEntry(library, path);
        if (index < 0) {
            error.clear();
            return -1;
        }
    } else {
        error = tr("“%1”是 IFS 库，请用 --entry 选择其中一个条目。它的条目有：%2").arg(file, names);
        return -1;
    }
    const CIfsLibrary::Entry& chosen = library.Entries()[index];
    if (!chosen.CanImport()) {
        error = tr("无法导入 IFS 库“%1”的条目“%2”：%3").arg(file, chosen.Name(), chosen.Problem());
        return -1;
    }
    return index;
}

void CTamselDoc::SetCanvasZoom(float zoom)
{
    g_fCanvasZoom = zoom;
    m_bBackgroundDirty = 1;
}

void CTamselDoc::OnEditUndo()
{
    // A drag still going on is undone as far as it went.
    CloseChange();
    m_undoStack.undo();
}

void CTamselDoc::OnEditRedo()
{
    CloseChange();
    m_undoStack.redo();
}

void CTamselDoc::OnEditCopy()
{
    if (!m_pCurPage)
        return;
    // The probability goes along where it tells something: another document pasting the line
    // may choose by it.
    const double probability = m_pCurPage->GetProbability();
    const bool carried = m_bUsesProbabilities || probability != CCopyPage::kDefaultProbability;
    m_host.SetClipboardText(CIfsTextFile::ExactLineOf(
        m_pCurPage->GetCoefficients(), carried ? std::optional(probability) : std::nullopt));
}

void CTamselDoc::OnEditCut()
{
    if (!m_pCurPage)
        return;
    OnEditCopy();
    OnDeletePage();
}

bool CTamselDoc::CanPaste() const
{
    return m_host.ClipboardHasText();
}

void CTamselDoc::OnEditPaste()
{
    CIfsTextFile text;
    text.ReadText(m_host.ClipboardText());
    if (text.m_rows.isEmpty())
        return;
    AddPages(text.m_rows, text.m_probabilities);
    UpdateAllViews();
}
