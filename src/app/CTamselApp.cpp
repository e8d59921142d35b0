#include "CTamselApp.h"

#include "CCommandLineInfo.h"
#include "CMainFrame.h"
#include "CommandLineOptions.h"
#include "base/CommandIds.h"
#include "base/Random.h"
#include "canvas/CTamselView.h"
#include "dialogs/CAboutDlg.h"
#include "model/CDocumentFile.h"
#include "model/CFlameFile.h"
#include "model/CIfsLibrary.h"
#include "model/CIfsPicture.h"
#include "model/CTamselDoc.h"
#include "print/CPrinterDefaults.h"
#include "ui/CConsoleUiServices.h"
#include "ui/CUiServices.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPrinter>
#include <QResizeEvent>

#include <ctime>

using namespace Qt::StringLiterals;

CTamselApp::CTamselApp()
{
    QtTranslations::Install();
    // The resources live in the static UI library, whose initialiser the linker would drop.
    Q_INIT_RESOURCE(tamsel);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(u":/icons/hicolor/%1x%1/apps/tamsel.png"_s.arg(size));
    QApplication::setWindowIcon(icon);
    MapCommands(this, {
                          {ID_APP_ABOUT, &CTamselApp::OnAppAbout},
                          {ID_FILE_NEW_FRAME, &CTamselApp::OnFileNewFrame},
                          {ID_FILE_NEW, &CTamselApp::OnFileNew},
                          {ID_FILE_OPEN, &CTamselApp::OnFileOpen},
                          {ID_FILE_PRINT_SETUP, &CTamselApp::OnFilePrintSetup},
                          {ID_APP_EXIT, &CTamselApp::OnAppExit},
                      });
    for (int nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_LAST; ++nID)
        MapCommand(nID, [this, nID] { OnOpenRecentFile(nID - ID_FILE_MRU_FILE1); });
}

CTamselApp::~CTamselApp()
{
    const QList<CMainFrame*> frames = m_frames;
    m_frames.clear();
    for (CMainFrame* frame : frames) {
        disconnect(frame, nullptr, this, nullptr);
        delete frame;
    }
}

bool CTamselApp::InitInstance(const QStringList& arguments)
{
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseCommandLine(arguments);
    return InitInstance(cmdInfo);
}

bool CTamselApp::InitInstance(const CCommandLineInfo& cmdInfo)
{
    // An option the program does not know is a line on standard error, as for the commands
    // without a window, and no window.
    if (!cmdInfo.m_strUnknownOption.isEmpty()) {
        m_nExitCode = CommandLineOptions::UsageError(
            CommandLineOptions::UnknownOptions({cmdInfo.m_strUnknownOption}));
        return false;
    }
    if (cmdInfo.IsPrint()) {
        m_nExitCode = PrintFromCommandLine(cmdInfo);
        return false;
    }
    if (!cmdInfo.m_strError.isEmpty()) {
        CUiServices::Instance().MessageBox(cmdInfo.m_strError);
        return false;
    }
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew) {
        OnFileNew();
    } else {
        bool bCancelled = false;
        if (!OpenFile(cmdInfo.m_strFileName, bCancelled)) {
            if (!bCancelled)
                return false;
            // No entry of the library chosen: the program starts as without a file.
            OnFileNew();
        }
    }
    // Seeded only now that the first document exists.
    Random::Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    m_pMainWnd->showMaximized();
    return true;
}

int CTamselApp::PrintFromCommandLine(const CCommandLineInfo& cmdInfo)
{
    // Every message of this run is a line on standard error: there is no window to show it.
    CConsoleUiServices console;
    if (!cmdInfo.m_strError.isEmpty()) {
        console.MessageBox(cmdInfo.m_strError, CUiServices::Buttons::Ok, nullptr);
        return 2;
    }
    CPrinterDefaults& printer = CPrinterDefaults::Instance();
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo)
        printer.SetPrinterName(cmdInfo.m_strPrinterName);
    if (const QString problem = printer.Problem(); !problem.isEmpty()) {
        console.MessageBox(problem, CUiServices::Buttons::Ok, nullptr);
        return 1;
    }
    // A library's entry is chosen in a window, which this run does not show.
    if (IsLibraryFile(cmdInfo.m_strFileName)) {
        console.MessageBox(
            tr("“%1”是 IFS 库，不能直接打印：请在窗口中打开它，选择一个条目后再打印。")
                .arg(QDir::toNativeSeparators(cmdInfo.m_strFileName)),
            CUiServices::Buttons::Ok, nullptr);
        return 1;
    }
    CMainFrame* frame = OpenDocumentFile(cmdInfo.m_strFileName);
    if (!frame)
        return 1;
    Random::Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    // A window that is never shown has no client area to measure: the canvas takes the extent
    // of the drawing area, so that the whole of it is printed, and learns it as a shown view
    // would, from a size event.
    CTamselView* view = frame->GetActiveView();
    const QSize canvas(CTamselView::kDrawingArea.right() + 1,
                       CTamselView::kDrawingArea.bottom() + 1);
    view->resize(canvas);
    QResizeEvent sizeEvent(canvas, QSize());
    QCoreApplication::sendEvent(view, &sizeEvent);
    return view->OnFilePrintDirect() ? 0 : 1;
}

void CTamselApp::OnFilePrintSetup()
{
    CPrinterDefaults& defaults = CPrinterDefaults::Instance();
    QPrinter printer(QPrinter::HighResolution);
    defaults.Apply(printer);
    if (CUiServices::Instance().ExecPrintSetupDialog(printer, QApplication::activeWindow()))
        defaults.Remember(printer);
}

std::unique_ptr<CTamselDoc> CTamselApp::CreateDocument()
{
    auto doc = std::make_unique<CTamselDoc>(m_documentHost, &m_editors);
    connect(doc.get(), &CTamselDoc::pathNameChanged, this,
            [this](const QString& path) { m_recentFileList.Add(path); });
    return doc;
}

CMainFrame* CTamselApp::CreateFrame(std::unique_ptr<CTamselDoc> pDoc)
{
    const bool bMainWindow = !m_pMainWnd;
    auto* frame = new CMainFrame(*this, std::move(pDoc), bMainWindow);
    m_frames.append(frame);
    connect(frame, &QObject::destroyed, this, [this, frame] { OnFrameDestroyed(frame); });
    // The main window is shown by the start-up, every other frame at once.
    if (bMainWindow)
        m_pMainWnd = frame;
    else
        frame->show();
    return frame;
}

void CTamselApp::OnFrameDestroyed(CMainFrame* frame)
{
    m_frames.removeOne(frame);
    if (frame != m_pMainWnd)
        return;
    // The main window has closed: every other frame goes with it, and so does the program.
    m_pMainWnd = nullptr;
    for (CMainFrame* other : std::as_const(m_frames))
        other->DestroyWindow();
    QCoreApplication::quit();
}

CMainFrame* CTamselApp::OpenDocumentFile(const QString& path)
{
    bool bCancelled = false;
    return OpenFile(path, bCancelled);
}

CMainFrame* CTamselApp::OpenFile(const QString& path, bool& bCancelled)
{
    bCancelled = false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (CMainFrame* frame : std::as_const(m_frames)) {
        if (frame->GetActiveDocument()->GetPathName() == absolute) {
            frame->raise();
            frame->activateWindow();
            return frame;
        }
    }
    if (CIfsPicture::IsPngFile(absolute) || CFlameFile::IsFlameFile(absolute) ||
        IsLibraryFile(absolute))
        return ImportFile(absolute, bCancelled);
    std::unique_ptr<CTamselDoc> doc = CreateDocument();
    if (!doc->OnOpenDocument(absolute))
        return nullptr;
    return CreateFrame(std::move(doc));
}

CMainFrame* CTamselApp::ImportFile(const QString& path, bool& bCancelled)
{
    // The frame in front; while another program's window is (a file manager a file was dragged
    // from), the main window, the only one that takes dropped files.
    auto* frame = qobject_cast<CMainFrame*>(QApplication::activeWindow());
    if (!frame)
        frame = m_pMainWnd;
    std::unique_ptr<CTamselDoc> created;
    CTamselDoc* doc = frame ? frame->GetActiveDocument() : nullptr;
    if (!doc || doc->GetPageHead()) {
        created = CreateDocument();
        doc = created.get();
    }
    QString error;
    if (!doc->ImportIfs(path, error)) {
        // An empty reason: the user cancelled the chooser of the library's entries.
        bCancelled = error.isEmpty();
        if (!bCancelled)
            CUiServices::Instance().MessageBox(error);
        return nullptr;
    }
    return created ? CreateFrame(std::move(created)) : frame;
}

bool CTamselApp::IsLibraryFile(const QString& path)
{
    // A document stays a document whatever else its text might be read as.
    QList<CDocumentFile::Coefficients> pages;
    QString error;
    if (CDocumentFile::Read(path, pages, error))
        return false;
    CIfsLibrary library;
    return library.Load(path, error) && !library.IsEmpty();
}

bool CTamselApp::CanCloseFrame(CMainFrame* frame)
{
    if (frame != m_pMainWnd)
        return frame->GetActiveDocument()->SaveModified(frame);
    const QList<CMainFrame*> frames = m_frames;
    return std::all_of(frames.cbegin(), frames.cend(), [](CMainFrame* each) {
        CTamselDoc* doc = each->GetActiveDocument();
        // The question names only the title: the window in front shows which document it means.
        if (doc->IsModified()) {
            each->raise();
            each->activateWindow();
        }
        return doc->SaveModified(each);
    });
}

void CTamselApp::OnAppAbout()
{
    CAboutDlg dialog(QApplication::activeWindow());
    CUiServices::Instance().ExecDialog(dialog);
}

void CTamselApp::OnFileNewFrame()
{
    CreateFrame(CreateDocument());
}

void CTamselApp::OnFileNew()
{
    auto* frame = qobject_cast<CMainFrame*>(QApplication::activeWindow());
    if (!frame) {
        CreateFrame(CreateDocument());
        return;
    }
    CTamselDoc* doc = frame->GetActiveDocument();
    if (doc->SaveModified(frame))
        doc->OnNewDocument();
}

void CTamselApp::OnFileOpen()
{
    const QString path = CUiServices::Instance().GetOpenFileName(QApplication::activeWindow(),
                                                                 CDocumentFile::DialogFilter());
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CTamselApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->close();
}

void CTamselApp::OnOpenRecentFile(int index)
{
    if (index < 0 || index >= m_recentFileList.Paths().size())
        return;
    const QString path = m_recentFileList.Paths()[index];
    // A file that can no longer be opened leaves the list; a library whose chooser was
    // cancelled stays.
    bool bCancelled = false;
    if (!OpenFile(path, bCancelled) && !bCancelled)
        m_recentFileList.Remove(index);
}
