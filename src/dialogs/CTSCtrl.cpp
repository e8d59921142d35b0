#include "CTSCtrl.h"

#include "CPageEditorDlg.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "platform/CDataExchange.h"
#include "platform/ScreenPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>

#include <cmath>

namespace {

constexpr QSize kEditorSize(600, 480);

} // namespace

CTSCtrl::~CTSCtrl()
{
    delete m_pWnd.data();
}

CPageEditorDlg* CTSCtrl::Window() const
{
    return m_pWnd;
}

void CTSCtrl::OpenEditor()
{
    const CCopyPage* head = m_pDoc ? m_pDoc->m_pPageHead : nullptr;
    if (m_bOpen) {
        FillPageList(head);
        m_pWnd->raise();
        m_pWnd->activateWindow();
        return;
    }
    OnCreate();
    UpdateData(false);
    FillPageList(head);

    const QRect wanted(QPoint(m_nPosX, m_nPosY), kEditorSize);
    const QScreen* screen = QGuiApplication::screenAt(wanted.topLeft());
    if (!screen)
        screen = m_pWnd->screen();
    // The outer size includes the frame where the platform knows it once the native window
    // exists; where the window manager adds its frame only later, it comes around the 600 by 480.
    m_pWnd->winId();
    m_pWnd->resize(kEditorSize - (m_pWnd->frameGeometry().size() - m_pWnd->size()));
    m_pWnd->move(KeepOnScreen(wanted, screen->availableGeometry()));

    m_pWnd->Button(IDC_MODE_IFS)->setChecked(true);
    m_nMode = MODE_IFS;
    for (int id = IDC_TRANS_X; id <= IDC_INERT_EDIT; ++id)
        m_pWnd->GetDlgItem(id)->setEnabled(false);
    m_pWnd->showNormal();
}

void CTSCtrl::OnCreate()
{
    // Owned by the frame whose command opened it, so that it stays above that frame.
    m_pWnd = new CPageEditorDlg(qobject_cast<QMainWindow*>(QApplication::activeWindow()));
    connect(m_pWnd->Button(IDC_MODIFY), &QAbstractButton::clicked, this, &CTSCtrl::OnModify);
    connect(m_pWnd->Button(IDC_CANCEL), &QAbstractButton::clicked, m_pWnd, &QDialog::reject);
    connect(m_pWnd->Button(IDC_NEW_PAGE), &QAbstractButton::clicked, this, &CTSCtrl::OnNewPage);
    connect(m_pWnd->Button(IDC_MODE_IFS), &QAbstractButton::clicked, this, &CTSCtrl::OnModeIfs);
    connect(m_pWnd->Button(IDC_MODE_TRS), &QAbstractButton::clicked, this, &CTSCtrl::OnModeTrs);
    connect(m_pWnd->PageList(), &QListWidget::itemDoubleClicked, this, &CTSCtrl::OnPageDblClk);
    // Close box, Esc and "取消" all end in the dialog's finished().
    connect(m_pWnd, &QDialog::finished, this, &CTSCtrl::OnClose);
    // The owning frame may take the window with it.
    connect(m_pWnd, &QObject::destroyed, this, [this] { m_bOpen = false; });
    m_bOpen = true;
    m_nPosX = 1100;
    m_nPosY = 300;
}

void CTSCtrl::OnClose()
{
    CPageEditorDlg* wnd = m_pWnd;
    m_pWnd = nullptr;
    // The window is still inside its own event handling: it is deleted at the next turn of the
    // event loop, and until then nothing of it reaches this editor, which may open a new one.
    wnd->disconnect(this);
    for (QObject* child : wnd->findChildren<QObject*>())
        child->disconnect(this);
    wnd->deleteLater();
    m_bOpen = false;
}

void CTSCtrl::FillPageList(const CCopyPage* head)
{
    if (!m_pWnd)
        return;
    QListWidget* list = m_pWnd->PageList();
    list->clear();
    for (const CCopyPage* page = head; page; page = page->m_pNext)
        list->addItem(QString::number(page->m_nId));
}

void CTSCtrl::LoadFromPage(const CCopyPage& page)
{
    SetCoefficientsFromPage(page);
    SetTrsFromPage(page);
    if (m_bOpen)
        UpdateData(false);
}

void CTSCtrl::SetCoefficientsFromPage(const CCopyPage& page)
{
    m_dA = page.m_a;
    m_dB = page.m_b;
    m_dC = page.m_c;
    m_dD = page.m_d;
    m_dE = page.m_e;
    m_dF = page.m_f;
}

void CTSCtrl::ApplyCoefficientsToPage(CCopyPage& page) const
{
    page.SetCoefficients({m_dA, m_dB, m_dC, m_dD, m_dE, m_dF});
}

void CTSCtrl::SetTrsFromPage(const CCopyPage& page)
{
    // The image of the origin, computed as the map of (0, 0).
    m_dTransX = page.m_a * 0 + page.m_b * 0 + page.m_e;
    m_dTransY = page.m_c * 0 + page.m_d * 0 + page.m_f;
    m_dScaleX = page.GetXLength();
    m_dScaleY = page.GetYLength();
    m_dRotX = page.GetXAngle();
    m_dRotY = page.GetYAngle();
}

void CTSCtrl::ApplyTrsToPage(CCopyPage& page) const
{
    const double thetaX = m_dRotX / 180 * kPi;
    const double thetaY = m_dRotY / 180 * kPi;
    page.m_e = m_dTransX;
    page.m_f = m_dTransY;
    page.m_a = std::cos(thetaX) * m_dScaleX;
    page.m_c = std::sin(thetaX) * m_dScaleX;
    page.m_b = -(std::sin(thetaY) * m_dScaleY);
    page.m_d = std::cos(thetaY) * m_dScaleY;
}

void CTSCtrl::OnModify()
{
    if (!m_pDoc || !m_pDoc->m_pCurPage)
        return;
    // A field that is not a number leaves the page as it is.
    if (!UpdateData(true))
        return;
    CCopyPage& page = *m_pDoc->m_pCurPage;
    if (m_nMode == MODE_TRS) {
        ApplyTrsToPage(page);
        SetCoefficientsFromPage(page);
    } else {
        ApplyCoefficientsToPage(page);
        SetTrsFromPage(page);
    }
    UpdateData(false);
    m_pDoc->SetModifiedFlag();
    m_pDoc->UpdateAllViews();
}

void CTSCtrl::OnNewPage()
{
    if (!m_pDoc)
        return;
    // The fields are read first: a field that is not a number adds no page.
    if (!UpdateData(true))
        return;
    auto* page = new CCopyPage;
    if (m_nMode == MODE_TRS) {
        ApplyTrsToPage(*page);
        SetCoefficientsFromPage(*page);
    } else {
        ApplyCoefficientsToPage(*page);
    }
    SetTrsFromPage(*page);
    m_pDoc->AddPage(page);
    m_pDoc->m_pCurPage = page;
    UpdateData(false);
    m_pDoc->UpdateAllViews();
}

void CTSCtrl::OnModeIfs()
{
    if (m_pWnd->Button(IDC_MODE_IFS)->isChecked())
        SetMode(MODE_IFS);
}

void CTSCtrl::OnModeTrs()
{
    if (m_pWnd->Button(IDC_MODE_TRS)->isChecked())
        SetMode(MODE_TRS);
}

void CTSCtrl::SetMode(int mode)
{
    m_nMode = mode;
    const bool trs = mode == MODE_TRS;
    for (int id = IDC_TRANS_X; id <= IDC_ROT_X; ++id)
        m_pWnd->GetDlgItem(id)->setEnabled(trs);
    for (int id : {IDC_C, IDC_B, IDC_D, IDC_E, IDC_F, IDC_A})
        m_pWnd->GetDlgItem(id)->setEnabled(!trs);
}

void CTSCtrl::OnPageDblClk()
{
    const QListWidgetItem* item = m_pWnd->PageList()->currentItem();
    if (!item || !m_pDoc)
        return;
    const int id = item->text().toInt();
    CCopyPage* page = m_pDoc->m_pPageHead;
    while (page && page->m_nId != id)
        page = page->m_pNext;
    // The page may have been deleted since the list was filled.
    if (!page)
        return;
    m_pDoc->m_pCurPage = page;
    g_pHighlightPage = page;
    LoadFromPage(*page);
    m_pDoc->UpdateAllViews();
}

bool CTSCtrl::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return dx.Succeeded();
}

void CTSCtrl::DoDataExchange(CDataExchange& dx)
{
    const auto edit = [this](int id) { return m_pWnd->Edit(id); };
    dx.Double(edit(IDC_A), m_dA);
    dx.Double(edit(IDC_B), m_dB);
    dx.Double(edit(IDC_C), m_dC);
    dx.Double(edit(IDC_D), m_dD);
    dx.Double(edit(IDC_E), m_dE);
    dx.Double(edit(IDC_F), m_dF);
    dx.Double(edit(IDC_TRANS_X), m_dTransX);
    dx.Double(edit(IDC_TRANS_Y), m_dTransY);
    dx.Double(edit(IDC_SCALE_X), m_dScaleX);
    dx.Double(edit(IDC_SCALE_Y), m_dScaleY);
    dx.Double(edit(IDC_ROT_X), m_dRotX);
    dx.Double(edit(IDC_ROT_Y), m_dRotY);
}
