#pragma once

#include "base/CCmdTarget.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class CFrameOwner;
class CIfsInfoDlg;
class CTamselDoc;
class CTamselView;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolBar;
namespace QtTranslations {
enum class Language;
}

// The top-level window of one document: menu, toolbar, console bar, status bar and the canvas
// view. Every command from the menu, the keys, the toolbar or the console bar enters here and
// is offered to the view, the document, the frame and the application, in that order.
class CMainFrame : public QMainWindow, public CCmdTarget
{
    Q_OBJECT

public:
    // The first frame of the application is its main window; every later one is secondary.
    // `owner` outlives the frame.
    CMainFrame(CFrameOwner& owner, std::unique_ptr<CTamselDoc> pDoc, bool bMainWindow);
    ~CMainFrame() override;

    CTamselDoc* GetActiveDocument() const { return m_pDocument.get(); }
    CTamselView* GetActiveView() const { return m_pView; }
    bool IsMainWindow() const { return m_bMainWindow; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QToolBar* GetConsoleBar() const { return m_pConsoleBar; }

    bool OnCmdMsg(int nID) override;
    bool HasCommandHandler(int nID) const override;
    // The first target on the route that handles the command decides.
    bool IsCommandEnabled(int nID) const override;
    // Enables each command's item, button and control exactly when its route handles it and
    // it applies, and sets the bar toggles' check marks. Runs whenever the program turns idle.
    void UpdateCommandUI();
    // Closes the window without asking anything: its document has already agreed.
    void DestroyWindow();

    // Commands of the frame.
    void OnViewToolBar();
    void OnViewStatusBar();
    // Opens the IFS 信息 window of the document, or brings it to the front.
    void OnViewIfsInfo();
    // "彩色预览" turns the canvas's coloured picture on or off, and the profile remembers it
    // for the windows opened later.
    void OnViewColourPreview();
    // "按概率选择映射" turns the document's switch over, "按面积分配概率" sets the pages'
    // probabilities from their areas; each is one undo step of the document.
    void OnUseProbabilities();
    void OnProbabilitiesByArea();

    // The bars have no toggles besides the View menu's.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateConsoleBar();
    void CreateStatusBar();
    // Command 1018: the view shows the effect exactly while the console bar's "显示效果" is
    // ticked.
    void OnShowEffect();
    void CreateAccelerators();
    // "语言 / Language" in the 设置 menu: the languages, the one the profile keeps ticked, and
    // the note that a choice takes effect at the next start.
    void CreateLanguageMenu(QMenu* settings);
    void UpdateLanguageMenu();
    // Keeps `language` in the profile for the next start, and says so when it is not the one
    // the program speaks now.
    void OnChooseLanguage(QtTranslations::Language language);
    // Widens the console bar's controls whose texts do not fit the template's sizes, moving
    // those to their right over; the bar's size grown by as much from `size`.
    static QSize FitConsoleControls(const QList<QWidget*>& controls, QList<QRect>& geometries,
                                    QSize size);
    // The width a control's text needs, with the control's own frame, indicator and margins.
    static int TextWidth(const QWidget* control);
    QAction* AddCommand(QMenu* menu, int nID, const QString& text, const QString& prompt = {},
                        const QString& tip = {});
    void UpdateRecentFileMenu();
    // Puts `window`, not yet shown, at this frame's lower right corner, on the screen.
    void PlaceBesideCanvas(QWidget* window) const;
    void UpdateIndicators();
    bool HasPages() const;
    void ArrangeBars();
    // The route of every command, in order: the view, the document, this frame and the
    // application (through the owner). Each target answers from its own command table.
    std::array<CCmdTarget*, 4> CommandRoute() const;

    CFrameOwner& m_owner;
    const bool m_bMainWindow;
    bool m_bClosing = false;
    std::unique_ptr<CTamselDoc> m_pDocument;
    CTamselView* m_pView = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QToolBar* m_pConsoleBar = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QMenu* m_pLanguageMenu = nullptr;
    QAction* m_pRecentSeparator = nullptr;
    QList<QAction*> m_recentActions;
    QLabel* m_pIndicators[3] = {};
    QLabel* m_pRuleIndicator = nullptr;
    QCheckBox* m_pShowEffectBox = nullptr;
    QHash<int, QAction*> m_commandActions;
    QPointer<CIfsInfoDlg> m_pIfsInfo;
};
