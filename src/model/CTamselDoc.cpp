#include "CTamselDoc.h"

#include "CCopyPage.h"
#include "dialogs/CTSCtrl.h"
#include "platform/CUiServices.h"

using namespace Qt::StringLiterals;

float g_fImageZoom = 1.0f;
float g_fCanvasZoom = 1.0f;
float g_fPointDensity = 1.0f;

CTamselDoc::CTamselDoc() : m_pPageEditor(std::make_unique<CTSCtrl>())
{
    m_pPageEditor->m_pDoc = this;
    g_fPointDensity = 1.0f;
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
    if (m_pPageHead) {
        m_pPageHead->m_pPrev = page;
        page->m_pNext = m_pPageHead;
    }
    m_pPageHead = page;
    SetModifiedFlag();
    UpdateAllViews();
}

void CTamselDoc::SelectPage(CCopyPage* page)
{
    if (!page)
        return;
    m_pCurPage = page;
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

void CTamselDoc::OnEditPage()
{
    m_pPageEditor->OpenEditor();
}
