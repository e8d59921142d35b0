#include "CColourExportDlg.h"

#include "ui/ProfileSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The profile's group and keys of the remembered choices.
const QString kGroup = u"ColourExport"_s;
const QString kPalette = u"Palette"_s;
const QString kGamma = u"Gamma"_s;
const QString kSupersample = u"Supersample"_s;
const QString kWeights = u"Weights"_s;
const QString kDepth = u"Depth"_s;
const QString kTransparent = u"Transparent"_s;

} // namespace

CColourExportDlg::CColourExportDlg(QWidget* owner, bool usesProbabilities)
    : QDialog(owner), m_pPalette(new QComboBox(this)), m_pGamma(new QDoubleSpinBox(this)),
      m_pSupersample(new QSpinBox(this)), m_pDepth(new QComboBox(this)),
      m_pTransparent(new QCheckBox(tr("透明背景(&T)"), this)), m_pWeights(new QComboBox(this))
{
    setWindowTitle(tr("导出彩色图片"));
    m_pPalette->addItems(CColourOptions::PaletteNames());
    m_pPalette->setMinimumContentsLength(10);
    m_pGamma->setRange(CColourOptions::kMinGamma, CColourOptions::kMaxGamma);
    m_pGamma->setDecimals(2);
    m_pGamma->setSingleStep(0.1);
    m_pSupersample->setRange(1, CColourOptions::kMaxSupersample);
    m_pDepth->addItem(u"8"_s, 8);
    m_pDepth->addItem(u"16"_s, 16);
    m_pTransparent->setToolTip(
        tr("不画纸张和背景：像素的不透明度就是它的亮度，没有点落上的像素完全透明"));
    // In the order of CColourOptions::Weights.
    m_pWeights->addItems({tr("等概率"), tr("按面积"), tr("按页的概率")});

    auto* form = new QFormLayout;
    form->addRow(tr("调色板(&P)："), m_pPalette);
    form->addRow(tr("伽马(&G)："), m_pGamma);
    form->addRow(tr("每边采样数(&S)："), m_pSupersample);
    form->addRow(tr("选择映射(&W)："), m_pWeights);
    form->addRow(tr("每通道位数(&B)："), m_pDepth);
    form->addRow(QString(), m_pTransparent);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("导出(&E)..."));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(buttons);
    Show(Remembered());
    if (usesProbabilities)
        m_pWeights->setCurrentIndex(int(CColourOptions::Weights::Pages));
}

CColourOptions CColourExportDlg::Options() const
{
    CColourOptions options;
    options.palette = m_pPalette->currentText();
    options.gamma = m_pGamma->value();
    options.supersample = m_pSupersample->value();
    options.weights = CColourOptions::Weights(m_pWeights->currentIndex());
    options.depth = m_pDepth->currentData().toInt();
    options.transparent = m_pTransparent->isChecked();
    return options;
}

CColourOptions CColourExportDlg::Remembered()
{
    QSettings profile = ProfileSettings();
    profile.beginGroup(kGroup);
    CColourOptions options;
    options.palette = profile.value(kPalette, options.palette).toString();
    options.gamma = profile.value(kGamma, options.gamma).toDouble();
    options.supersample = profile.value(kSupersample, options.supersample).toInt();
    CColourOptions::ParseWeights(
        profile.value(kWeights, CColourOptions::WeightsName(options.weights)).toString(),
        options.weights);
    options.depth = profile.value(kDepth, options.depth).toInt();
    options.transparent = profile.value(kTransparent, options.transparent).toBool();
    // A profile edited by hand or left by another version must not open an export that fails.
    QString error;
    return options.Check(error) ? options : CColourOptions();
}

void CColourExportDlg::accept()
{
    const CColourOptions options = Options();
    QSettings profile = ProfileSettings();
    profile.beginGroup(kGroup);
    profile.setValue(kPalette, options.palette);
    profile.setValue(kGamma, options.gamma);
    profile.setValue(kSupersample, options.supersample);
    profile.setValue(kWeights, CColourOptions::WeightsName(options.weights));
    profile.setValue(kDepth, options.depth);
    profile.setValue(kTransparent, options.transparent);
    QDialog::accept();
}

void CColourExportDlg::Show(const CColourOptions& options)
{
    const int palette = m_pPalette->findText(options.palette);
    m_pPalette->setCurrentIndex(palette < 0 ? 0 : palette);
    m_pGamma->setValue(options.gamma);
    m_pSupersample->setValue(options.supersample);
    m_pWeights->setCurrentIndex(int(options.weights));
    const int depth = m_pDepth->findData(options.depth);
    m_pDepth->setCurrentIndex(depth < 0 ? 0 : depth);
    m_pTransparent->setChecked(options.transparent);
}
