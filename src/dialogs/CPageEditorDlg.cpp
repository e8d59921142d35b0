#include "CPageEditorDlg.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStringView>

using namespace Qt::StringLiterals;

namespace {

enum class ControlKind
{
    DefaultPushButton,
    PushButton,
    ListBox,
    Static,
    Edit,
    GroupBox,
    AutoRadioButton,
};

struct ControlTemplate
{
    int id; // -1 for a control nobody addresses
    ControlKind kind;
    QStringView text;
    int x, y, cx, cy; // dialog units
};

// Template order is the tab order.
constexpr ControlTemplate kTemplate[] = {
    {IDC_MODIFY, ControlKind::DefaultPushButton, u"修改", 86, 178, 50, 14},
    {IDC_CANCEL, ControlKind::PushButton, u"取消", 217, 178, 50, 14},
    {IDC_PAGE_LIST, ControlKind::ListBox, u"", 7, 29, 65, 163},
    {-1, ControlKind::Static, u"选择页面", 21, 14, 35, 8},
    {-1, ControlKind::Static, u"X平移", 111, 105, 23, 8},
    {-1, ControlKind::Static, u"Y平移", 197, 105, 22, 8},
    {-1, ControlKind::Static, u"X旋转", 111, 143, 23, 8},
    {-1, ControlKind::Static, u"X拉伸", 111, 125, 23, 8},
    {-1, ControlKind::Static, u"Y拉伸", 197, 124, 22, 8},
    {-1, ControlKind::Static, u"Y剪切", 197, 143, 22, 8},
    {IDC_TRANS_X, ControlKind::Edit, u"", 142, 101, 40, 14},
    {IDC_TRANS_Y, ControlKind::Edit, u"", 226, 101, 40, 14},
    {IDC_SCALE_X, ControlKind::Edit, u"", 142, 121, 40, 14},
    {IDC_SCALE_Y, ControlKind::Edit, u"", 226, 121, 40, 14},
    {IDC_ROT_Y, ControlKind::Edit, u"", 226, 142, 40, 14},
    {IDC_ROT_X, ControlKind::Edit, u"", 142, 142, 40, 14},
    {IDC_INERT_EDIT, ControlKind::Edit, u"", 93, 15, 134, 14},
    {-1, ControlKind::Static, u"a", 115, 52, 8, 8},
    {-1, ControlKind::Static, u"b", 167, 52, 8, 8},
    {-1, ControlKind::Static, u"e", 223, 50, 8, 8},
    {-1, ControlKind::Static, u"c", 115, 73, 8, 8},
    {-1, ControlKind::Static, u"d", 167, 73, 8, 8},
    {-1, ControlKind::Static, u"f", 223, 71, 8, 8},
    {IDC_A, ControlKind::Edit, u"", 127, 49, 32, 14},
    {IDC_C, ControlKind::Edit, u"", 127, 69, 32, 14},
    {IDC_B, ControlKind::Edit, u"", 175, 49, 32, 14},
    {IDC_D, ControlKind::Edit, u"", 175, 69, 32, 14},
    {IDC_E, ControlKind::Edit, u"", 235, 49, 32, 14},
    {IDC_F, ControlKind::Edit, u"", 235, 69, 32, 14},
    {IDC_INPUT, ControlKind::PushButton, u"输入", 233, 15, 32, 14},
    {IDC_NEW_PAGE, ControlKind::PushButton, u"新增", 151, 178, 50, 14},
    {-1, ControlKind::GroupBox, u"", 83, 35, 188, 52},
    {-1, ControlKind::GroupBox, u"", 83, 92, 188, 68},
    {IDC_MODE_IFS, ControlKind::AutoRadioButton, u"IFS码", 93, 36, 30, 10},
    {IDC_MODE_TRS, ControlKind::AutoRadioButton, u"TRS变换", 93, 91, 44, 10},
};
constexpr int kTemplateWidth = 312;
constexpr int kTemplateHeight = 199;

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent)
{
    const QString text = control.text.toString();
    switch (control.kind) {
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(text, parent);
        button->setDefault(true);
        return button;
    }
    case ControlKind::PushButton:
        return new QPushButton(text, parent);
    case ControlKind::ListBox: {
        // The model (the page editor's) keeps the entries sorted; rows of one height let the
        // view lay out a long list without asking every row for its size.
        auto* list = new QListView(parent);
        list->setUniformItemSizes(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return list;
    }
    case ControlKind::Static:
        return new QLabel(text, parent);
    case ControlKind::Edit:
        return new QLineEdit(parent);
    case ControlKind::GroupBox:
        return new QGroupBox(parent);
    case ControlKind::AutoRadioButton: {
        auto* radio = new QRadioButton(text, parent);
        // Covers the frame line of the group box it captions.
        radio->setAutoFillBackground(true);
        return radio;
    }
    }
    return nullptr;
}

} // namespace

// A tool window of a fixed size: a caption with a close button, no minimise or maximise box.
CPageEditorDlg::CPageEditorDlg(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(u"编辑页"_s);
    const int halfLine = fontMetrics().height() / 2;
    QWidget* previous = nullptr;
    for (const ControlTemplate& control : kTemplate) {
        QWidget* widget = CreateControl(control, this);
        QRect geometry = MapDialogRect(QRect(control.x, control.y, control.cx, control.cy));
        if (control.kind == ControlKind::GroupBox) {
            // The frame line runs through the middle of the first line of text, where the
            // radio button that captions it sits; behind every other control.
            geometry.setTop(geometry.top() + halfLine);
            widget->lower();
        }
        widget->setGeometry(geometry);
        if (control.id != -1)
            m_controls.insert(control.id, widget);
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
    }
    resize(MapDialogRect(QRect(0, 0, kTemplateWidth, kTemplateHeight)).size());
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
    const bool result = QDialog::event(event);
    // A window manager frames the window only once it is shown, and the frame's size is known
    // from then on: the client area is fitted again so that the frame keeps the outer size.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !m_rcOuter.isNull() &&
        frameGeometry().size() - size() != m_szFrame)
        ApplyOuterGeometry();
    return result;
}

QWidget* CPageEditorDlg::GetDlgItem(int id) const
{
    return m_controls.value(id);
}

QLineEdit* CPageEditorDlg::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

QAbstractButton* CPageEditorDlg::Button(int id) const
{
    return qobject_cast<QAbstractButton*>(GetDlgItem(id));
}

QListView* CPageEditorDlg::PageList() const
{
    return qobject_cast<QListView*>(GetDlgItem(IDC_PAGE_LIST));
}

QRect CPageEditorDlg::MapDialogRect(const QRect& units) const
{
    // The base units of a dialog font: the average width of the 52 Latin letters, rounded, and
    // the height of a line. A dialog unit is a quarter of the one and an eighth of the other.
    const QFontMetrics metrics = fontMetrics();
    const int baseX =
        (metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s) / 26 +
         1) /
        2;
    const int baseY = metrics.height();
    const auto x = [baseX](int units) { return qRound(units * baseX / 4.0); };
    const auto y = [baseY](int units) { return qRound(units * baseY / 8.0); };
    const int left = x(units.left()), top = y(units.top());
    return {left, top, x(units.left() + units.width()) - left,
            y(units.top() + units.height()) - top};
}
