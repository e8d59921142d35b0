#include "CPageEditorDlg.h"

#include "CTranslatedTemplate.h"

#include <QEvent>
#include <QListView>

namespace {

using Kind = ControlTemplate::Kind;

// Template order is the tab order. The second rectangles give the longer words of a translation
// their room.
// clang-format off
constexpr TranslatableControl kTemplate[] = {
    {IDC_MODIFY, Kind::DefaultPushButton, QT_TRANSLATE_NOOP("CPageEditorDlg", "修改"), 86, 178, 50, 14},
    {IDC_CANCEL, Kind::PushButton, QT_TRANSLATE_NOOP("CPageEditorDlg", "取消"), 217, 178, 50, 14},
    {IDC_PAGE_LIST, Kind::ListBox, "", 7, 29, 65, 163},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "选择页面"), 21, 14, 35, 8},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "X平移"), 111, 105, 23, 8, {110, 105, 31, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "Y平移"), 197, 105, 22, 8, {197, 105, 28, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "X旋转"), 111, 143, 23, 8, {110, 143, 31, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "X拉伸"), 111, 125, 23, 8, {110, 125, 31, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "Y拉伸"), 197, 124, 22, 8, {197, 124, 28, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "Y剪切"), 197, 143, 22, 8, {197, 143, 28, 8}},
    {IDC_TRANS_X, Kind::Edit, "", 142, 101, 40, 14},
    {IDC_TRANS_Y, Kind::Edit, "", 226, 101, 40, 14},
    {IDC_SCALE_X, Kind::Edit, "", 142, 121, 40, 14},
    {IDC_SCALE_Y, Kind::Edit, "", 226, 121, 40, 14},
    {IDC_ROT_Y, Kind::Edit, "", 226, 142, 40, 14},
    {IDC_ROT_X, Kind::Edit, "", 142, 142, 40, 14},
    {IDC_INERT_EDIT, Kind::Edit, "", 93, 15, 134, 14},
    {-1, Kind::Static, "a", 115, 52, 8, 8},
    {-1, Kind::Static, "b", 167, 52, 8, 8},
    {-1, Kind::Static, "e", 223, 50, 8, 8},
    {-1, Kind::Static, "c", 115, 73, 8, 8},
    {-1, Kind::Static, "d", 167, 73, 8, 8},
    {-1, Kind::Static, "f", 223, 71, 8, 8},
    {IDC_A, Kind::Edit, "", 127, 49, 32, 14},
    {IDC_C, Kind::Edit, "", 127, 69, 32, 14},
    {IDC_B, Kind::Edit, "", 175, 49, 32, 14},
    {IDC_D, Kind::Edit, "", 175, 69, 32, 14},
    {IDC_E, Kind::Edit, "", 235, 49, 32, 14},
    {IDC_F, Kind::Edit, "", 235, 69, 32, 14},
    // Beside both groups, as it belongs to the page in either form.
    {-1, Kind::Static, QT_TRANSLATE_NOOP("CPageEditorDlg", "概率"), 279, 78, 24, 8, {274, 78, 37, 8}},
    {IDC_PROBABILITY, Kind::Edit, "", 277, 88, 30, 14},
    {IDC_INPUT, Kind::PushButton, QT_TRANSLATE_NOOP("CPageEditorDlg", "输入"), 233, 15, 32, 14},
    {IDC_NEW_PAGE, Kind::PushButton, QT_TRANSLATE_NOOP("CPageEditorDlg", "新增"), 151, 178, 50, 14},
    {-1, Kind::GroupBox, "", 83, 35, 188, 52},
    {-1, Kind::GroupBox, "", 83, 92, 188, 68},
    {IDC_MODE_IFS, Kind::AutoRadioButton, QT_TRANSLATE_NOOP("CPageEditorDlg", "IFS码"), 93, 36, 30, 10, {93, 36, 44, 10}},
    {IDC_MODE_TRS, Kind::AutoRadioButton, QT_TRANSLATE_NOOP("CPageEditorDlg", "TRS变换"), 93, 91, 44, 10, {93, 91, 64, 10}},
};
// clang-format on
constexpr int kTemplateWidth = 312;
constexpr int kTemplateHeight = 199;

} // namespace

CPageEditorDlg::CPageEditorDlg(QWidget* owner)
    : CTemplateDialog(owner, CTranslatedTemplate("CPageEditorDlg", kTemplate).Controls(),
                      kTemplateWidth, kTemplateHeight)
{
    setWindowTitle(tr("编辑页"));
    // A tool window of a fixed size: a caption with a close button, no minimise or maximise
    // box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CPageEditorDlg::SetOuterGeometry(const QRect& outer)
{
    m_rcOuter = outer;
    ApplyOuterGeometry();
}

void CPageEditorDlg::ApplyOuterGeometry()
{
    m_szFrame = frameGeometry().size() - size();
    setFixedSize(m_rcOuter.size() - m_szFrame);
    move(m_rcOuter.topLeft());
}

bool CPageEditorDlg::event(QEvent* event)
{
    const bool result = CTemplateDialog::event(event);
    // A window manager frames the window only once it is shown, and the frame's size is known
    // from then on: the client area is fitted again so that the frame keeps the outer size.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !m_rcOuter.isNull() &&
        frameGeometry().size() - size() != m_szFrame)
        ApplyOuterGeometry();
    return result;
}

QListView* CPageEditorDlg::PageList() const
{
    return qobject_cast<QListView*>(GetDlgItem(IDC_PAGE_LIST));
}
