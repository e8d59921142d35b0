#include "CTSCtrl.h"

#include "CPageEditorDlg.h"
#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"
#include "ui/CDataExchange.h"
#include "ui/CUiServices.h"
#include "ui/ScreenPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QScreen>

#include <cmath>
#include <utility>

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
    const CCopyPage* head = m_pDoc ? m_pDoc->GetPageHead() : nullptr;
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
    m_pWnd->SetOuterGeometry(QRect(KeepOnScreen(wanted, screen->availableGeometry()), kEditorSize));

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
    m_pWnd->PageList()->setModel(&m_pageList);
    connect(m_pWnd->PageList(), &QListView::doubleClicked, this, &CTSCtrl::OnPageDblClk);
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
    m_pageList.Fill(head);
}

void CTSCtrl::LoadFromPage(const CCopyPage& page)
{
    SetCoefficientsFromPage(page);
    SetTrsFromPage(page);
    m_dProbability = page.GetProbability();
    if (m_bOpen)
        UpdateData(false);
}

void CTSCtrl::ShowPages(const CCopyPage* head, const CCopyPage* current)
{
    FillPageList(head);
    if (current)
        LoadFromPage(*current);
}

std::array<double*, 6> CTSCtrl::CoefficientFields()
{
    return {&m_dA, &m_dB, &m_dC, &m_dD, &m_dE, &m_dF};
}

void CTSCtrl::SetCoefficientsFromPage(const CCopyPage& page)
{
    const CCopyPage::Coefficients k = page.GetCoefficients();
    const std::array<double*, 6> fields = CoefficientFields();
    for (std::size_t i = 0; i < k.size(); ++i)
        *fields[i] = k[i];
}

void CTSCtrl::ApplyCoefficientsToPage(CCopyPage& page)
{
    CCopyPage::Coefficients k;
    const std::array<double*, 6> fields = CoefficientFields();
    for (std::size_t i = 0; i < k.size(); ++i)
        k[i] = *fields[i];
    page.SetCoefficients(k);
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
    if (!m_pDoc || !m_pDoc->GetCurPage())
        return;
    // A field that is not a number leaves the page as it is.
    if (!UpdateData(true))
        return;
    CCopyPage& page = *m_pDoc->GetCurPage();
    const CCopyPage::Coefficients before = page.GetCoefficients();
    const double probabilityBefore = page.GetProbability();
    if (m_nMode == MODE_TRS) {
        ApplyTrsToPage(page);
        SetCoefficientsFromPage(page);
    } else {
        ApplyCoefficientsToPage(page);
        SetTrsFromPage(page);
    }
    page.SetProbability(m_dProbability);
    // As for a drag: the same numbers again are no change of the document. The coefficients
    // and the probability changed together are one step.
    if (page.GetCoefficients() != before || page.GetProbability() != probabilityBefore)
        m_pDoc->RecordEdit(page, before, probabilityBefore, m_pDoc->GetSelection());
    UpdateData(false);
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
    page->SetProbability(m_dProbability);
    m_pDoc->AddCurrentPage(page);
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
    const QModelIndex current = m_pWnd->PageList()->currentIndex();
    if (!current.isValid() || !m_pDoc)
        return;
    const int id = current.data().toString().toInt();
    CCopyPage* page = m_pDoc->GetPageHead();
    while (page && page->m_nId != id)
        page = page->m_pNext;
    // The page may have been deleted since the list was filled.
    if (!page)
        return;
    // This editor is the document's: selecting the page loads it here.
    m_pDoc->SelectPage(page);
    g_pHighlightPage = page;
    m_pDoc->UpdateAllViews();
}

bool CTSCtrl::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return dx.Succeeded() && (!saveAndValidate || ValidateProbability());
}

bool CTSCtrl::ValidateProbability()
{
    if (std::isfinite(m_dProbability) && m_dProbability >= 0) {
        m_dProbability += 0.0; // a typed "-0" is the probability 0
        return true;
    }
    QLineEdit* edit = m_pWnd->Edit(IDC_PROBABILITY);
    CUiServices::Instance().MessageBox(tr("请输入一个不小于 0 的有限数。"),
                                       CUiServices::Buttons::Ok, edit->window());
    edit->setFocus();
    edit->selectAll();
    return false;
}

void CTSCtrl::DoDataExchange(CDataExchange& dx)
{
    using Field = std::pair<int, double*>;
    const std::array<double*, 6> k = CoefficientFields();
    const Field coefficients[] = {{IDC_A, k[0]}, {IDC_B, k[1]}, {IDC_C, k[2]},
                                  {IDC_D, k[3]}, {IDC_E, k[4]}, {IDC_F, k[5]}};
    const Field trs[] = {{IDC_TRANS_X, &m_dTransX}, {IDC_TRANS_Y, &m_dTransY},
                         {IDC_SCALE_X, &m_dScaleX}, {IDC_SCALE_Y, &m_dScaleY},
                         {IDC_ROT_X, &m_dRotX},     {IDC_ROT_Y, &m_dRotY}};
    const auto exchange = [&](const Field(&fields)[6]) {
        for (const auto& [id, value] : fields)
            dx.Double(m_pWnd->Edit(id), *value);
    };
    // Reading takes the edits of the selected mode only: the other mode's edits are disabled,
    // so a bad number there could neither be reached nor corrected, and the commands refill
    // them from the page anyway.
    const bool all = !dx.m_bSaveAndValidate;
    if (all || m_nMode == MODE_IFS)
        exchange(coefficients);
    if (all || m_nMode == MODE_TRS)
        exchange(trs);
    // The probability is the page's in either form.
    dx.Double(m_pWnd->Edit(IDC_PROBABILITY), m_dProbability);
}
