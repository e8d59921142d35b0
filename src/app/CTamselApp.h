#pragma once

#include "CFrameOwner.h"
#include "base/CCmdTarget.h"
#include "dialogs/CDialogEditors.h"
#include "ui/CKeyLockState.h"
#include "ui/CRecentFileList.h"
#include "ui/CUiDocumentHost.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class CCommandLineInfo;
class CMainFrame;
class CTamselDoc;

// The application: starts the program, creates and owns the frames (one per document; the
// first is the main window) and handles the application's commands.
class CTamselApp : public QObject, public CCmdTarget, public CFrameOwner
{
    Q_OBJECT

public:
    static constexpr int kRecentFiles = 4;

    CTamselApp();
    ~CTamselApp() override;

    // The start-up: the first document (the one named on the command line, else an untitled
    // one) in the main window, the generator seeded from the clock, the main window shown
    // maximised. False when the named document cannot be opened, and after a print from the
    // command line ("/p", "/pt"), which shows no window: the program then ends with
    // GetExitCode(). A command line that cannot be carried out is refused with its reason; one
    // with an option the program does not know with a line on standard error and exit code 2.
    bool InitInstance(const QStringList& arguments);
    bool InitInstance(const CCommandLineInfo& cmdInfo);
    int GetExitCode() const { return m_nExitCode; }

    CMainFrame* GetMainWnd() const { return m_pMainWnd; }
    const QList<CMainFrame*>& GetFrames() const { return m_frames; }
    CCmdTarget& AppCommands() override { return *this; }
    const CRecentFileList& RecentFiles() const override { return m_recentFileList; }
    const CKeyLockState& KeyLocks() const override { return m_keyLocks; }

    // Opens a document file in a frame of its own, or brings up the frame that already holds
    // it; null when it cannot be read (the user has been told) or nothing was chosen. An IFS
    // library or a picture of the program is imported as 导入IFS imports it (ImportFile).
    CMainFrame* OpenDocumentFile(const QString& path) override;
    // Whether `frame` may close: the main window asks about every modified document of every
    // frame (cancel keeps all of them open), a secondary frame about its own document.
    bool CanCloseFrame(CMainFrame* frame) override;

    // Commands.
    void OnAppAbout();
    void OnFileNewFrame();
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    void OnOpenRecentFile(int index);

private:
    std::unique_ptr<CTamselDoc> CreateDocument();
    CMainFrame* CreateFrame(std::unique_ptr<CTamselDoc> pDoc);
    void OnFrameDestroyed(CMainFrame* frame);
    // OpenDocumentFile, which also says whether the user cancelled the choice of a library's
    // entry (then null is no failure).
    CMainFrame* OpenFile(const QString& path, bool& bCancelled);
    // The pages of a picture or of the library entry the user chooses, as 导入IFS takes them:
    // into the document of the frame in front when it has no pages, else into a new document in
    // a frame of its own; that frame, or null.
    CMainFrame* ImportFile(const QString& path, bool& bCancelled);
    // A file the document reader refuses in which the library reader finds entries.
    static bool IsLibraryFile(const QString& path);
    // Prints the document the command line names without showing a window; the exit status:
    // 0 when the job was handed to the print system.
    int PrintFromCommandLine(const CCommandLineInfo& cmdInfo);

    // What every document of the program reports through and the editors it opens.
    CUiDocumentHost m_documentHost;
    CDialogEditors m_editors;
    CKeyLockState m_keyLocks;
    CRecentFileList m_recentFileList{kRecentFiles};
    QList<CMainFrame*> m_frames;
    CMainFrame* m_pMainWnd = nullptr;
    int m_nExitCode = 1;
};
