#pragma once

#include "platform/Colour.h"

#include <QObject>
#include <QString>

#include <memory>

class CCopyPage;
class CTSCtrl;

// The settings that all documents of the process share, each 1.0 at start.
extern float g_fImageZoom;
extern float g_fCanvasZoom;
extern float g_fPointDensity;

// One IFS document: the page list (newest first), the current page, the canvas size its view
// reports, the settings record and the page editor. Views follow it through updateAllViews().
class CTamselDoc : public QObject
{
    Q_OBJECT

public:
    CTamselDoc();
    ~CTamselDoc() override;

    // Links a newly made page in at the head of the list and refreshes the views.
    void AddPage(CCopyPage* page);
    // Makes `page` current and loads it into the page editor; null does nothing.
    void SelectPage(CCopyPage* page);
    // The framework's update notice: every view repaints at once.
    void UpdateAllViews();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true);

    // Commands.
    void OnAddPage();
    void OnDeletePage();
    void OnEditPage();

    int m_nCanvasWidth = 800;
    int m_nCanvasHeight = 600;
    CCopyPage* m_pPageHead = nullptr;
    CCopyPage* m_pCurPage = nullptr;
    int m_bBackgroundDirty = 0;
    std::unique_ptr<CTSCtrl> m_pPageEditor;
    COLORREF m_clrPaper = kDefaultPaper;
    COLORREF m_clrBackground = kDefaultBackground;
    COLORREF m_clrPen = kDefaultPen;
    int m_nExportWidth = kDefaultExportSize;
    int m_nExportHeight = kDefaultExportSize;
    int m_nMarginLeft = kDefaultMargin;
    int m_nMarginTop = kDefaultMargin;
    int m_nMarginBottom = kDefaultMargin;
    int m_nMarginRight = kDefaultMargin;

    static constexpr COLORREF kDefaultPaper = RGB(255, 228, 225);
    static constexpr COLORREF kDefaultBackground = RGB(255, 228, 225);
    static constexpr COLORREF kDefaultPen = RGB(66, 250, 88);
    static constexpr int kDefaultExportSize = 600;
    static constexpr int kDefaultMargin = 50;

signals:
    void viewsUpdateRequested();
    void modifiedChanged(bool modified);

private:
    void DeleteAllPages();

    bool m_bModified = false;
};
