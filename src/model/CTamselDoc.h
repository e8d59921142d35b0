#pragma once

#include "platform/CCmdTarget.h"
#include "platform/Colour.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class CCopyPage;
class CSettingsFile;
class CTSCtrl;

// The settings that all documents of the process share, each 1.0 at start.
extern float g_fImageZoom;
extern float g_fCanvasZoom;
extern float g_fPointDensity;

// One IFS document: the page list (newest first), the current page, the canvas size its view
// reports, the settings record and the page editor. Views follow it through updateAllViews().
class CTamselDoc : public QObject, public CCmdTarget
{
    Q_OBJECT

public:
    CTamselDoc();
    ~CTamselDoc() override;

    // Links a newly made page in at the head of the list and refreshes the views.
    void AddPage(CCopyPage* page);
    // Makes a new page with the coefficients a, b, c, d, e, f and links it in at the head.
    CCopyPage* AddPageWith(const std::array<double, 6>& coefficients);
    // Makes `page` current and loads it into the page editor; null does nothing.
    void SelectPage(CCopyPage* page);
    // The framework's update notice: every view repaints at once.
    void UpdateAllViews();

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true);

    // Reads the settings file into the settings record; the last step of construction.
    void ReadSettings();
    // Writes the settings record to the settings file; a failure is shown to the user.
    bool WriteSettings();
    // Adds the pages of an IFS text file (each line at the head, so the file's last line ends
    // up first) and fits the canvas zoom to its numbers; false with a reason for the user when
    // the file cannot be read, changing nothing.
    bool ImportIfs(const QString& path, QString& error);

    // Commands.
    void OnAddPage();
    void OnDeletePage();
    void OnEditPage();
    void OnSaveIfs();
    void OnImportIfs();

    // The document file (".ifst"), its title and the question before unsaved pages are lost.
    QString GetTitle() const { return m_strTitle; }
    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path);
    // Empties the document in place: no pages, no current page, untitled, unmodified. The
    // settings record stays as it is.
    void OnNewDocument();
    // Reads a document file into this (empty) document; on failure tells the user and keeps
    // the document as it was.
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // Asks "是否保存对 … 的更改?" when modified; false when the user cancels or the save fails.
    bool SaveModified();
    // Saves under `path`, or under a name the user chooses when `path` is empty.
    bool DoSave(const QString& path);
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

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
    void pathNameChanged(const QString& path);
    // The document was allowed to close: its frame closes with it.
    void documentClosing();

private:
    void DeleteAllPages();
    // Link a page in at the head without telling the views: for commands that add many pages
    // and show them once.
    void LinkAtHead(CCopyPage* page);
    CCopyPage* NewPageAtHead(const std::array<double, 6>& coefficients);
    CSettingsFile SettingsRecord() const;
    void SetSettingsRecord(const CSettingsFile& settings);

    bool m_bModified = false;
    QString m_strTitle;
    QString m_strPathName;
};
