#include "COutputSet.h"

#include "CTranslatedTemplate.h"

#include "ui/CDataExchange.h"
#include "ui/CUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QShowEvent>

namespace {

using Kind = ControlTemplate::Kind;

// Template order is the tab order. The second rectangles give the longer words of a translation
// their room.
// clang-format off
constexpr TranslatableControl kTemplate[] = {
    {COutputSet::IDC_OK, Kind::DefaultPushButton, QT_TRANSLATE_NOOP("COutputSet", "确定"), 106, 136, 50, 14},
    {COutputSet::IDC_CANCEL, Kind::PushButton, QT_TRANSLATE_NOOP("COutputSet", "取消"), 197, 136, 50, 14},
    {COutputSet::IDC_BACKGROUND_LABEL, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "背景颜色："), 89, 34, 47, 8},
    {COutputSet::IDC_PEN_LABEL, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "画笔颜色："), 179, 35, 44, 8},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "导出图片宽度："), 15, 55, 61, 8},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "导出图片高度："), 161, 55, 61, 8},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "上"), 55, 75, 10, 8, {55, 75, 14, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "下"), 107, 75, 10, 8, {99, 75, 26, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "左"), 161, 75, 10, 8, {161, 75, 16, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "右"), 219, 75, 10, 8, {214, 75, 20, 8}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "页边距："), 15, 75, 35, 8},
    {COutputSet::IDC_SET_BACKGROUND, Kind::PushButton, QT_TRANSLATE_NOOP("COutputSet", "设置背景颜色"), 89, 14, 57, 14},
    {COutputSet::IDC_SET_PEN, Kind::PushButton, QT_TRANSLATE_NOOP("COutputSet", "设置画笔颜色"), 179, 15, 61, 14},
    {COutputSet::IDC_EXPORT_WIDTH, Kind::Edit, "", 76, 52, 40, 14},
    {COutputSet::IDC_EXPORT_HEIGHT, Kind::Edit, "", 222, 52, 40, 14},
    {COutputSet::IDC_MARGIN_LEFT, Kind::Edit, "", 177, 72, 28, 14},
    {COutputSet::IDC_MARGIN_BOTTOM, Kind::Edit, "", 121, 72, 27, 14, {126, 72, 27, 14}},
    {COutputSet::IDC_MARGIN_TOP, Kind::Edit, "", 70, 72, 27, 14},
    {COutputSet::IDC_MARGIN_RIGHT, Kind::Edit, "", 235, 72, 27, 14},
    {COutputSet::IDC_PAPER_LABEL, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "纸张颜色："), 14, 34, 47, 8},
    {COutputSet::IDC_SET_PAPER, Kind::PushButton, QT_TRANSLATE_NOOP("COutputSet", "设置纸张颜色"), 14, 14, 57, 14},
    {COutputSet::IDC_DEFAULTS, Kind::PushButton, QT_TRANSLATE_NOOP("COutputSet", "默认值"), 21, 136, 50, 14},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "画布放缩："), 15, 101, 44, 8, {15, 101, 49, 8}},
    {COutputSet::IDC_CANVAS_ZOOM, Kind::Edit, "", 54, 98, 27, 14, {65, 98, 27, 14}},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "描点密度："), 168, 101, 44, 8, {168, 101, 50, 8}},
    {COutputSet::IDC_POINT_DENSITY, Kind::Edit, "", 220, 98, 40, 14},
    {-1, Kind::Static, QT_TRANSLATE_NOOP("COutputSet", "图片放缩："), 90, 101, 44, 8, {96, 101, 46, 8}},
    {COutputSet::IDC_IMAGE_ZOOM, Kind::Edit, "", 137, 98, 18, 14, {143, 98, 18, 14}},
};
// clang-format on
constexpr int kTemplateWidth = 276;
constexpr int kTemplateHeight = 157;
constexpr int kSwatchWidth = 60;
// The colour chooser always opens with pure red, whatever the colour being chosen.
constexpr COLORREF kChooserInitial = RGB(255, 0, 0);

QColor ToQColor(COLORREF color)
{
    return QColor::fromRgb(PixelFromColor(color));
}

} // namespace

COutputSet::COutputSet()
    : CTemplateDialog(QApplication::activeWindow(),
                      CTranslatedTemplate("COutputSet", kTemplate).Controls(), kTemplateWidth,
                      kTemplateHeight)
{
    setWindowTitle(tr("图片设置"));
    // A caption with a close box, without minimise, maximise or a sizing frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setModal(true);
    connect(Button(IDC_OK), &QAbstractButton::clicked, this, &COutputSet::OnOK);
    connect(Button(IDC_CANCEL), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(Button(IDC_SET_PAPER), &QAbstractButton::clicked, this,
            [this] { ChooseColor(m_settings.m_clrPaper, IDC_PAPER_LABEL); });
    connect(Button(IDC_SET_BACKGROUND), &QAbstractButton::clicked, this,
            [this] { ChooseColor(m_settings.m_clrBackground, IDC_BACKGROUND_LABEL); });
    connect(Button(IDC_SET_PEN), &QAbstractButton::clicked, this,
            [this] { ChooseColor(m_settings.m_clrPen, IDC_PEN_LABEL); });
    connect(Button(IDC_DEFAULTS), &QAbstractButton::clicked, this, &COutputSet::OnDefaults);
}

QRect COutputSet::SwatchRect(int labelId) const
{
    const QRect label = GetDlgItem(labelId)->geometry();
    return {label.x() + label.width(), label.y(), kSwatchWidth, label.height()};
}

void COutputSet::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        // The members are filled between construction and the modal run: shown when it starts.
        UpdateData(false);
        CenterWindow();
    }
    CTemplateDialog::showEvent(event);
}

void COutputSet::CenterWindow()
{
    // Qt's own placement guesses a frame of 10 by 40 pixels where the owner's is unknown,
    // which puts the window well above the middle.
    if (!parentWidget())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(parentWidget()->window()->frameGeometry().center());
    move(frame.topLeft());
}

void COutputSet::paintEvent(QPaintEvent* event)
{
    CTemplateDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(SwatchRect(IDC_PAPER_LABEL), ToQColor(m_settings.m_clrPaper));
    painter.fillRect(SwatchRect(IDC_BACKGROUND_LABEL), ToQColor(m_settings.m_clrBackground));
    painter.fillRect(SwatchRect(IDC_PEN_LABEL), ToQColor(m_settings.m_clrPen));
}

void COutputSet::OnOK()
{
    if (UpdateData(true))
        accept();
}

void COutputSet::OnDefaults()
{
    // The three process-wide values keep what they hold, so their edits lose unconfirmed typing.
    m_settings = CSettingsRecord();
    UpdateData(false);
    update();
}

void COutputSet::ChooseColor(COLORREF& color, int labelId)
{
    const std::optional<COLORREF> chosen =
        CUiServices::Instance().ChooseColor(nullptr, kChooserInitial);
    if (!chosen)
        return;
    color = *chosen;
    update(SwatchRect(labelId));
}

bool COutputSet::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return dx.Succeeded();
}

void COutputSet::DoDataExchange(CDataExchange& dx)
{
    dx.Int(Edit(IDC_EXPORT_WIDTH), m_settings.m_nExportWidth);
    dx.Int(Edit(IDC_EXPORT_HEIGHT), m_settings.m_nExportHeight);
    dx.Int(Edit(IDC_MARGIN_LEFT), m_settings.m_nMarginLeft);
    dx.Int(Edit(IDC_MARGIN_TOP), m_settings.m_nMarginTop);
    dx.Int(Edit(IDC_MARGIN_BOTTOM), m_settings.m_nMarginBottom);
    dx.Int(Edit(IDC_MARGIN_RIGHT), m_settings.m_nMarginRight);
    dx.Float(Edit(IDC_CANVAS_ZOOM), m_fCanvasZoom);
    dx.Float(Edit(IDC_POINT_DENSITY), m_fPointDensity);
    dx.Float(Edit(IDC_IMAGE_ZOOM), m_fImageZoom);
}
