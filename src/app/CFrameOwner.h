#pragma once

class CCmdTarget;
class CKeyLockState;
class CMainFrame;
class CRecentFileList;
class QString;

// What a frame needs of the application that owns it: the last target of its command route,
// the lock keys and recent files its bars show, the question before it closes and the opening
// of files dropped on it. The application implements it, so the frame never sees the
// application itself.
class CFrameOwner
{
public:
    // The application's command table, asked after the view, the document and the frame.
    virtual CCmdTarget& AppCommands() = 0;
    virtual const CKeyLockState& KeyLocks() const = 0;
    virtual const CRecentFileList& RecentFiles() const = 0;
    // Whether `frame` may close; the owner asks about the documents this closes.
    virtual bool CanCloseFrame(CMainFrame* frame) = 0;
    // Opens a document file in a frame of its own; null when it cannot be read.
    virtual CMainFrame* OpenDocumentFile(const QString& path) = 0;

protected:
    ~CFrameOwner() = default;
};
