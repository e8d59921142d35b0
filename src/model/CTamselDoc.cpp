#include "CTamselDoc.h"

#include "CCopyPage.h"
#include "CDocumentEditors.h"
#include "CDocumentFile.h"
#include "CIfsTextFile.h"
#include "CPageEditor.h"
#include "CSettingsFile.h"
#include "platform/CUiServices.h"
#include "platform/CommandIds.h"
#include "platform/FileChoice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString kUntitled = u"无标题"_s;
} // namespace

CTamselDoc::CTamselDoc() : m_strTitle(kUntitled)
{
    if (CDocumentEditors* editors = CDocumentEditors::Instance())
        m_pPageEditor = editors->CreatePageEditor(*this);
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
                      });
    ReadSettings();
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
    LinkAtHead(page);
    SetModifiedFlag();
    UpdateAllViews();
}

void CTamselDoc::LinkAtHead(CCopyPage* page)
{
    if (m_pPageHead) {
        m_pPageHead->m_pPrev = page;
        page->m_pNext = m_pPageHead;
    }
    m_pPageHead = page;
}

CCopyPage* CTamselDoc::NewPageAtHead(const std::array<double, 6>& coefficients)
{
    auto* page = new CCopyPage;
    page->SetCoefficients(coefficients);
    LinkAtHead(page);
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
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit modifiedChanged(modified);
}

void CTamselDoc::OnAddPage()
{
    AddPage(new CCopyPage);
    UpdateAllViews();
}

void CTamselDoc::OnDeletePage()
{
    if (!m_pCurPage) {
        CUiServices::Instance().MessageBox(u"删除失败，原因是未选中任何页，无法删除。"_s);
        return;
    }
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
    SetModifiedFlag();
    UpdateAllViews();
}

CCopyPage* CTamselDoc::AddPageWith(const CCopyPage::Coefficients& coefficients)
{
    CCopyPage* page = NewPageAtHead(coefficients);
    SetModifiedFlag();
    UpdateAllViews();
    return page;
}

void CTamselDoc::SetPathName(const QString& path)
{
    m_strPathName = QFileInfo(path).absoluteFilePath();
    m_strTitle = QFileInfo(path).fileName();
    emit pathNameChanged(m_strPathName);
}

void CTamselDoc::OnNewDocument()
{
    DeleteAllPages();
    m_strPathName.clear();
    m_strTitle = kUntitled;
    SetModifiedFlag(false);
    UpdateAllViews();
}

bool CTamselDoc::OnOpenDocument(const QString& path)
{
    QList<CDocumentFile::Coefficients> pages;
    QString error;
    if (!CDocumentFile::Read(path, pages, error)) {
        CUiServices::Instance().MessageBox(
            u"无法打开文档“%1”：%2"_s.arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    DeleteAllPages();
    // Pages go in at the head: the last line first, so that the first line ends up the head.
    // The views show them once, when all are in.
    for (auto it = pages.crbegin(); it != pages.crend(); ++it)
        NewPageAtHead(*it);
    SetPathName(path);
    SetModifiedFlag(false);
    UpdateAllViews();
    return true;
}

bool CTamselDoc::OnSaveDocument(const QString& path)
{
    QString error;
    if (!CDocumentFile::Write(path, m_pPageHead, error)) {
        CUiServices::Instance().MessageBox(
            u"无法保存文档“%1”：%2"_s.arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CTamselDoc::SaveModified(QWidget* owner)
{
    if (!IsModified())
        return true;
    switch (CUiServices::Instance().MessageBox(u"是否保存对 %1 的更改?"_s.arg(m_strTitle),
                                               CUiServices::Buttons::YesNoCancel, owner)) {
    case CUiServices::Answer::Yes:
        return DoSave(m_strPathName, owner);
    case CUiServices::Answer::No:
        return true;
    default:
        return false;
    }
}

bool CTamselDoc::DoSave(const QString& path, QWidget* owner)
{
    QString target = path;
    if (target.isEmpty()) {
        CUiServices::SaveFileOptions options;
        options.defaultName = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        // The dialog adds the extension before it asks about an existing file of that name.
        options.defaultSuffix = u"ifst"_s;
        target =
            CUiServices::Instance().GetSaveFileName(owner, CDocumentFile::DialogFilter(), options);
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
    DoSave(m_strPathName, QApplication::activeWindow());
}

void CTamselDoc::OnFileSaveAs()
{
    DoSave(QString(), QApplication::activeWindow());
}

void CTamselDoc::OnFileClose()
{
    if (SaveModified(QApplication::activeWindow()))
        emit documentClosing();
}

void CTamselDoc::OnEditPage()
{
    if (m_pPageEditor)
        m_pPageEditor->OpenEditor();
}

void CTamselDoc::ReadSettings()
{
    QString error;
    if (!CSettingsFile(m_settings).Read(CSettingsFile::Path(), error) && !error.isEmpty())
        CUiServices::Instance().MessageBox(error + u"本文档使用默认设置。"_s);
}

bool CTamselDoc::WriteSettings()
{
    QString error;
    if (CSettingsFile(m_settings).Write(CSettingsFile::Path(), error))
        return true;
    CUiServices::Instance().MessageBox(error);
    return false;
}

void CTamselDoc::OnImageSettings()
{
    CDocumentEditors* editors = CDocumentEditors::Instance();
    if (editors && editors->EditImageSettings(m_settings)) {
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
        FileChoice::Choose(nullptr, CIfsTextFile::Filter(), CIfsTextFile::Extension());
    if (path.isEmpty())
        return;
    QList<CIfsTextFile::Coefficients> rows;
    for (const CCopyPage* page = m_pPageHead; page; page = page->m_pNext)
        rows.append(page->GetCoefficients());
    QString error;
    if (!CIfsTextFile::Save(path, rows, error))
        CUiServices::Instance().MessageBox(error);
}

void CTamselDoc::OnImportIfs()
{
    // Pages are imported only into an empty document.
    if (m_pPageHead)
        return;
    const QString path =
        FileChoice::Choose(nullptr, CIfsTextFile::Filter(), CIfsTextFile::Extension());
    if (path.isEmpty())
        return;
    QString error;
    if (!ImportIfs(path, error))
        CUiServices::Instance().MessageBox(error);
}

bool CTamselDoc::ImportIfs(const QString& path, QString& error)
{
    CIfsTextFile file;
    if (!file.Load(path, error))
        return false;
    // One repaint at the end instead of one per page, which grew with the square of the lines.
    for (const CIfsTextFile::Coefficients& row : std::as_const(file.m_rows))
        NewPageAtHead(row);
    if (!file.m_rows.isEmpty())
        SetModifiedFlag();
    g_fCanvasZoom = file.FittedZoom();
    m_bBackgroundDirty = 1;
    UpdateAllViews();
    return true;
}
