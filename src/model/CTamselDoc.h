#pragma once

#include "CSettingsRecord.h"
#include "platform/CCmdTarget.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class CCopyPage;
class CTSCtrl;
class QWidget;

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

    // This document's part of the settings record; the rest is process-wide (CSettingsRecord.h).
    CSettingsRecord& Settings() { return m_settings; }
    const CSettingsRecord& Settings() const { return m_settings; }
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
    // Edits the settings record in the image settings dialog; confirmed values are written to
    // the settings file. Either way the views redraw their grid.
    void OnImageSettings();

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
    // Asks "是否保存对 … 的更改?" in a box owned by `owner` when modified; false when the user
    // cancels or the save fails.
    bool SaveModified(QWidget* owner = nullptr);
    // Saves under `path`, or under a name the user chooses when `path` is empty: the save dialog
    // proposes the document's path, or its title when it has none, and asks before it replaces
    // an existing file.
    bool DoSave(const QString& path, QWidget* owner = nullptr);
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    int m_nCanvasWidth = 800;
    int m_nCanvasHeight = 600;
    CCopyPage* m_pPageHead = nullptr;
    CCopyPage* m_pCurPage = nullptr;
    int m_bBackgroundDirty = 0;
    std::unique_ptr<CTSCtrl> m_pPageEditor;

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

    CSettingsRecord m_settings;
    bool m_bModified = false;
    QString m_strTitle;
    QString m_strPathName;
};
