#include "CMainFrame.h"

#include "CFrameOwner.h"
#include "base/CommandIds.h"
#include "canvas/CTamselView.h"
#include "dialogs/CIfsInfoDlg.h"
#include "model/CTamselDoc.h"
#include "ui/CKeyLockState.h"
#include "ui/CRecentFileList.h"
#include "ui/DialogItems.h"
#include "ui/DialogUnits.h"
#include "ui/ProfileSettings.h"
#include "ui/ScreenPlacement.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Whether the canvas shows the coloured picture, in the program's profile.
const QString kColourPreviewKey = u"View/ColourPreview"_s;

struct ToolBarButton
{
    int nID; // 0: a separator
    const char16_t* themeIcon;
    QStyle::StandardPixmap styleIcon; // used when the theme has no icon and no picture is given
    const char16_t* bundledIcon;      // our own picture where no standard icon fits
};

constexpr ToolBarButton kToolBar[] = {
    {ID_FILE_NEW, u"document-new", QStyle::SP_FileIcon, nullptr},
    {ID_FILE_OPEN, u"document-open", QStyle::SP_DialogOpenButton, nullptr},
    {ID_FILE_SAVE, u"document-save", QStyle::SP_DialogSaveButton, nullptr},
    {0, nullptr, {}, nullptr},
    {ID_EDIT_CUT, u"edit-cut", {}, u":/icons/toolbar/edit-cut.png"},
    {ID_EDIT_COPY, u"edit-copy", {}, u":/icons/toolbar/edit-copy.png"},
    {ID_EDIT_PASTE, u"edit-paste", {}, u":/icons/toolbar/edit-paste.png"},
    {0, nullptr, {}, nullptr},
    {ID_FILE_PRINT, u"document-print", {}, u":/icons/toolbar/document-print.png"},
    {ID_APP_ABOUT, u"help-about", QStyle::SP_MessageBoxInformation, nullptr},
};

// The console bar's dialog template: one control per row, in template order, which is also the
// tab order; a label without a command has the ID 0. Positions and sizes are in dialog units.
struct ConsoleControl
{
    int nID;
    const char16_t* text;
    int x, y, cx, cy;
};

constexpr ConsoleControl kConsoleTemplate[] = {
    {0, u"控制台", 7, 4, 24, 8},
    {IDC_ADD_PAGE, u"增加页", 39, 1, 31, 14},
    {IDC_DELETE_PAGE, u"删除页", 115, 1, 31, 14},
    {IDC_EDIT_PAGE, u"编辑页", 77, 1, 32, 14},
    {IDC_SHOW_EFFECT, u"显示效果", 282, 3, 46, 10},
    {IDC_EXPORT_IMAGE, u"导出图片", 242, 1, 36, 14},
    {IDC_SAVE_IFS, u"保存IFS", 200, 1, 37, 14},
    {IDC_IMPORT_IFS, u"导入IFS", 154, 1, 37, 14},
    {IDC_WEB_SITE, u"官网", 330, 1, 37, 14},
    {IDC_ONLINE_HELP, u"在线帮助", 372, 1, 37, 14},
};
constexpr QSize kConsoleTemplateSize(414, 16);

struct Accelerator
{
    QKeyCombination keys;
    int nID;
};

const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, ID_EDIT_REDO},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
};

} // namespace

CMainFrame::CMainFrame(CFrameOwner& owner, std::unique_ptr<CTamselDoc> pDoc, bool bMainWindow)
    : m_owner(owner), m_bMainWindow(bMainWindow), m_pDocument(std::move(pDoc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Tamsel基础版1.0"_s);
    // The size the window takes when the user restores it from maximised.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
    setWindowState(Qt::WindowMaximized);
    // Only the main window takes dropped files.
    setAcceptDrops(m_bMainWindow);

    m_pView = new CTamselView(m_pDocument.get(), this);
    setCentralWidget(m_pView);
    m_pView->SetColourPreview(ProfileSettings().value(kColourPreviewKey, false).toBool());
    CreateMenus();
    CreateToolBar();
    CreateConsoleBar();
    CreateStatusBar();
    CreateAccelerators();

    MapCommands(this, {
                          {ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar},
                          {ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar},
                          {IDC_SHOW_EFFECT, &CMainFrame::OnShowEffect},
                          {ID_VIEW_IFS_INFO, &CMainFrame::OnViewIfsInfo},
                          {ID_VIEW_COLOUR_PREVIEW, &CMainFrame::OnViewColourPreview},
                          {ID_EDIT_USE_PROBABILITIES, &CMainFrame::OnUseProbabilities},
                          {ID_EDIT_PROBABILITIES_BY_AREA, &CMainFrame::OnProbabilitiesByArea},
                      });
    MapCommandRules(this, {{ID_EDIT_PROBABILITIES_BY_AREA, &CMainFrame::HasPages}});
    connect(m_pDocument.get(), &CTamselDoc::documentClosing, this, &CMainFrame::DestroyWindow);
    // The check mark and the status bar follow the switch at once, also through undo and redo
    // (the item toggles its own mark when triggered: the document's switch decides).
    connect(m_pDocument.get(), &CTamselDoc::usesProbabilitiesChanged, this,
            &CMainFrame::UpdateCommandUI);
    UpdateRecentFileMenu();
    UpdateCommandUI();
    // The toolbar follows the commands as the framework's idle update does: whenever the
    // event loop has nothing left to do.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &CMainFrame::UpdateCommandUI);
}

CMainFrame::~CMainFrame()
{
    // The view draws from the document: it goes first.
    delete takeCentralWidget();
}

void CMainFrame::CreateMenus()
{
    m_pFileMenu = menuBar()->addMenu(u"文件(&F)"_s);
    AddCommand(m_pFileMenu, ID_FILE_NEW_FRAME, u"新建框架(&F)"_s, u"创建新框架"_s, u"新建框架"_s);
    AddCommand(m_pFileMenu, ID_FILE_NEW, u"新建(&N)\tCtrl+N"_s, u"创建新文档"_s, u"新建"_s);
    AddCommand(m_pFileMenu, ID_FILE_OPEN, u"打开(&O)...\tCtrl+O"_s, u"打开现有文档"_s, u"打开"_s);
    AddCommand(m_pFileMenu, ID_FILE_SAVE, u"保存(&S)\tCtrl+S"_s, u"保存活动文档"_s, u"保存"_s);
    AddCommand(m_pFileMenu, ID_FILE_SAVE_AS, u"另存为(&A)..."_s, u"用新名称保存活动文档"_s,
               u"另存为"_s);
    m_pFileMenu->addSeparator();
    AddCommand(m_pFileMenu, ID_FILE_EXPORT_COLOUR, u"导出彩色图片(&C)..."_s,
               u"把吸引子导出为按映射着色、按点的密度明暗的 PNG 图片"_s, u"导出彩色图片"_s);
    m_pFileMenu->addSeparator();
    AddCommand(m_pFileMenu, ID_FILE_PRINT, u"打印(&P)...\tCtrl+P"_s, u"打印活动文档"_s, u"打印"_s);
    AddCommand(m_pFileMenu, ID_FILE_PRINT_PREVIEW, u"打印预览(&V)"_s, u"显示整页"_s, u"打印预览"_s);
    AddCommand(m_pFileMenu, ID_FILE_PRINT_SETUP, u"打印设置(&R)..."_s,
               u"更改打印机选项和打印选项"_s, u"打印设置"_s);
    m_pFileMenu->addSeparator();
    // The recent files go here, in front of this separator.
    m_pRecentSeparator = m_pFileMenu->addSeparator();
    if (m_bMainWindow)
        AddCommand(m_pFileMenu, ID_APP_EXIT, u"退出(&X)"_s, u"退出应用程序；提示保存文档"_s,
                   u"退出"_s);
    else
        AddCommand(m_pFileMenu, ID_FILE_CLOSE, u"关闭"_s, u"关闭活动文档"_s);
    connect(m_pFileMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);

    QMenu* edit = menuBar()->addMenu(u"编辑(&E)"_s);
    AddCommand(edit, ID_EDIT_UNDO, u"撤消(&U)\tCtrl+Z"_s, u"撤消上一操作"_s, u"撤消"_s);
    AddCommand(edit, ID_EDIT_REDO, u"重做(&R)\tCtrl+Y"_s, u"重做上次撤消的操作"_s, u"重做"_s);
    edit->addSeparator();
    AddCommand(edit, ID_EDIT_CUT, u"剪切(&T)\tCtrl+X"_s, u"剪切所选内容，将其放入剪贴板"_s,
               u"剪切"_s);
    AddCommand(edit, ID_EDIT_COPY, u"复制(&C)\tCtrl+C"_s, u"复制所选内容，将其放入剪贴板"_s,
               u"复制"_s);
    AddCommand(edit, ID_EDIT_PASTE, u"粘贴(&P)\tCtrl+V"_s, u"插入剪贴板内容"_s, u"粘贴"_s);
    edit->addSeparator();
    AddCommand(edit, ID_EDIT_USE_PROBABILITIES, u"按概率选择映射(&M)"_s,
               u"绘图时按各页的概率选择映射；不选时每个映射机会相同，只画前 %1 页"_s.arg(
                   CIfsInfo::kMaxDrawnMaps),
               u"按概率选择映射"_s)
        ->setCheckable(true);
    AddCommand(edit, ID_EDIT_PROBABILITIES_BY_AREA, u"按面积分配概率(&A)"_s,
               u"把每一页的概率设为与它的面积 |ad − bc| 成正比"_s, u"按面积分配概率"_s);

    QMenu* view = menuBar()->addMenu(u"视图(&V)"_s);
    AddCommand(view, ID_VIEW_TOOLBAR, u"工具栏(&T)"_s, u"显示或隐藏工具栏"_s, u"切换工具栏"_s)
        ->setCheckable(true);
    AddCommand(view, ID_VIEW_STATUS_BAR, u"状态栏(&S)"_s, u"显示或隐藏状态栏"_s, u"切换状态栏"_s)
        ->setCheckable(true);
    view->addSeparator();
    AddCommand(view, ID_VIEW_COLOUR_PREVIEW, u"彩色预览(&C)"_s,
               u"在页框后面显示按导出彩色图片的选择着色的吸引子"_s, u"彩色预览"_s)
        ->setCheckable(true);
    AddCommand(view, ID_VIEW_IFS_INFO, u"IFS 信息(&I)..."_s,
               u"显示各页的行列式、压缩比和不动点，以及吸引子的维数"_s, u"IFS 信息"_s);

    QMenu* help = menuBar()->addMenu(u"帮助(&H)"_s);
    AddCommand(help, ID_APP_ABOUT, u"关于 Tamsel(&A)..."_s, u"显示程序信息、版本号和版权信息"_s,
               u"关于"_s);

    QMenu* settings = menuBar()->addMenu(u"设置"_s);
    AddCommand(settings, ID_IMAGE_SETTINGS, u"图片设置"_s);

    for (QMenu* menu : {m_pFileMenu, edit, view, help, settings})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

QAction* CMainFrame::AddCommand(QMenu* menu, int nID, const QString& text, const QString& prompt,
                                const QString& tip)
{
    QAction* action = menu->addAction(text);
    action->setData(nID);
    action->setStatusTip(prompt);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    connect(action, &QAction::triggered, this, [this, nID] { OnCmdMsg(nID); });
    m_commandActions.insert(nID, action);
    return action;
}

void CMainFrame::CreateToolBar()
{
    m_pToolBar = new QToolBar(u"工具栏"_s, this);
    m_pToolBar->setObjectName(u"toolBar"_s);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setAllowedAreas(Qt::TopToolBarArea);
    m_pToolBar->setIconSize(QSize(16, 16));
    for (const ToolBarButton& button : kToolBar) {
        if (!button.nID) {
            m_pToolBar->addSeparator();
            continue;
        }
        const QIcon fallback = button.bundledIcon ? QIcon(QString::fromUtf16(button.bundledIcon))
                                                  : style()->standardIcon(button.styleIcon);
        QAction* action = m_commandActions.value(button.nID);
        action->setIcon(QIcon::fromTheme(QString::fromUtf16(button.themeIcon), fallback));
        // The icon belongs to the toolbar button; the menu keeps its plain text.
        action->setIconVisibleInMenu(false);
        m_pToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

void CMainFrame::CreateConsoleBar()
{
    m_pConsoleBar = new QToolBar(u"控制台"_s, this);
    m_pConsoleBar->setObjectName(u"consoleBar"_s);
    m_pConsoleBar->setFloatable(false);
    m_pConsoleBar->setAllowedAreas(Qt::TopToolBarArea);
    // The dialog bar: its controls where the template puts them, in units of the bar's font.
    auto* dialog = new QWidget(m_pConsoleBar);
    const QFontMetrics metrics = dialog->fontMetrics();
    dialog->setFixedSize(
        DialogUnits::MapDialogRect(metrics, QRect(QPoint(), kConsoleTemplateSize)).size());
    QWidget* previous = nullptr;
    for (const ConsoleControl& control : kConsoleTemplate) {
        const QString text = QString::fromUtf16(control.text);
        const QRect geometry = DialogUnits::MapDialogRect(
            metrics, QRect(control.x, control.y, control.cx, control.cy));
        if (!control.nID) {
            (new QLabel(text, dialog))->setGeometry(geometry);
            continue;
        }
        QAbstractButton* button = nullptr;
        if (control.nID == IDC_SHOW_EFFECT)
            button = m_pShowEffectBox = new QCheckBox(text, dialog);
        else
            button = new QPushButton(text, dialog);
        button->setGeometry(geometry);
        button->setFocusPolicy(Qt::StrongFocus);
        DialogItems::SetDlgCtrlID(button, control.nID);
        const int nID = control.nID;
        connect(button, &QAbstractButton::clicked, this, [this, nID] { OnCmdMsg(nID); });
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    m_pConsoleBar->addWidget(dialog);
    addToolBar(Qt::TopToolBarArea, m_pConsoleBar);
}

void CMainFrame::OnShowEffect()
{
    if (m_pView)
        m_pView->SetEffectShown(m_pShowEffectBox->isChecked());
}

void CMainFrame::CreateStatusBar()
{
    statusBar()->addWidget(new QLabel(u"就绪"_s, statusBar()), 1);
    // Which rule draws the picture, beside the lock keys: the canvas shows the result of it.
    m_pRuleIndicator = new QLabel(statusBar());
    m_pRuleIndicator->setObjectName(u"mapRule"_s);
    m_pRuleIndicator->setFrameShape(QFrame::Panel);
    m_pRuleIndicator->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(m_pRuleIndicator);
    const QString texts[] = {u"CAP"_s, u"NUM"_s, u"SCRL"_s};
    for (int i = 0; i < 3; ++i) {
        auto* indicator = new QLabel(statusBar());
        indicator->setAccessibleName(texts[i]);
        indicator->setAlignment(Qt::AlignCenter);
        indicator->setFrameShape(QFrame::Panel);
        indicator->setFrameShadow(QFrame::Sunken);
        indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(texts[i]) + 12);
        statusBar()->addPermanentWidget(indicator);
        m_pIndicators[i] = indicator;
    }
    connect(&m_owner.KeyLocks(), &CKeyLockState::changed, this, &CMainFrame::UpdateIndicators);
    UpdateIndicators();
}

void CMainFrame::UpdateIndicators()
{
    const CKeyLockState& locks = m_owner.KeyLocks();
    const bool on[] = {locks.IsCapsLockOn(), locks.IsNumLockOn(), locks.IsScrollLockOn()};
    for (int i = 0; i < 3; ++i)
        m_pIndicators[i]->setText(on[i] ? m_pIndicators[i]->accessibleName() : QString());
}

void CMainFrame::CreateAccelerators()
{
    for (const Accelerator& accelerator : kAccelerators) {
        auto* shortcut = new QShortcut(QKeySequence(accelerator.keys), this);
        const int nID = accelerator.nID;
        connect(shortcut, &QShortcut::activated, this, [this, nID] { OnCmdMsg(nID); });
    }
}

void CMainFrame::UpdateRecentFileMenu()
{
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    const QStringList& paths = m_owner.RecentFiles().Paths();
    if (paths.isEmpty()) {
        QAction* placeholder = new QAction(u"最近的文件"_s, m_pFileMenu);
        placeholder->setData(ID_FILE_MRU_FILE1);
        placeholder->setStatusTip(u"打开此文档"_s);
        placeholder->setEnabled(false);
        m_recentActions << placeholder;
    }
    for (int i = 0; i < paths.size(); ++i) {
        const int nID = ID_FILE_MRU_FILE1 + i;
        QAction* entry = new QAction(
            u"&%1 %2"_s.arg(i + 1).arg(CRecentFileList::GetDisplayName(paths[i])), m_pFileMenu);
        entry->setData(nID);
        entry->setStatusTip(u"打开此文档"_s);
        connect(entry, &QAction::triggered, this, [this, nID] { OnCmdMsg(nID); });
        m_recentActions << entry;
    }
    m_pFileMenu->insertActions(m_pRecentSeparator, m_recentActions);
}

std::array<CCmdTarget*, 4> CMainFrame::CommandRoute() const
{
    // The frame is asked for its own table like the others; the const only guards the route.
    return {m_pView, m_pDocument.get(), const_cast<CMainFrame*>(this), &m_owner.AppCommands()};
}

bool CMainFrame::OnCmdMsg(int nID)
{
    const auto route = CommandRoute();
    return std::any_of(route.begin(), route.end(),
                       [nID](CCmdTarget* target) { return target->CCmdTarget::OnCmdMsg(nID); });
}

bool CMainFrame::HasCommandHandler(int nID) const
{
    const auto route = CommandRoute();
    return std::any_of(route.begin(), route.end(), [nID](const CCmdTarget* target) {
        return target->CCmdTarget::HasCommandHandler(nID);
    });
}

bool CMainFrame::IsCommandEnabled(int nID) const
{
    for (const CCmdTarget* target : CommandRoute())
        if (target->CCmdTarget::HasCommandHandler(nID))
            return target->CCmdTarget::IsCommandEnabled(nID);
    return false;
}

void CMainFrame::UpdateCommandUI()
{
    for (auto it = m_commandActions.cbegin(); it != m_commandActions.cend(); ++it)
        it.value()->setEnabled(IsCommandEnabled(it.key()));
    m_commandActions.value(ID_VIEW_TOOLBAR)->setChecked(!m_pToolBar->isHidden());
    m_commandActions.value(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
    m_commandActions.value(ID_EDIT_USE_PROBABILITIES)->setChecked(m_pDocument->UsesProbabilities());
    m_commandActions.value(ID_VIEW_COLOUR_PREVIEW)->setChecked(m_pView->IsColourPreview());
    m_pRuleIndicator->setText(CIfsInfoDlg::MapRuleText(*m_pDocument));
    // A check box is never disabled; push buttons follow their commands.
    const auto buttons = m_pConsoleBar->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        button->setEnabled(IsCommandEnabled(DialogItems::GetDlgCtrlID(button)));
}

void CMainFrame::OnViewToolBar()
{
    m_pToolBar->setHidden(!m_pToolBar->isHidden());
    ArrangeBars();
    UpdateCommandUI();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ArrangeBars();
}

void CMainFrame::ArrangeBars()
{
    // As the bands of a rebar: the console bar shares the toolbar's row while both fit whole,
    // and starts a row of its own in a narrower window rather than hide its controls.
    const int needed = (m_pToolBar->isHidden() ? 0 : m_pToolBar->sizeHint().width()) +
                       m_pConsoleBar->sizeHint().width();
    const bool bOwnRow = needed > width();
    if (bOwnRow == toolBarBreak(m_pConsoleBar))
        return;
    if (bOwnRow)
        insertToolBarBreak(m_pConsoleBar);
    else
        removeToolBarBreak(m_pConsoleBar);
}

void CMainFrame::OnViewStatusBar()
{
    statusBar()->setHidden(!statusBar()->isHidden());
    UpdateCommandUI();
}

void CMainFrame::OnUseProbabilities()
{
    m_pDocument->SetUsesProbabilities(!m_pDocument->UsesProbabilities());
}

void CMainFrame::OnProbabilitiesByArea()
{
    m_pDocument->OnProbabilitiesByArea();
}

bool CMainFrame::HasPages() const
{
    return m_pDocument->GetPageHead();
}

void CMainFrame::OnViewIfsInfo()
{
    if (!m_pIfsInfo) {
        m_pIfsInfo = new CIfsInfoDlg(*m_pDocument, this);
        PlaceBesideCanvas(m_pIfsInfo);
    }
    // Shown again, it stays where the user last put it.
    m_pIfsInfo->show();
    m_pIfsInfo->raise();
    m_pIfsInfo->activateWindow();
}

void CMainFrame::OnViewColourPreview()
{
    const bool on = !m_pView->IsColourPreview();
    ProfileSettings().setValue(kColourPreviewKey, on);
    m_pView->SetColourPreview(on);
    UpdateCommandUI();
}

void CMainFrame::PlaceBesideCanvas(QWidget* window) const
{
    // Centred, as Qt would put it, the window covers the pages: it goes to the lower right
    // corner of this frame instead, where the canvas has only its grid. Not yet shown, it has
    // no frame of its own: it takes this frame's.
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame(geometry().left() - frameGeometry().left(),
                         geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    const QSize framed = window->size().grownBy(frame).boundedTo(available.size());
    window->resize(framed.shrunkBy(frame));
    const QRect mine = frameGeometry().intersected(available);
    const QRect outer(
        QPoint(mine.right() + 1 - framed.width(), mine.bottom() + 1 - framed.height()), framed);
    window->move(KeepOnScreen(outer, available));
}

void CMainFrame::DestroyWindow()
{
    m_bClosing = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_bClosing && !m_owner.CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    m_bClosing = true;
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            m_owner.OpenDocumentFile(url.toLocalFile());
}
