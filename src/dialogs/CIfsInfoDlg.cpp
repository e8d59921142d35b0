#include "CIfsInfoDlg.h"

#include "base/NumberFormat.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"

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
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// How the box count chooses its maps, in the window's words.
constexpr const char16_t* WeightsText(std::string_view weights)
{
    return weights == "area"          ? u"按面积选择映射"
           : weights == "ratio-power" ? u"按压缩比的 D 次方选择映射"
                                      : nullptr;
}
static_assert(WeightsText(CBoxDimension::kWeights), "a way of choosing maps without its words");

const QString kComputing = u"计算中…"_s;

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
        return u"否（两个方向的伸缩 %1 和 %2 不同）"_s.arg(Number(map.ratio), Number(map.minRatio));
    return (map.reflection ? u"是（含镜像），比例 %1，X旋转 %2°"_s : u"是，比例 %1，旋转 %2°"_s)
        .arg(Number(map.ratio), Number(map.rotation));
}

QString FixedPointOf(const CIfsInfo::Map& map)
{
    if (!map.finite)
        return u"—"_s;
    if (map.fixedPointOutOfRange)
        return u"无（超出浮点数的范围）"_s;
    if (!map.fixedPoint)
        return u"无（I − A 不可逆）"_s;
    return u"(%1, %2)"_s.arg(Number((*map.fixedPoint)[0]), Number((*map.fixedPoint)[1]));
}

QString NoteOf(const CIfsInfo::Map& map)
{
    QStringList notes;
    if (!map.finite)
        notes << (map.drawn ? u"系数不是有限数，不计入各项数字"_s : u"系数不是有限数"_s);
    else if (!map.Contracts())
        notes << u"不压缩：压缩比 %1 ≥ 1，这一页把图形放大，它的点不会收拢"_s.arg(
            Number(map.ratio));
    if (!map.drawn)
        notes << u"不参与绘图"_s;
    return notes.join(u"；"_s);
}

// "第 3、7 页"
QString PageNumbers(const std::vector<int>& ids)
{
    QStringList numbers;
    for (int id : ids)
        numbers << QString::number(id);
    return u"第 %1 页"_s.arg(numbers.join(u"、"_s));
}

// Why there is no box, or "" when there is one.
QString NoBoxText(CAttractorBox::Verdict verdict)
{
    switch (verdict) {
    case CAttractorBox::Verdict::Bounded:
        return QString();
    case CAttractorBox::Verdict::NoMaps:
        return u"无"_s;
    case CAttractorBox::Verdict::Unbounded:
        return u"无：吸引子无界"_s;
    case CAttractorBox::Verdict::Undecided:
        return u"无：在 %1 个映射的乘积之内找不到压缩"_s.arg(CAttractorBox::kMaxProducts);
    case CAttractorBox::Verdict::OutOfRange:
        return u"无：吸引子超出浮点数的范围"_s;
    }
    return u"无"_s;
}

QString BoundsTextOf(const CAttractorBox& box)
{
    if (!box.IsBounded())
        return NoBoxText(box.GetVerdict());
    const CAttractorBox::Bounds& b = box.Inner();
    QString text = u"x 从 %1 到 %2，y 从 %3 到 %4（宽 %5，高 %6，画布单位"_s.arg(
        Number(b.xMin), Number(b.xMax), Number(b.yMin), Number(b.yMax), Number(b.Width()),
        Number(b.Height()));
    // An error below half a unit of the sixth digit of the box's size changes none of the
    // figures as far as they are shown.
    if (box.Error() > 0.5e-6 * std::max(b.Width(), b.Height()))
        text += u"，误差不超过 %1"_s.arg(Number(box.Error()));
    return text + u"）"_s;
}

QString BoxDimensionTextOf(const CBoxDimension::Result& result)
{
    // No counts: the count's masks could not be had.
    if (result.counts.empty())
        return u"无：内存不足，无法测量"_s;
    const CBoxDimension::Fit& fit = result.fit;
    if (!fit.IsValid())
        return u"无：图中的点太少，数不出盒子"_s;
    const auto size = [&](int i) { return result.counts[std::size_t(i)].boxPixels; };
    return u"%1（%2；盒子边长 %3 到 %4 像素，图宽 %5 像素；拟合残差 %6%7）"_s
        .arg(NumberFormat::Fixed(fit.dimension + 0.0, 3))
        .arg(QString::fromUtf16(WeightsText(CBoxDimension::kWeights)))
        .arg(size(fit.first))
        .arg(size(fit.last))
        .arg(CBoxDimension::kMaskSide)
        .arg(Number(fit.residual))
        .arg(fit.straight ? QString() : u"；曲线不直，仅供参考"_s);
}

} // namespace

CIfsInfoDlg::CIfsInfoDlg(CTamselDoc& doc, QWidget* owner) : QDialog(owner), m_pDocument(&doc)
{
    setWindowTitle(u"IFS 信息"_s);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1080, 460);

    m_pTable = new QTableWidget(0, ColCount, this);
    m_pTable->setObjectName(u"pageTable"_s);
    m_pTable->setHorizontalHeaderLabels(
        {u"页"_s, u"行列式"_s, u"压缩比"_s, u"相似变换"_s, u"不动点"_s, u"说明"_s});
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

    auto* form = new QFormLayout;
    form->addRow(u"绘图规则："_s, m_pMapRule);
    form->addRow(u"页数："_s, m_pPages);
    form->addRow(u"压缩性："_s, m_pContraction);
    form->addRow(u"相似维数："_s, m_pSimilarity);
    auto* box = new QHBoxLayout;
    box->addWidget(m_pBoxDimension, 1);
    box->addWidget(m_pProgress);
    form->addRow(u"盒维数："_s, box);
    form->addRow(u"包围盒："_s, m_pBounds);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable, 1);
    layout->addLayout(form);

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

QString CIfsInfoDlg::MapRuleText(const CTamselDoc& doc)
{
    if (doc.UsesProbabilities())
        return u"按概率选择映射"_s;
    int pages = 0;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        ++pages;
    return pages > CIfsInfo::kMaxDrawnMaps
               ? u"每个映射机会相同，只画前 %1 页"_s.arg(CIfsInfo::kMaxDrawnMaps)
               : u"每个映射机会相同"_s;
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
    const QBrush warning(QColor(255, 215, 215));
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
            item->setBackground(flagged ? warning : QBrush());
        }
    }
}

void CIfsInfoDlg::ShowSystem(const CIfsInfo& info)
{
    const int pages = int(info.Maps().size());
    // By probability the drawn pages need not be the first ones.
    const QString drawnText = info.GetChoice() == CIfsInfo::Choice::ByProbability
                                  ? u"%1 页，其中 %2 页参与绘图"_s
                                  : u"%1 页，其中前 %2 页参与绘图"_s;
    QString pagesText = info.DrawnCount() == pages ? u"%1 页"_s.arg(pages)
                                                   : drawnText.arg(pages).arg(info.DrawnCount());
    if (!info.NonFinitePages().empty())
        pagesText +=
            u"；%1的系数不是有限数，不计入各项数字"_s.arg(PageNumbers(info.NonFinitePages()));
    m_pPages->setText(pagesText);

    const QString meanLog = Number(info.MeanLogRatio());
    switch (info.GetContraction()) {
    case CIfsInfo::Contraction::NoPicture:
        m_pContraction->setText(info.DrawnCount() > 0
                                    ? u"参与绘图的页的系数都不是有限数，不画吸引子"_s
                                    : u"少于 %1 页，不画吸引子"_s.arg(CIfsInfo::kMinDrawnMaps));
        break;
    case CIfsInfo::Contraction::Contracting:
        m_pContraction->setText(u"压缩：每一页的压缩比都小于 1"_s);
        break;
    case CIfsInfo::Contraction::OnAverage:
        m_pContraction->setText(
            u"平均压缩：有的页不压缩，但压缩比对数的平均值 %1 小于 0，混沌游戏仍会收拢"_s.arg(
                meanLog));
        break;
    case CIfsInfo::Contraction::NotContracting:
        m_pContraction->setText(
            u"不压缩：压缩比对数的平均值 %1 不小于 0，图形会发散成一团或消失"_s.arg(meanLog));
        break;
    }

    const std::vector<CIfsInfo::Map>& maps = info.Maps();
    if (const auto dimension = info.SimilarityDimension())
        m_pSimilarity->setText(u"%1（Σ rᵢ^D = 1；各部分重叠时真实维数小于此值%2）"_s.arg(
            Number(*dimension, 10), *dimension > 2 ? u"，平面上至多为 2"_s : QString()));
    else if (info.GetContraction() == CIfsInfo::Contraction::NoPicture)
        m_pSimilarity->setText(u"无"_s);
    else if (std::any_of(maps.begin(), maps.begin() + info.DrawnCount(),
                         [](const CIfsInfo::Map& map) { return map.finite && !map.similarity; }))
        m_pSimilarity->setText(u"无：不是每一页都是相似变换"_s);
    else
        m_pSimilarity->setText(u"无：有的页不压缩"_s);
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
        ShowSlowFiguresUnavailable(u"无"_s);
        return;
    }
    m_pJobProgress = std::make_shared<CExportProgress>();
    const auto measureAfter =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kMeasureDelayMs);
    if (!m_pWorker->Post({m_nGeneration, std::move(maps), measureAfter, QThread::idealThreadCount(),
                          m_pJobProgress})) {
        ShowSlowFiguresUnavailable(u"无：无法启动计算线程"_s);
        return;
    }
    m_bMeasuring = true;
    m_pBounds->setText(kComputing);
    m_pBoxDimension->setText(kComputing);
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
