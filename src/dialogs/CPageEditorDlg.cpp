#include "CPageEditorDlg.h"

#include <QEvent>
#include <QListView>

using namespace Qt::StringLiterals;

namespace {

using Kind = ControlTemplate::Kind;

// Template order is the tab order.
constexpr ControlTemplate kTemplate[] = {
    {IDC_MODIFY, Kind::DefaultPushButton, u"修改", 86, 178, 50, 14},
    {IDC_CANCEL, Kind::PushButton, u"取消", 217, 178, 50, 14},
    {IDC_PAGE_LIST, Kind::ListBox, u"", 7, 29, 65, 163},
    {-1, Kind::Static, u"选择页面", 21, 14, 35, 8},
    {-1, Kind::Static, u"X平移", 111, 105, 23, 8},
    {-1, Kind::Static, u"Y平移", 197, 105, 22, 8},
    {-1, Kind::Static, u"X旋转", 111, 143, 23, 8},
    {-1, Kind::Static, u"X拉伸", 111, 125, 23, 8},
    {-1, Kind::Static, u"Y拉伸", 197, 124, 22, 8},
    {-1, Kind::Static, u"Y剪切", 197, 143, 22, 8},
    {IDC_TRANS_X, Kind::Edit, u"", 142, 101, 40, 14},
    {IDC_TRANS_Y, Kind::Edit, u"", 226, 101, 40, 14},
    {IDC_SCALE_X, Kind::Edit, u"", 142, 121, 40, 14},
    {IDC_SCALE_Y, Kind::Edit, u"", 226, 121, 40, 14},
    {IDC_ROT_Y, Kind::Edit, u"", 226, 142, 40, 14},
    {IDC_ROT_X, Kind::Edit, u"", 142, 142, 40, 14},
    {IDC_INERT_EDIT, Kind::Edit, u"", 93, 15, 134, 14},
    {-1, Kind::Static, u"a", 115, 52, 8, 8},
    {-1, Kind::Static, u"b", 167, 52, 8, 8},
    {-1, Kind::Static, u"e", 223, 50, 8, 8},
    {-1, Kind::Static, u"c", 115, 73, 8, 8},
    {-1, Kind::Static, u"d", 167, 73, 8, 8},
    {-1, Kind::Static, u"f", 223, 71, 8, 8},
    {IDC_A, Kind::Edit, u"", 127, 49, 32, 14},
    {IDC_C, Kind::Edit, u"", 127, 69, 32, 14},
    {IDC_B, Kind::Edit, u"", 175, 49, 32, 14},
    {IDC_D, Kind::Edit, u"", 175, 69, 32, 14},
    {IDC_E, Kind::Edit, u"", 235, 49, 32, 14},
    {IDC_F, Kind::Edit, u"", 235, 69, 32, 14},
    // Beside both groups, as it belongs to the page in either form.
    {-1, Kind::Static, u"概率", 279, 78, 24, 8},
    {IDC_PROBABILITY, Kind::Edit, u"", 277, 88, 30, 14},
    {IDC_INPUT, Kind::PushButton, u"输入", 233, 15, 32, 14},
    {IDC_NEW_PAGE, Kind::PushButton, u"新增", 151, 178, 50, 14},
    {-1, Kind::GroupBox, u"", 83, 35, 188, 52},
    {-1, Kind::GroupBox, u"", 83, 92, 188, 68},
    {IDC_MODE_IFS, Kind::AutoRadioButton, u"IFS码", 93, 36, 30, 10},
    {IDC_MODE_TRS, Kind::AutoRadioButton, u"TRS变换", 93, 91, 44, 10},
};
constexpr int kTemplateWidth = 312;
constexpr int kTemplateHeight = 199;

} // namespace

CPageEditorDlg::CPageEditorDlg(QWidget* owner)
    : CTemplateDialog(owner, kTemplate, kTemplateWidth, kTemplateHeight)
{
    setWindowTitle(u"编辑页"_s);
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
