#include "CMainFrame.h"

#include "CFrameOwner.h"
#include "base/CommandIds.h"
#include "canvas/CTamselView.h"
#include "dialogs/CIfsInfoDlg.h"
#include "model/CTamselDoc.h"
#include "ui/CKeyLockState.h"
#include "ui/CRecentFileList.h"
#include "ui/CUiServices.h"
#include "ui/DialogItems.h"
#include "ui/DialogUnits.h"
#include "ui/ProfileSettings.h"
#include "ui/QtTranslations.h"
#include "ui/ScreenPlacement.h"

#include <QAbstractEventDispatcher>
#include <QActionGroup>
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
#include <numeric>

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
    const char* text; // translated where it is shown
    int x, y, cx, cy;
};

constexpr ConsoleControl kConsoleTemplate[] = {
    {0, QT_TRANSLATE_NOOP("CMainFrame", "控制台"), 7, 4, 24, 8},
    {IDC_ADD_PAGE, QT_TRANSLATE_NOOP("CMainFrame", "增加页"), 39, 1, 31, 14},
    {IDC_DELETE_PAGE, QT_TRANSLATE_NOOP("CMainFrame", "删除页"), 115, 1, 31, 14},
    {IDC_EDIT_PAGE, QT_TRANSLATE_NOOP("CMainFrame", "编辑页"), 77, 1, 32, 14},
    {IDC_SHOW_EFFECT, QT_TRANSLATE_NOOP("CMainFrame", "显示效果"), 282, 3, 46, 10},
    {IDC_EXPORT_IMAGE, QT_TRANSLATE_NOOP("CMainFrame", "导出图片"), 242, 1, 36, 14},
    {IDC_SAVE_IFS, QT_TRANSLATE_NOOP("CMainFrame", "保存IFS"), 200, 1, 37, 14},
    {IDC_IMPORT_IFS, QT_TRANSLATE_NOOP("CMainFrame", "导入IFS"), 154, 1, 37, 14},
    {IDC_WEB_SITE, QT_TRANSLATE_NOOP("CMainFrame", "官网"), 330, 1, 37, 14},
    {IDC_ONLINE_HELP, QT_TRANSLATE_NOOP("CMainFrame", "在线帮助"), 372, 1, 37, 14},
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
    {QKeyCombination(Qt::Key_F1), IDC_ONLINE_HELP},
};

// The languages the language menu offers, in its order.
constexpr QtTranslations::Language kLanguages[] = {QtTranslations::Language::Chinese,
                                                   QtTranslations::Language::English};

} // namespace

CMainFrame::CMainFrame(CFrameOwner& owner, std::unique_ptr<CTamselDoc> pDoc, bool bMainWindow)
    : m_owner(owner), m_bMainWindow(bMainWindow), m_pDocument(std::move(pDoc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Tamsel基础版1.0"));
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
    m_pFileMenu = menuBar()->addMenu(tr("文件(&F)"));
    AddCommand(m_pFileMenu, ID_FILE_NEW_FRAME, tr("新建框架(&F)"), tr("创建新框架"),
               tr("新建框架"));
    AddCommand(m_pFileMenu, ID_FILE_NEW, tr("新建(&N)\tCtrl+N"), tr("创建新文档"), tr("新建"));
    AddCommand(m_pFileMenu, ID_FILE_OPEN, tr("打开(&O)...\tCtrl+O"), tr("打开现有文档"),
               tr("打开"));
    AddCommand(m_pFileMenu, ID_FILE_SAVE, tr("保存(&S)\tCtrl+S"), tr("保存活动文档"), tr("保存"));
    AddCommand(m_pFileMenu, ID_FILE_SAVE_AS, tr("另存为(&A)..."), tr("用新名称保存活动文档"),
               tr("另存为"))
        ->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    m_pFileMenu->addSeparator();
    AddCommand(m_pFileMenu, ID_FILE_EXPORT_COLOUR, tr("导出彩色图片(&C)..."),
               tr("把吸引子导出为按映射着色、按点的密度明暗的 PNG 图片"), tr("导出彩色图片"));
    AddCommand(m_pFileMenu, ID_FILE_EXPORT_FLAME, tr("导出火焰(&L)..."),
               tr("把画图用的页导出为 flam3 及同类程序读取的火焰文件"), tr("导出火焰"));
    AddCommand(m_pFileMenu, ID_FILE_EXPORT_FRAMES, tr("导出页框(SVG/PDF)..."),
               tr("把画布上的页框、网格与坐标轴导出为 SVG 或 PDF 矢量图"), tr("导出页框"));
    m_pFileMenu->addSeparator();
    AddCommand(m_pFileMenu, ID_FILE_PRINT, tr("打印(&P)...\tCtrl+P"), tr("打印活动文档"),
               tr("打印"));
    AddCommand(m_pFileMenu, ID_FILE_PRINT_PREVIEW, tr("打印预览(&V)"), tr("显示整页"),
               tr("打印预览"));
    AddCommand(m_pFileMenu, ID_FILE_PRINT_SETUP, tr("打印设置(&R)..."),
               tr("更改打印机选项和打印选项"), tr("打印设置"));
    m_pFileMenu->addSeparator();
    // The recent files go here, in front of this separator.
    m_pRecentSeparator = m_pFileMenu->addSeparator();
    // The item's own shortcut; the other frame's key is an accelerator (CreateAccelerators).
    if (m_bMainWindow)
        AddCommand(m_pFileMenu, ID_APP_EXIT, tr("退出(&X)"), tr("退出应用程序；提示保存文档"),
                   tr("退出"))
            ->setShortcut(Qt::CTRL | Qt::Key_Q);
    else
        AddCommand(m_pFileMenu, ID_FILE_CLOSE, tr("关闭"), tr("关闭活动文档"))
            ->setShortcut(Qt::CTRL | Qt::Key_W);
    connect(m_pFileMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);

    QMenu* edit = menuBar()->addMenu(tr("编辑(&E)"));
    AddCommand(edit, ID_EDIT_UNDO, tr("撤消(&U)\tCtrl+Z"), tr("撤消上一操作"), tr("撤消"));
    AddCommand(edit, ID_EDIT_REDO, tr("重做(&R)\tCtrl+Y"), tr("重做上次撤消的操作"), tr("重做"));
    edit->addSeparator();
    AddCommand(edit, ID_EDIT_CUT, tr("剪切(&T)\tCtrl+X"), tr("剪切所选内容，将其放入剪贴板"),
               tr("剪切"));
    AddCommand(edit, ID_EDIT_COPY, tr("复制(&C)\tCtrl+C"), tr("复制所选内容，将其放入剪贴板"),
               tr("复制"));
    AddCommand(edit, ID_EDIT_PASTE, tr("粘贴(&P)\tCtrl+V"), tr("插入剪贴板内容"), tr("粘贴"));
    edit->addSeparator();
    AddCommand(edit, ID_EDIT_USE_PROBABILITIES, tr("按概率选择映射(&M)"),
               tr("绘图时按各页的概率选择映射；不选时每个映射机会相同，只画前 %1 页")
                   .arg(CIfsInfo::kMaxDrawnMaps),
               tr("按概率选择映射"))
        ->setCheckable(true);
    AddCommand(edit, ID_EDIT_PROBABILITIES_BY_AREA, tr("按面积分配概率(&A)"),
               tr("把每一页的概率设为与它的面积 |ad − bc| 成正比"), tr("按面积分配概率"));

    QMenu* view = menuBar()->addMenu(tr("视图(&V)"));
    AddCommand(view, ID_VIEW_TOOLBAR, tr("工具栏(&T)"), tr("显示或隐藏工具栏"), tr("切换工具栏"))
        ->setCheckable(true);
    AddCommand(view, ID_VIEW_STATUS_BAR, tr("状态栏(&S)"), tr("显示或隐藏状态栏"), tr("切换状态栏"))
        ->setCheckable(true);
    view->addSeparator();
    AddCommand(view, ID_VIEW_COLOUR_PREVIEW, tr("彩色预览(&C)"),
               tr("在页框后面显示按导出彩色图片的选择着色的吸引子"), tr("彩色预览"))
        ->setCheckable(true);
    AddCommand(view, ID_VIEW_IFS_INFO, tr("IFS 信息(&I)..."),
               tr("显示各页的行列式、压缩比和不动点，以及吸引子的维数"), tr("IFS 信息"));

    QMenu* help = menuBar()->addMenu(tr("帮助(&H)"));
    AddCommand(help, ID_APP_ABOUT, tr("关于 Tamsel(&A)..."), tr("显示程序信息、版本号和版权信息"),
               tr("关于"));

    QMenu* settings = menuBar()->addMenu(tr("设置(&S)"));
    AddCommand(settings, ID_IMAGE_SETTINGS, tr("图片设置"));
    settings->addSeparator();
    CreateLanguageMenu(settings);

    for (QMenu* menu : {m_pFileMenu, edit, view, help, settings})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::CreateLanguageMenu(QMenu* settings)
{
    // Named in both languages, so that it is found whichever one the program speaks.
    m_pLanguageMenu = settings->addMenu(tr("语言 / Language(&L)"));
    m_pLanguageMenu->setObjectName(u"languageMenu"_s);
    auto* group = new QActionGroup(m_pLanguageMenu);
    for (const QtTranslations::Language language : kLanguages) {
        QAction* item = m_pLanguageMenu->addAction(QtTranslations::NativeName(language));
        item->setObjectName(u"language_"_s + QtTranslations::Code(language));
        item->setCheckable(true);
        item->setActionGroup(group);
        connect(item, &QAction::triggered, this, [this, language] { OnChooseLanguage(language); });
    }
    m_pLanguageMenu->addSeparator();
    m_pLanguageMenu->addAction(tr("下次启动时生效"))->setEnabled(false);
    connect(m_pLanguageMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateLanguageMenu);
    connect(settings, &QMenu::aboutToShow, this, &CMainFrame::UpdateLanguageMenu);
    UpdateLanguageMenu();
}

void CMainFrame::UpdateLanguageMenu()
{
    const QString saved = u"language_"_s + QtTranslations::Code(QtTranslations::Saved());
    for (QAction* item : m_pLanguageMenu->actions())
        if (item->isCheckable())
            item->setChecked(item->objectName() == saved);
}

void CMainFrame::OnChooseLanguage(QtTranslations::Language language)
{
    QtTranslations::Save(language);
    UpdateLanguageMenu();
    // The windows keep the language they were made in: the choice counts from the next start.
    if (language != QtTranslations::Installed())
        CUiServices::Instance().MessageBox(language == QtTranslations::Language::English
                                               ? tr("下次启动 Tamsel 时，界面将使用英文。")
                                               : tr("下次启动 Tamsel 时，界面将使用中文。"),
                                           CUiServices::Buttons::Ok, this);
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
    m_pToolBar = new QToolBar(tr("工具栏"), this);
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
    m_pConsoleBar = new QToolBar(tr("控制台"), this);
    m_pConsoleBar->setObjectName(u"consoleBar"_s);
    m_pConsoleBar->setFloatable(false);
    m_pConsoleBar->setAllowedAreas(Qt::TopToolBarArea);
    // The dialog bar: its controls where the template puts them, in units of the bar's font.
    auto* dialog = new QWidget(m_pConsoleBar);
    const QFontMetrics metrics = dialog->fontMetrics();
    QList<QWidget*> controls;
    QList<QRect> geometries;
    QWidget* previous = nullptr;
    for (const ConsoleControl& control : kConsoleTemplate) {
        const QString text = tr(control.text);
        geometries << DialogUnits::MapDialogRect(
            metrics, QRect(control.x, control.y, control.cx, control.cy));
        if (!control.nID) {
            controls << new QLabel(text, dialog);
            continue;
        }
        QAbstractButton* button = nullptr;
        if (control.nID == IDC_SHOW_EFFECT)
            button = m_pShowEffectBox = new QCheckBox(text, dialog);
        else
            button = new QPushButton(text, dialog);
        controls << button;
        button->setFocusPolicy(Qt::StrongFocus);
        DialogItems::SetDlgCtrlID(button, control.nID);
        const int nID = control.nID;
        connect(button, &QAbstractButton::clicked, this, [this, nID] { OnCmdMsg(nID); });
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    const QSize size = FitConsoleControls(
        controls, geometries,
        DialogUnits::MapDialogRect(metrics, QRect(QPoint(), kConsoleTemplateSize)).size());
    for (qsizetype i = 0; i < controls.size(); ++i)
        controls[i]->setGeometry(geometries[i]);
    dialog->setFixedSize(size);
    m_pConsoleBar->addWidget(dialog);
    addToolBar(Qt::TopToolBarArea, m_pConsoleBar);
}

QSize CMainFrame::FitConsoleControls(const QList<QWidget*>& controls, QList<QRect>& geometries,
                                     QSize size)
{
    // Left to right, each control as wide as the template makes it or, where its text is
    // longer (another language's), as its text needs; the controls to its right move over.
    QList<qsizetype> order(controls.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&geometries](qsizetype a, qsizetype b) {
        return geometries[a].left() < geometries[b].left();
    });
    int shift = 0;
    for (const qsizetype i : order) {
        QRect& geometry = geometries[i];
        geometry.translate(shift, 0);
        const int needed = TextWidth(controls[i]);
        if (needed > geometry.width()) {
            shift += needed - geometry.width();
            geometry.setWidth(needed);
        }
    }
    return size + QSize(shift, 0);
}

int CMainFrame::TextWidth(const QWidget* control)
{
    const QStyle* style = control->style();
    const QFontMetrics metrics = control->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return metrics.horizontalAdvance(label->text()) + 2;
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (!button)
        return 0;
    const int text = metrics.horizontalAdvance(QString(button->text()).remove(u'&'));
    if (qobject_cast<const QCheckBox*>(button))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button) + text + 2;
    return text + 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                       style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
}

void CMainFrame::OnShowEffect()
{
    if (m_pView)
        m_pView->SetEffectShown(m_pShowEffectBox->isChecked());
}

void CMainFrame::CreateStatusBar()
{
    statusBar()->addWidget(new QLabel(tr("就绪"), statusBar()), 1);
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
    // Ctrl+W closes the window, Ctrl+Q ends the program, in every frame: in the main window
    // closing it ends the program and 退出 has the key; in another frame 关闭 has Ctrl+W.
    if (m_bMainWindow) {
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated,
                this, &QWidget::close);
    } else {
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated,
                this, [this] { OnCmdMsg(ID_APP_EXIT); });
    }
}

void CMainFrame::UpdateRecentFileMenu()
{
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    const QStringList& paths = m_owner.RecentFiles().Paths();
    if (paths.isEmpty()) {
        QAction* placeholder = new QAction(tr("最近的文件"), m_pFileMenu);
        placeholder->setData(ID_FILE_MRU_FILE1);
        placeholder->setStatusTip(tr("打开此文档"));
        placeholder->setEnabled(false);
        m_recentActions << placeholder;
    }
    for (int i = 0; i < paths.size(); ++i) {
        const int nID = ID_FILE_MRU_FILE1 + i;
        QAction* entry = new QAction(
            u"&%1 %2"_s.arg(i + 1).arg(CRecentFileList::GetDisplayName(paths[i])), m_pFileMenu);
        entry->setData(nID);
        entry->setStatusTip(tr("打开此文档"));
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
