#pragma once

#include "CCopyPage.h"
#include "CPageListCommand.h"
#include "CSettingsRecord.h"
#include "base/CCmdTarget.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <memory>
#include <optional>

class CDocumentEditors;
class CDocumentHost;
class CIfsLibrary;
class CIfsTextFile;
class CPageEditor;

// One IFS document: the page list (newest first), the current page, the canvas size its view
// reports, the settings record and the page editor. Views follow it through updateAllViews().
// It reports to the user through the host it is made with, and opens the editors it is given.
class CTamselDoc : public QObject, public CCmdTarget
{
    Q_OBJECT

public:
    // Where a new document's settings come from: the settings file, a failure to read it shown
    // to the user (the defaults then hold), or the defaults alone, for a caller that reads the
    // file itself with ReadSettings().
    enum class SettingsSource
    {
        File,
        Defaults,
    };
    // A document without a window: messages on standard error, no file choice, no editors.
    explicit CTamselDoc(SettingsSource settings = SettingsSource::File);
    // A document that reports through `host` and opens the editors `editors` makes (none when
    // null); both outlive the document. A failure to read the settings file is told here.
    explicit CTamselDoc(CDocumentHost& host, CDocumentEditors* editors = nullptr,
                        SettingsSource settings = SettingsSource::File);
    ~CTamselDoc() override;

    // Links a newly made page in at the head of the list and refreshes the views.
    void AddPage(CCopyPage* page);
    // The same, and the page becomes the current one, in the same undo step.
    void AddCurrentPage(CCopyPage* page);
    // Makes a new page with the coefficients a, b, c, d, e, f and links it in at the head.
    CCopyPage* AddPageWith(const CCopyPage::Coefficients& coefficients);
    // Makes `page` current and loads it into the page editor; null does nothing.
    void SelectPage(CCopyPage* page);
    // The framework's update notice: every view repaints at once.
    void UpdateAllViews();

    // Whether the maps are chosen by the pages' probabilities ("按概率选择映射"), all pages
    // drawn, rather than each of the first CIfsInfo::kMaxDrawnMaps with the same chance.
    bool UsesProbabilities() const { return m_bUsesProbabilities; }
    // Turns the switch on or off as one undo step (none when it is so already); the views
    // redraw and usesProbabilitiesChanged() tells whoever shows it, after undo and redo too.
    // The document file keeps it, as does a PNG picture; a new document has it off.
    void SetUsesProbabilities(bool on);
    // "按面积分配概率": gives every page its share of the areas |ad − bc| of all pages, each at
    // least CMapWeights::kAreaFloor of their sum, as the coloured picture weighs maps by area,
    // so that the probabilities add up to 1; one undo step (none when nothing changes).
    void OnProbabilitiesByArea();

    // Every change to a page (added, deleted, edited in the page editor or dragged on the
    // canvas) is one step of the undo history, and the document is modified exactly when the
    // history is away from the state last saved: the pages are what the document file keeps, so
    // closing or starting anew must ask before such a change is lost.
    bool IsModified() const { return !m_undoStack.isClean(); }
    // Unmodified makes the present pages the saved state of the history; modified leaves it
    // unreachable until the next save.
    void SetModifiedFlag(bool modified = true);
    const QUndoStack& UndoStack() const { return m_undoStack; }

    using PageRecord = CPageListCommand::Page;
    using Selection = CPageListCommand::Selection;
    // The current page and, when it is one of this document's, the highlighted page.
    Selection GetSelection() const;
    // Records a change of `page`'s coefficients, which were `before`, as one undo step.
    void RecordEdit(const CCopyPage& page, const CCopyPage::Coefficients& before,
                    const Selection& selection);
    // The same for a change of its coefficients and probability, which were `before` and
    // `probabilityBefore`; undo gives back both, redo the values the page has now.
    void RecordEdit(const CCopyPage& page, const CCopyPage::Coefficients& before,
                    double probabilityBefore, const Selection& selection);
    // A mouse drag is one undo step from its press to its release, and only if it changed a
    // coefficient: OpenChange at the press (and before any movement that may change a page),
    // NoteChange when a movement changed `page`, CloseChange at the release.
    void OpenChange();
    void NoteChange(const CCopyPage& page, const CCopyPage::Coefficients& before);
    void CloseChange();

    // This document's part of the settings record; the rest is process-wide (CSettingsRecord.h).
    CSettingsRecord& Settings() { return m_settings; }
    const CSettingsRecord& Settings() const { return m_settings; }
    // Reads the settings file into the settings record and the process-wide settings; false
    // with the reason when the file is there but cannot be read (a missing file is no failure).
    bool ReadSettings(QString& error);
    // Writes the settings record to the settings file; a failure is shown to the user.
    bool WriteSettings();
    // Adds the pages of an IFS text file (each line at the head, so the file's last line ends
    // up first) and fits the canvas zoom to its numbers, the pages and the zoom one undo step;
    // false with a reason for the user when the file cannot be read, changing nothing.
    // A file without such lines that holds IFS library entries gives the pages of one entry,
    // as the lines of its six numbers would: the entry named `entry`, else the one the user
    // chooses (false with an empty reason when cancelled), else, with no one to ask, none but a
    // reason naming the entries. A PNG picture of the program gives the pages it carries and
    // the settings it was drawn with (the record and the process-wide values, not written to
    // conf.ini; its canvas zoom instead of the fitted one).
    bool ImportIfs(const QString& path, QString& error, const QString& entry = QString());
    // Sets the process-wide canvas zoom; the views draw their grid labels anew at their next
    // repaint.
    void SetCanvasZoom(float zoom);

    // Commands.
    void OnAddPage();
    void OnDeletePage();
    void OnEditPage();
    void OnSaveIfs();
    void OnImportIfs();
    // Edits the settings record in the image settings dialog; confirmed values are written to
    // the settings file. Either way the views redraw their grid.
    void OnImageSettings();
    // The Edit menu. Copy puts the current page on the clipboard as one IFS text line that
    // reads back exactly; cut copies and deletes it; paste adds the pages of the clipboard's
    // text as the IFS import reads a file, leaving the canvas zoom as it is.
    void OnEditUndo();
    void OnEditRedo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();

    // Where the document's messages and file choices go.
    CDocumentHost& Host() const { return m_host; }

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
    bool SaveModified(QObject* owner = nullptr);
    // Saves under `path`, or under a name the user chooses when `path` is empty: the save dialog
    // proposes the document's path, or its title when it has none, and asks before it replaces
    // an existing file.
    bool DoSave(const QString& path, QObject* owner = nullptr);
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    // The page list, newest first, and the current page (null when none is). The list changes
    // only through the document's commands and its undo steps; a page's values may be edited
    // where the change is recorded (RecordEdit, NoteChange).
    CCopyPage* GetPageHead() const { return m_pPageHead; }
    CCopyPage* GetCurPage() const { return m_pCurPage; }

    int m_nCanvasWidth = 800;
    int m_nCanvasHeight = 600;
    int m_bBackgroundDirty = 0;
    // Null when the document has no editors.
    std::unique_ptr<CPageEditor> m_pPageEditor;

signals:
    void viewsUpdateRequested();
    // A drag on the canvas changed a page; the views draw it themselves, without the update
    // notice, but others that show the pages' numbers follow it.
    void pageDragged();
    void modifiedChanged(bool modified);
    // The switch "按概率选择映射" changed: set, undone, redone, read with a file or an import.
    void usesProbabilitiesChanged(bool on);
    void pathNameChanged(const QString& path);
    // The document was allowed to close: its frame closes with it.
    void documentClosing();

private:
    // The page list changes only through undo steps, which are these functions' only callers.
    friend class CPageListCommand;
    friend class CUsesProbabilitiesCommand;
    // Sets the switch without an undo step, telling those who show it; the caller updates the
    // views.
    void ApplyUsesProbabilities(bool on);
    // For the undo steps: takes `remove` pages out at `position` and links pages made from
    // `insert` in their place, giving the records of the pages taken out (a page taken out and
    // put back keeps its object); then the selection of a step, shown in the views and the
    // page editor.
    QList<PageRecord> SplicePages(qsizetype position, qsizetype remove,
                                  const QList<PageRecord>& insert);
    void RestoreSelection(const Selection& selection);
    // The pages of the flame file `path` into `file` (its flame `entry`, or the user's choice
    // of several), and whether they are drawn by their weights; false with a reason (none when
    // the user cancelled).
    bool ReadFlame(const QString& path, const QString& entry, CIfsTextFile& file,
                   std::optional<bool>& usesProbabilities, QString& error);
    // The index of the entry of `library` to import: `entry`, or the user's choice; -1 with a
    // reason (none when the user cancelled) otherwise.
    qsizetype ChooseEntry(const CIfsLibrary& library, const QString& path, const QString& entry,
                          QString& error);
    // Records a change already made as one undo step: `live` pages from `position` on
    // (counted from the head) took the place of `taken`, and the selection was `before`.
    void RecordChange(qsizetype position, qsizetype live, QList<PageRecord> taken,
                      const Selection& before);
    bool CanUndo() const { return m_undoStack.canUndo(); }
    bool CanRedo() const { return m_undoStack.canRedo(); }
    bool HasCurrentPage() const { return m_pCurPage; }
    bool CanPaste() const;
    // Every page and an empty history: a document anew or just read.
    void ResetPages();
    void DeleteAllPages();
    CCopyPage* FindPage(int nId) const;
    // Where `page` stands in the list, counted from the head.
    qsizetype PositionOf(const CCopyPage& page) const;
    // `page` when it is one of this document's pages, else null.
    const CCopyPage* OwnPage(const CCopyPage* page) const;
    // Takes the current page out of the list; its newer neighbour becomes current.
    void UnlinkCurrentPage();
    // Links one page per row in at the head, the last row ending up first, as one undo step;
    // each takes its probability from `probabilities`, one for each row.
    void AddPages(const QList<CCopyPage::Coefficients>& rows, const QList<double>& probabilities);
    // Link a page in at the head without telling the views: for commands that add many pages
    // and show them once.
    void LinkAtHead(CCopyPage* page);
    // A new page (its number drawn as for any page) with `coefficients`.
    static CCopyPage* NewPage(const CCopyPage::Coefficients& coefficients);
    // The one way new pages come in from the commands: linked at the head in turn, so the last
    // ends up first, as one undo step; with `makeCurrent` the new head becomes current.
    void LinkNewPages(const QList<CCopyPage*>& pages, bool makeCurrent);

    CDocumentHost& m_host;
    CDocumentEditors* const m_pEditors;
    CCopyPage* m_pPageHead = nullptr;
    CCopyPage* m_pCurPage = nullptr;
    CSettingsRecord m_settings;
    QUndoStack m_undoStack;
    // The drag being recorded: the selection at its press, until its step is on the history.
    std::optional<Selection> m_dragSelection;
    bool m_bDragRecorded = false;
    bool m_bUsesProbabilities = false;
    QString m_strTitle;
    QString m_strPathName;
};
