#include "CIfsInfoDlg.h"

#include "base/NumberFormat.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// How the box count chooses its maps, in the window's words (the source text of their
// translation).
constexpr const char* WeightsText(std::string_view weights)
{
    return weights == "area" ? QT_TRANSLATE_NOOP("CIfsInfoDlg", "按面积选择映射")
           : weights == "ratio-power"
               ? QT_TRANSLATE_NOOP("CIfsInfoDlg", "按压缩比的 D 次方选择映射")
               : nullptr;
}
static_assert(WeightsText(CBoxDimension::kWeights), "a way of choosing maps without its words");

QString Computing()
{
    return CIfsInfoDlg::tr("计算中…");
}

// Relative luminance of a colour in sRGB, as the WCAG define it.
double Luminance(const QColor& colour)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// A figure as the window shows it: "%g", a negative zero as 0 (a fixed point at (0, -0) is at
// the origin), an infinite value as the sign of infinity rather than "inf".
QString Number(double value, int precision = 6)
{
    if (std::isinf(value))
        return value < 0 ? u"−∞"_s : u"∞"_s;
    return NumberFormat::General(value + 0.0, precision);
}

// The same for the wider figures of a map, finite where its coefficients are.
QString Number(long double value)
{
    if (std::isinf(value))
        return value < 0 ? u"−∞"_s : u"∞"_s;
    return NumberFormat::GeneralWide(value + 0.0L);
}

QString SimilarityOf(const CIfsInfo::Map& map)
{
    if (!map.finite)
        return u"—"_s;
    if (!map.similarity)
        return CIfsInfoDlg::tr("否（两个方向的伸缩 %1 和 %2 不同）")
            .arg(Number(map.ratio), Number(map.minRatio));
    return (map.reflection ? CIfsInfoDlg::tr("是（含镜像），比例 %1，X旋转 %2°")
                           : CIfsInfoDlg::tr("是，比例 %1，旋转 %2°"))
        .arg(Number(map.ratio), Number(map.rotation));
}

QString FixedPointOf(const CIfsInfo::Map& map)
{
    if (!map.finite)
        return u"—"_s;
    if (map.fixedPointOutOfRange)
        return CIfsInfoDlg::tr("无（超出浮点数的范围）");
    if (!map.fixedPoint)
        return CIfsInfoDlg::tr("无（I − A 不可逆）");
    return u"(%1, %2)"_s.arg(Number((*map.fixedPoint)[0]), Number((*map.fixedPoint)[1]));
}

QString NoteOf(const CIfsInfo::Map& map)
{
    QStringList notes;
    if (!map.finite)
        notes << (map.drawn ? CIfsInfoDlg::tr("系数不是有限数，不计入各项数字")
                            : CIfsInfoDlg::tr("系数不是有限数"));
    else if (!map.Contracts())
        notes << CIfsInfoDlg::tr("不压缩：压缩比 %1 ≥ 1，这一页把图形放大，它的点不会收拢")
                     .arg(Number(map.ratio));
    if (!map.drawn)
        notes << CIfsInfoDlg::tr("不参与绘图");
    return notes.join(CIfsInfoDlg::tr("；"));
}

// "第 3、7 页"
QString PageNumbers(const std::vector<int>& ids)
{
    QStringList numbers;
    for (int id : ids)
        numbers << QString::number(id);
    return CIfsInfoDlg::tr("第 %1 页").arg(numbers.join(CIfsInfoDlg::tr("、")));
}

// Why there is no box, or "" when there is one.
QString NoBoxText(CAttractorBox::Verdict verdict)
{
    switch (verdict) {
    case CAttractorBox::Verdict::Bounded:
        return QString();
    case CAttractorBox::Verdict::NoMaps:
        return CIfsInfoDlg::tr("无");
    case CAttractorBox::Verdict::Unbounded:
        return CIfsInfoDlg::tr("无：吸引子无界");
    case CAttractorBox::Verdict::Undecided:
        return CIfsInfoDlg::tr("无：在 %1 个映射的乘积之内找不到压缩")
            .arg(CAttractorBox::kMaxProducts);
    case CAttractorBox::Verdict::OutOfRange:
        return CIfsInfoDlg::tr("无：吸引子超出浮点数的范围");
    }
    return CIfsInfoDlg::tr("无");
}

QString BoundsTextOf(const CAttractorBox& box)
{
    if (!box.IsBounded())
        return NoBoxText(box.GetVerdict());
    const CAttractorBox::Bounds& b = box.Inner();
    // An error below half a unit of the sixth digit of the box's size changes none of the
    // figures as far as they are shown.
    if (box.Error() > 0.5e-6 * std::max(b.Width(), b.Height()))
        return CIfsInfoDlg::tr(
                   "x 从 %1 到 %2，y 从 %3 到 %4（宽 %5，高 %6，画布单位，误差不超过 %7）")
            .arg(Number(b.xMin), Number(b.xMax), Number(b.yMin), Number(b.yMax), Number(b.Width()),
                 Number(b.Height()), Number(box.Error()));
    return CIfsInfoDlg::tr("x 从 %1 到 %2，y 从 %3 到 %4（宽 %5，高 %6，画布单位）")
        .arg(Number(b.xMin), Number(b.xMax), Number(b.yMin), Number(b.yMax), Number(b.Width()),
             Number(b.Height()));
}

QString BoxDimensionTextOf(const CBoxDimension::Result& result)
{
    // No counts: the count's masks could not be had.
    if (result.counts.empty())
        return CIfsInfoDlg::tr("无：内存不足，无法测量");
    const CBoxDimension::Fit& fit = result.fit;
    if (!fit.IsValid())
        return CIfsInfoDlg::tr("无：图中的点太少，数不出盒子");
    const auto size = [&](int i) { return result.counts[std::size_t(i)].boxPixels; };
    return CIfsInfoDlg::tr("%1（%2；盒子边长 %3 到 %4 像素，图宽 %5 像素；拟合残差 %6%7）")
        .arg(NumberFormat::Fixed(fit.dimension + 0.0, 3))
        .arg(CIfsInfoDlg::tr(WeightsText(CBoxDimension::kWeights)))
        .arg(size(fit.first))
        .arg(size(fit.last))
        .arg(CBoxDimension::kMaskSide)
        .arg(Number(fit.residual))
        .arg(fit.straight ? QString() : CIfsInfoDlg::tr("；曲线不直，仅供参考"));
}

// The column titles of the page table, in the order of CIfsInfoDlg::Column.
constexpr const char* kColumnTitles[] = {
    QT_TRANSLATE_NOOP("CIfsInfoDlg", "页"),     QT_TRANSLATE_NOOP("CIfsInfoDlg", "行列式"),
    QT_TRANSLATE_NOOP("CIfsInfoDlg", "压缩比"), QT_TRANSLATE_NOOP("CIfsInfoDlg", "相似变换"),
    QT_TRANSLATE_NOOP("CIfsInfoDlg", "不动点"), QT_TRANSLATE_NOOP("CIfsInfoDlg", "说明"),
};
static_assert(std::size(kColumnTitles) == CIfsInfoDlg::ColCount);

// The labels of the figures below the table, in the order of their rows.
constexpr const char* kRowLabels[] = {
    QT_TRANSLATE_NOOP("CIfsInfoDlg", "绘图规则："), QT_TRANSLATE_NOOP("CIfsInfoDlg", "页数："),
    QT_TRANSLATE_NOOP("CIfsInfoDlg", "压缩性："),   QT_TRANSLATE_NOOP("CIfsInfoDlg", "相似维数："),
    QT_TRANSLATE_NOOP("CIfsInfoDlg", "盒维数："),   QT_TRANSLATE_NOOP("CIfsInfoDlg", "包围盒："),
};

} // namespace

CIfsInfoDlg::CIfsInfoDlg(CTamselDoc& doc, QWidget* owner) : QDialog(owner), m_pDocument(&doc)
{
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1080, 460);

    m_pTable = new QTableWidget(0, ColCount, this);
    m_pTable->setObjectName(u"pageTable"_s);
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    // One line a row, cut short where a text is too long (its tip holds the whole): rows of
    // two lines would be clipped at the default height.
    m_pTable->setWordWrap(false);
    // Fixed widths that fit the usual texts: fitted to their contents, the columns would jump
    // at every step of a drag.
    m_pTable->setColumnWidth(ColPage, 50);
    m_pTable->setColumnWidth(ColDeterminant, 110);
    m_pTable->setColumnWidth(ColRatio, 100);
    m_pTable->setColumnWidth(ColSimilarity, 340);
    m_pTable->setColumnWidth(ColFixedPoint, 200);

    const auto makeLabel = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    m_pMapRule = makeLabel(u"mapRule"_s);
    m_pPages = makeLabel(u"pages"_s);
    m_pContraction = makeLabel(u"contraction"_s);
    m_pSimilarity = makeLabel(u"similarityDimension"_s);
    m_pBoxDimension = makeLabel(u"boxDimension"_s);
    m_pBounds = makeLabel(u"bounds"_s);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 100);
    m_pProgress->setFixedWidth(200);
    // Shown and hidden as the pages change: its place stays, so that nothing moves.
    QSizePolicy policy = m_pProgress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_pProgress->setSizePolicy(policy);
    m_pProgress->hide();

    // The rows of kRowLabels; their labels get their texts in RetranslateUi().
    m_pForm = new QFormLayout;
    m_pForm->addRow(new QLabel(this), m_pMapRule);
    m_pForm->addRow(new QLabel(this), m_pPages);
    m_pForm->addRow(new QLabel(this), m_pContraction);
    m_pForm->addRow(new QLabel(this), m_pSimilarity);
    // In a widget of its own, so that the form gives the row the height of a text that wraps.
    auto* boxField = new QWidget(this);
    auto* box = new QHBoxLayout(boxField);
    box->setContentsMargins(QMargins());
    box->addWidget(m_pBoxDimension, 1);
    box->addWidget(m_pProgress);
    m_pForm->addRow(new QLabel(this), boxField);
    m_pForm->addRow(new QLabel(this), m_pBounds);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable, 1);
    layout->addLayout(m_pForm);
    RetranslateUi();

    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &CIfsInfoDlg::ShowProgress);

    // The worker's figures reach the window through its event loop, where a newer change may
    // already have made them stale.
    m_pWorker = std::make_unique<CIfsInfoWorker>(CIfsInfoWorker::Delivery{
        [this](int generation, const CAttractorBox& box) {
            QMetaObject::invokeMethod(
                this, [this, generation, box] { ShowBox(generation, box); }, Qt::QueuedConnection);
        },
        [this](int generation, const CBoxDimension::Result& result) {
            QMetaObject::invokeMethod(
                this, [this, generation, result] { ShowMeasurement(generation, result); },
                Qt::QueuedConnection);
        }});

    connect(&doc, &CTamselDoc::viewsUpdateRequested, this, &CIfsInfoDlg::OnDocumentChanged);
    connect(&doc, &CTamselDoc::pageDragged, this, &CIfsInfoDlg::OnDocumentChanged);
    connect(&doc, &CTamselDoc::usesProbabilitiesChanged, this, &CIfsInfoDlg::OnDocumentChanged);
}

CIfsInfoDlg::~CIfsInfoDlg() = default;

void CIfsInfoDlg::RetranslateUi()
{
    setWindowTitle(tr("IFS 信息"));
    QStringList titles;
    for (const char* title : kColumnTitles)
        titles << tr(title);
    m_pTable->setHorizontalHeaderLabels(titles);
    for (int row = 0; row < m_pForm->rowCount(); ++row)
        if (auto* label =
                qobject_cast<QLabel*>(m_pForm->itemAt(row, QFormLayout::LabelRole)->widget()))
            label->setText(tr(kRowLabels[row]));
}

CIfsInfoDlg::WarningColours CIfsInfoDlg::WarningColoursOf(const QPalette& palette)
{
    // Part of the way from the table's background to red: pink on a light base, dark red on a
    // dark one, where a shade of red stands out less and takes a larger share.
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor red(220, 40, 40);
    const double tint = Luminance(base) > 0.18 ? 0.2 : 0.35;
    const auto mix = [tint](int from, int to) {
        return int(std::lround(from + tint * (to - from)));
    };
    WarningColours colours{QColor(mix(base.red(), red.red()), mix(base.green(), red.green()),
                                  mix(base.blue(), red.blue())),
                           palette.color(QPalette::Active, QPalette::Text)};
    // The palette's text where it reads on that background, otherwise black or white, whichever
    // stands out more.
    if (ContrastRatio(colours.text, colours.background) < kMinContrast)
        colours.text = ContrastRatio(Qt::black, colours.background) >=
                               ContrastRatio(Qt::white, colours.background)
                           ? QColor(Qt::black)
                           : QColor(Qt::white);
    return colours;
}

double CIfsInfoDlg::ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString CIfsInfoDlg::MapRuleText(const CTamselDoc& doc)
{
    if (doc.UsesProbabilities())
        return tr("按概率选择映射");
    int pages = 0;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        ++pages;
    return pages > CIfsInfo::kMaxDrawnMaps
               ? tr("每个映射机会相同，只画前 %1 页").arg(CIfsInfo::kMaxDrawnMaps)
               : tr("每个映射机会相同");
}

void CIfsInfoDlg::showEvent(QShowEvent* event)
{
    Refresh();
    QDialog::showEvent(event);
}

void CIfsInfoDlg::hideEvent(QHideEvent* event)
{
    // Closed, the window follows nothing and leaves the processors to the canvas; shown again,
    // it starts anew.
    if (!event->spontaneous()) {
        m_pWorker->Cancel();
        m_startedMaps.reset();
        ++m_nGeneration;
        m_bMeasuring = false;
        m_progressTimer.stop();
    }
    QDialog::hideEvent(event);
}

void CIfsInfoDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
        // Every figure in the new words, the slow ones counted anew.
        m_startedMaps.reset();
        if (isVisible())
            Refresh();
    } else if (event->type() == QEvent::PaletteChange && isVisible()) {
        Refresh();
    }
}

void CIfsInfoDlg::OnDocumentChanged()
{
    if (isVisible())
        Refresh();
}

void CIfsInfoDlg::Refresh()
{
    if (!m_pDocument)
        return;
    const CIfsInfo info(m_pDocument->GetPageHead(), CIfsInfo::Extent::AllPages,
                        m_pDocument->UsesProbabilities() ? CIfsInfo::Choice::ByProbability
                                                         : CIfsInfo::Choice::EqualChances);
    m_pMapRule->setText(MapRuleText(*m_pDocument));
    ShowPages(info);
    ShowSystem(info);
    StartSlowFigures(info);
}

void CIfsInfoDlg::ShowPages(const CIfsInfo& info)
{
    const std::vector<CIfsInfo::Map>& maps = info.Maps();
    m_pTable->setRowCount(int(maps.size()));
    const WarningColours warning = WarningColoursOf(m_pTable->palette());
    for (int row = 0; row < int(maps.size()); ++row) {
        const CIfsInfo::Map& map = maps[std::size_t(row)];
        const bool figures = map.finite;
        const QString texts[ColCount] = {QString::number(map.nId),
                                         figures ? Number(map.determinant) : u"—"_s,
                                         figures ? Number(map.ratio) : u"—"_s,
                                         SimilarityOf(map),
                                         FixedPointOf(map),
                                         NoteOf(map)};
        const bool flagged = !map.finite || !map.Contracts();
        for (int column = 0; column < ColCount; ++column) {
            QTableWidgetItem* item = m_pTable->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_pTable->setItem(row, column, item);
            }
            item->setText(texts[column]);
            item->setToolTip(texts[column]);
            item->setBackground(flagged ? QBrush(warning.background) : QBrush());
            item->setForeground(flagged ? QBrush(warning.text) : QBrush());
        }
    }
}

void CIfsInfoDlg::ShowSystem(const CIfsInfo& info)
{
    const int pages = int(info.Maps().size());
    // By probability the drawn pages need not be the first ones.
    const QString drawnText = info.GetChoice() == CIfsInfo::Choice::ByProbability
                                  ? tr("%1 页，其中 %2 页参与绘图")
                                  : tr("%1 页，其中前 %2 页参与绘图");
    QString pagesText = info.DrawnCount() == pages ? tr("%1 页").arg(pages)
                                                   : drawnText.arg(pages).arg(info.DrawnCount());
    if (!info.NonFinitePages().empty())
        pagesText +=
            tr("；%1的系数不是有限数，不计入各项数字").arg(PageNumbers(info.NonFinitePages()));
    m_pPages->setText(pagesText);

    const QString meanLog = Number(info.MeanLogRatio());
    switch (info.GetContraction()) {
    case CIfsInfo::Contraction::NoPicture:
        m_pContraction->setText(info.DrawnCount() > 0
                                    ? tr("参与绘图的页的系数都不是有限数，不画吸引子")
                                    : tr("少于 %1 页，不画吸引子").arg(CIfsInfo::kMinDrawnMaps));
        break;
    case CIfsInfo::Contraction::Contracting:
        m_pContraction->setText(tr("压缩：每一页的压缩比都小于 1"));
        break;
    case CIfsInfo::Contraction::OnAverage:
        m_pContraction->setText(
            tr("平均压缩：有的页不压缩，但压缩比对数的平均值 %1 小于 0，混沌游戏仍会收拢")
                .arg(meanLog));
        break;
    case CIfsInfo::Contraction::NotContracting:
        m_pContraction->setText(
            tr("不压缩：压缩比对数的平均值 %1 不小于 0，图形会发散成一团或消失").arg(meanLog));
        break;
    }

    const std::vector<CIfsInfo::Map>& maps = info.Maps();
    if (const auto dimension = info.SimilarityDimension())
        m_pSimilarity->setText(
            tr("%1（Σ rᵢ^D = 1；各部分重叠时真实维数小于此值%2）")
                .arg(Number(*dimension, 10), *dimension > 2 ? tr("，平面上至多为 2") : QString()));
    else if (info.GetContraction() == CIfsInfo::Contraction::NoPicture)
        m_pSimilarity->setText(tr("无"));
    else if (std::any_of(maps.begin(), maps.begin() + info.DrawnCount(),
                         [](const CIfsInfo::Map& map) { return map.finite && !map.similarity; }))
        m_pSimilarity->setText(tr("无：不是每一页都是相似变换"));
    else
        m_pSimilarity->setText(tr("无：有的页不压缩"));
}

void CIfsInfoDlg::StartSlowFigures(const CIfsInfo& info)
{
    // Only when the drawn maps changed (the box and the count follow from them alone): a zoom
    // or a selection changes nothing.
    std::vector<CCopyPage::Coefficients> maps = info.FiniteDrawnMaps();
    if (m_startedMaps == maps)
        return;
    ++m_nGeneration;
    m_startedMaps = maps;
    if (info.GetContraction() == CIfsInfo::Contraction::NoPicture) {
        m_pWorker->Cancel();
        ShowSlowFiguresUnavailable(tr("无"));
        return;
    }
    m_pJobProgress = std::make_shared<CExportProgress>();
    const auto measureAfter =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kMeasureDelayMs);
    if (!m_pWorker->Post({m_nGeneration, std::move(maps), measureAfter, QThread::idealThreadCount(),
                          m_pJobProgress})) {
        ShowSlowFiguresUnavailable(tr("无：无法启动计算线程"));
        return;
    }
    m_bMeasuring = true;
    m_pBounds->setText(Computing());
    m_pBoxDimension->setText(Computing());
    m_pProgress->setValue(0);
    m_pProgress->show();
    m_progressTimer.start();
}

void CIfsInfoDlg::ShowSlowFiguresUnavailable(const QString& text)
{
    m_bMeasuring = false;
    m_progressTimer.stop();
    m_pProgress->hide();
    m_pBounds->setText(text);
    m_pBoxDimension->setText(text);
    emit boundsShown();
    emit boxDimensionShown();
}

void CIfsInfoDlg::ShowBox(int generation, const CAttractorBox& box)
{
    if (generation != m_nGeneration)
        return;
    m_pBounds->setText(BoundsTextOf(box));
    emit boundsShown();
    if (box.IsBounded())
        return;
    m_bMeasuring = false;
    m_progressTimer.stop();
    m_pProgress->hide();
    m_pBoxDimension->setText(NoBoxText(box.GetVerdict()));
    emit boxDimensionShown();
}

void CIfsInfoDlg::ShowMeasurement(int generation, const CBoxDimension::Result& result)
{
    if (generation != m_nGeneration)
        return;
    m_bMeasuring = false;
    m_progressTimer.stop();
    m_pProgress->hide();
    m_pBoxDimension->setText(BoxDimensionTextOf(result));
    emit boxDimensionShown();
}

void CIfsInfoDlg::ShowProgress()
{
    if (m_pJobProgress)
        m_pProgress->setValue(int(m_pJobProgress->Fraction() * 100));
}

QString CIfsInfoDlg::MapRuleShown() const
{
    return m_pMapRule->text();
}

QString CIfsInfoDlg::PagesText() const
{
    return m_pPages->text();
}

QString CIfsInfoDlg::ContractionText() const
{
    return m_pContraction->text();
}

QString CIfsInfoDlg::SimilarityDimensionText() const
{
    return m_pSimilarity->text();
}

QString CIfsInfoDlg::BoxDimensionText() const
{
    return m_pBoxDimension->text();
}

QString CIfsInfoDlg::BoundsText() const
{
    return m_pBounds->text();
}
