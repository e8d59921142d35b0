#include "CIfsInfoDlg.h"

#include "render/CExportProgress.h"
#include "model/CTamselDoc.h"
#include "base/NumberFormat.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString Number(double value)
{
    return NumberFormat::General(value, 6);
}

QString SimilarityOf(const CIfsInfo::Map& map)
{
    if (!map.similarity)
        return u"否（两个方向的伸缩 %1 和 %2 不同）"_s.arg(Number(map.ratio), Number(map.minRatio));
    return (map.reflection ? u"是（含镜像），比例 %1，X旋转 %2°"_s : u"是，比例 %1，旋转 %2°"_s)
        .arg(Number(map.ratio), Number(map.rotation));
}

QString FixedPointOf(const CIfsInfo::Map& map)
{
    if (!map.fixedPoint)
        return u"无（I − A 不可逆）"_s;
    return u"(%1, %2)"_s.arg(Number((*map.fixedPoint)[0]), Number((*map.fixedPoint)[1]));
}

QString NoteOf(const CIfsInfo::Map& map)
{
    QStringList notes;
    if (!map.Contracts())
        notes << u"不压缩：压缩比 %1 ≥ 1，这一页把图形放大，它的点不会收拢"_s.arg(
            Number(map.ratio));
    if (!map.drawn)
        notes << u"不参与绘图"_s;
    return notes.join(u"；"_s);
}

} // namespace

CIfsInfoDlg::CIfsInfoDlg(CTamselDoc& doc, QWidget* owner) : QDialog(owner), m_pDocument(&doc)
{
    setWindowTitle(u"IFS 信息"_s);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(860, 460);

    m_pTable = new QTableWidget(0, ColCount, this);
    m_pTable->setObjectName(u"pageTable"_s);
    m_pTable->setHorizontalHeaderLabels(
        {u"页"_s, u"行列式"_s, u"压缩比"_s, u"相似变换"_s, u"不动点"_s, u"说明"_s});
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pTable->setColumnWidth(ColPage, 50);
    m_pTable->setColumnWidth(ColSimilarity, 220);
    m_pTable->setColumnWidth(ColFixedPoint, 150);

    const auto makeLabel = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    m_pPages = makeLabel(u"pages"_s);
    m_pContraction = makeLabel(u"contraction"_s);
    m_pSimilarity = makeLabel(u"similarityDimension"_s);
    m_pBoxDimension = makeLabel(u"boxDimension"_s);
    m_pBounds = makeLabel(u"bounds"_s);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(0, 100);
    m_pProgress->hide();

    auto* form = new QFormLayout;
    form->addRow(u"页数："_s, m_pPages);
    form->addRow(u"压缩性："_s, m_pContraction);
    form->addRow(u"相似维数："_s, m_pSimilarity);
    auto* box = new QVBoxLayout;
    box->addWidget(m_pBoxDimension);
    box->addWidget(m_pProgress);
    form->addRow(u"盒维数："_s, box);
    form->addRow(u"包围盒："_s, m_pBounds);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable, 1);
    layout->addLayout(form);

    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(kMeasureDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &CIfsInfoDlg::StartMeasurement);
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &CIfsInfoDlg::ShowProgress);

    connect(&doc, &CTamselDoc::viewsUpdateRequested, this, &CIfsInfoDlg::Refresh);
    connect(&doc, &CTamselDoc::pageDragged, this, &CIfsInfoDlg::Refresh);
    Refresh();
}

CIfsInfoDlg::~CIfsInfoDlg()
{
    CancelMeasurement();
    if (m_worker.joinable())
        m_worker.join();
}

void CIfsInfoDlg::Refresh()
{
    if (!m_pDocument)
        return;
    const CIfsInfo info(m_pDocument->GetPageHead());
    ShowPages(info);
    ShowSystem(info);
}

void CIfsInfoDlg::ShowPages(const CIfsInfo& info)
{
    const std::vector<CIfsInfo::Map>& maps = info.Maps();
    m_pTable->setRowCount(int(maps.size()));
    const QBrush warning(QColor(255, 215, 215));
    for (int row = 0; row < int(maps.size()); ++row) {
        const CIfsInfo::Map& map = maps[std::size_t(row)];
        const QString texts[ColCount] = {QString::number(map.nId), Number(map.determinant),
                                         Number(map.ratio),        SimilarityOf(map),
                                         FixedPointOf(map),        NoteOf(map)};
        for (int column = 0; column < ColCount; ++column) {
            QTableWidgetItem* item = m_pTable->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_pTable->setItem(row, column, item);
            }
            item->setText(texts[column]);
            item->setBackground(map.Contracts() ? QBrush() : warning);
        }
    }
}

void CIfsInfoDlg::ShowSystem(const CIfsInfo& info)
{
    const int pages = int(info.Maps().size());
    m_pPages->setText(info.DrawnCount() == pages
                          ? u"%1 页"_s.arg(pages)
                          : u"%1 页，其中前 %2 页参与绘图"_s.arg(pages).arg(info.DrawnCount()));
    const QString meanLog = Number(info.MeanLogRatio());
    switch (info.GetContraction()) {
    case CIfsInfo::Contraction::NoPicture:
        m_pContraction->setText(u"少于 %1 页，不画吸引子"_s.arg(CIfsInfo::kMinDrawnMaps));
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
            NumberFormat::General(*dimension, 10),
            *dimension > 2 ? u"，平面上至多为 2"_s : QString()));
    else if (info.GetContraction() == CIfsInfo::Contraction::NoPicture)
        m_pSimilarity->setText(u"无"_s);
    else if (std::any_of(maps.begin(), maps.begin() + info.DrawnCount(),
                         [](const CIfsInfo::Map& map) { return !map.similarity; }))
        m_pSimilarity->setText(u"无：不是每一页都是相似变换"_s);
    else
        m_pSimilarity->setText(u"无：有的页不压缩"_s);

    const auto bounds = info.BoundingBox();
    m_pBounds->setText(
        bounds ? u"x 从 %1 到 %2，y 从 %3 到 %4（宽 %5，高 %6，画布单位）"_s.arg(
                     Number(bounds->xMin), Number(bounds->xMax), Number(bounds->yMin),
                     Number(bounds->yMax), Number(bounds->Width()), Number(bounds->Height()))
        : info.GetContraction() == CIfsInfo::Contraction::NoPicture ? u"无"_s
                                                                    : u"无：吸引子无界"_s);

    // A new measurement only when the drawn maps changed (the box follows from them): a zoom or
    // a selection changes nothing.
    const std::vector<CCopyPage::Coefficients> drawn = info.DrawnMaps();
    if (m_nGeneration > 0 && drawn == m_measuredMaps)
        return;
    CancelMeasurement();
    m_measuredMaps = drawn;
    m_measuredBounds = bounds;
    ++m_nGeneration;
    if (!bounds) {
        m_pBoxDimension->setText(info.GetContraction() == CIfsInfo::Contraction::NoPicture
                                     ? u"无"_s
                                     : u"无：吸引子无界"_s);
        emit boxDimensionShown();
        return;
    }
    m_bMeasuring = true;
    m_pBoxDimension->setText(u"正在测量…"_s);
    m_pProgress->setValue(0);
    m_pProgress->show();
    m_startTimer.start();
}

void CIfsInfoDlg::CancelMeasurement()
{
    m_startTimer.stop();
    m_progressTimer.stop();
    if (m_pMeasureProgress)
        m_pMeasureProgress->Cancel();
    m_bMeasuring = false;
}

void CIfsInfoDlg::StartMeasurement()
{
    // The last measurement has been cancelled and stops within a chunk of points.
    if (m_worker.joinable())
        m_worker.join();
    m_pMeasureProgress = std::make_shared<CExportProgress>();
    const int threads = QThread::idealThreadCount();
    m_worker = std::jthread([this, generation = m_nGeneration, maps = m_measuredMaps,
                             bounds = *m_measuredBounds, progress = m_pMeasureProgress, threads] {
        CBoxDimension::Result result;
        const bool finished = CBoxDimension::Measure(maps, bounds, threads, *progress, result);
        QMetaObject::invokeMethod(
            this,
            [this, generation, finished, result] { ShowMeasurement(generation, finished, result); },
            Qt::QueuedConnection);
    });
    m_progressTimer.start();
}

void CIfsInfoDlg::ShowProgress()
{
    if (m_pMeasureProgress)
        m_pProgress->setValue(int(m_pMeasureProgress->Fraction() * 100));
}

void CIfsInfoDlg::ShowMeasurement(int generation, bool finished,
                                  const CBoxDimension::Result& result)
{
    if (generation != m_nGeneration || !finished)
        return;
    m_progressTimer.stop();
    m_pProgress->hide();
    m_bMeasuring = false;
    const CBoxDimension::Fit& fit = result.fit;
    if (!fit.IsValid()) {
        m_pBoxDimension->setText(u"无：图中的点太少，数不出盒子"_s);
    } else {
        const auto size = [&](int i) { return result.counts[std::size_t(i)].boxPixels; };
        m_pBoxDimension->setText(u"%1（盒子边长 %2 到 %3 像素，图宽 %4 像素；拟合残差 %5%6）"_s
                                     .arg(NumberFormat::Fixed(fit.dimension, 3))
                                     .arg(size(fit.first))
                                     .arg(size(fit.last))
                                     .arg(CBoxDimension::kMaskSide)
                                     .arg(Number(fit.residual))
                                     .arg(fit.straight ? QString() : u"；曲线不直，仅供参考"_s));
    }
    emit boxDimensionShown();
}

bool CIfsInfoDlg::IsMeasuring() const
{
    return m_bMeasuring;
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
