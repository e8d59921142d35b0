#pragma once

#include "CPageListModel.h"
#include "model/CCopyPage.h"
#include "model/CPageEditor.h"

#include <QObject>
#include <QPointer>

#include <array>

class CDataExchange;
class CPageEditorDlg;
class CTamselDoc;

enum EditorMode
{
    MODE_IFS = 0,
    MODE_TRS = 1,
};

// The page editor of a document: twelve fields that show one page as its IFS code (a..f) and in
// TRS form (translation, scale, angle), and a field of its probability, which both forms share.
// The object lives as long as its document; its window exists only while the user has it open,
// so a document without a screen has an editor too.
class CTSCtrl : public QObject, public CPageEditor
{
    Q_OBJECT

public:
    CTSCtrl() = default;
    ~CTSCtrl() override;

    void OpenEditor() override;
    // Lists the number of every page from `head` on; the list sorts them as text.
    void FillPageList(const CCopyPage* head);
    // Takes a page's coefficients and its TRS form.
    void LoadFromPage(const CCopyPage& page) override;
    void ShowPages(const CCopyPage* head, const CCopyPage* current) override;
    // Sets the six TRS fields from the page's coefficients.
    void SetTrsFromPage(const CCopyPage& page);
    // Writes the page's coefficients from the six TRS fields.
    void ApplyTrsToPage(CCopyPage& page) const;

    // The open window, null while the editor is closed.
    CPageEditorDlg* Window() const;

    bool m_bOpen = false;
    int m_nPosX = 0;
    int m_nPosY = 0;
    CTamselDoc* m_pDoc = nullptr;
    int m_nMode = MODE_IFS;
    double m_dA = 0, m_dB = 0, m_dC = 0, m_dD = 0, m_dE = 0, m_dF = 0;
    double m_dTransX = 0, m_dTransY = 0;
    double m_dScaleX = 0, m_dScaleY = 0;
    double m_dRotX = 0, m_dRotY = 0;
    double m_dProbability = CCopyPage::kDefaultProbability;

private:
    void OnCreate();
    void OnClose();
    void OnModify();
    void OnNewPage();
    void OnModeIfs();
    void OnModeTrs();
    void OnPageDblClk();

    // Shows the fields in the edits (false) or reads them back (true); false when an edit did
    // not hold a number, or the probability is negative or not finite.
    bool UpdateData(bool saveAndValidate);
    void DoDataExchange(CDataExchange& dx);
    // The probability just read may be no chance of a page: refused as a field that is no
    // number is, with its own message.
    bool ValidateProbability();
    // The six coefficient fields a, b, c, d, e, f, in a page's order.
    std::array<double*, 6> CoefficientFields();
    // Sets a..f of `page` from the coefficient fields.
    void ApplyCoefficientsToPage(CCopyPage& page);
    void SetCoefficientsFromPage(const CCopyPage& page);
    void SetMode(int mode);

    QPointer<CPageEditorDlg> m_pWnd;
    // The entries of the window's page list.
    CPageListModel m_pageList;
};
