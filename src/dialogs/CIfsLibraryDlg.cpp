#include "CIfsLibraryDlg.h"

#include "base/NumberFormat.h"
#include "model/CAttractorBox.h"
#include "model/CIfsInfo.h"
#include "render/CAttractorRenderer.h"
#include "render/CExportProgress.h"
#include "render/CFittedRender.h"
#include "render/CHitMask.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kPen = 0xff2e7d32;
// The share of the side that the attractor's larger side takes.
constexpr double kPictureFill = 0.9;
// Points a pixel of the picture gets on average.
constexpr int kPointsPerPixel = 3;
constexpr Random::State kPictureSeed = 1;

} // namespace

// Draws the pictures asked for on one thread of its own, the latest asked for first, and hands
// each to `delivery` on that thread.
class CIfsLibraryDlg::CPictureWorker
{
public:
    struct Job
    {
        int row;
        QList<CIfsLibrary::Coefficients> rows;
        QList<double> probabilities; // none: the same chance for every map
    };
    using Delivery = std::function<void(int row, const QImage& picture)>;

    explicit CPictureWorker(Delivery delivery) : m_delivery(std::move(delivery)) {}
    ~CPictureWorker()
    {
        Stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    CPictureWorker(const CPictureWorker&) = delete;
    CPictureWorker& operator=(const CPictureWorker&) = delete;

    // Puts `jobs` ahead of those waiting, in their order; false when the thread could not be
    // started (a process or memory limit), and none of them will be delivered.
    bool Post(std::vector<Job> jobs)
    {
        const std::lock_guard lock(m_mutex);
        if (m_bStop)
            return true;
        if (!m_thread.joinable()) {
            // Started with the first pictures; a later request tries again after a failure.
            try {
                m_thread = std::thread(&CPictureWorker::Run, this);
            } catch (const std::system_error&) {
                return false;
            }
        }
        m_jobs.insert(m_jobs.begin(), std::make_move_iterator(jobs.begin()),
                      std::make_move_iterator(jobs.end()));
        m_wake.notify_one();
        return true;
    }
    // Drops the pictures waiting; the one being drawn is the last delivered.
    void Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bStop = true;
            m_jobs.clear();
        }
        m_wake.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
            if (m_bStop)
                return;
            const Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            QImage picture;
            try {
                picture = Picture(job.rows, kPictureSide, kPen, job.probabilities);
            } catch (const std::bad_alloc&) {
                // The entry keeps its blank; the others are still drawn.
            }
            if (!picture.isNull())
                m_delivery(job.row, picture);
            lock.lock();
        }
    }

    const Delivery m_delivery;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_bStop = false;
    std::thread m_thread;
};

// Paints the entries as the list's own delegate does, and tells the dialog which ones came into
// view: the list paints only those.
class CIfsLibraryDlg::CPictureDelegate : public QStyledItemDelegate
{
public:
    explicit CPictureDelegate(CIfsLibraryDlg& dialog)
        : QStyledItemDelegate(&dialog), m_dialog(dialog)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        m_dialog.WantPicture(index.row());
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    CIfsLibraryDlg& m_dialog;
};

QImage CIfsLibraryDlg::Picture(const QList<CIfsLibrary::Coefficients>& rows, int side, QRgb pen,
                               const QList<double>& probabilities)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The renderer picks the maps drawn and their chances, as it does for a document's pages.
    const bool byProbability = !probabilities.isEmpty();
    const QList<double> chances =
        byProbability ? probabilities : QList<double>(rows.size(), CCopyPage::kDefaultProbability);
    const auto renderer = std::make_unique<CAttractorRenderer>();
    renderer->CollectMaps(std::span(rows.constData(), std::size_t(rows.size())),
                          std::span(chances.constData(), std::size_t(chances.size())),
                          byProbability);
    const std::vector<CCopyPage::Coefficients> maps(renderer->Maps(),
                                                    renderer->Maps() + renderer->MapCount());
    // The box is of finite maps only; a coefficient read as inf or nan leaves no picture.
    if (!renderer->DrawsPoints() || !CIfsInfo(maps).NonFinitePages().empty())
        return image;
    const CAttractorBox box(maps);
    CHitMask mask;
    CExportProgress progress;
    if (!box.IsBounded() || !mask.Create(side, side) ||
        !CFittedRender::Draw(mask, box.Outer(), {kPictureFill * side, std::nullopt}, maps,
                             renderer->Choice(), kPictureSeed,
                             (long long)kPointsPerPixel * side * side, 1, progress))
        return image;
    for (int py = 0; py < side; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < side; ++px)
            if (mask.Test(px, py))
                line[px] = pen;
    }
    return image;
}

CIfsLibraryDlg::CIfsLibraryDlg(const CIfsLibrary& library, const QString& path, QWidget* owner)
    : QDialog(owner ? owner : QApplication::activeWindow()), m_library(library),
      m_pList(new QListWidget(this)), m_pComment(new QLabel(this)), m_pMaps(new QTableWidget(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(tr("选择 IFS：%1").arg(QFileInfo(path).fileName()));
    m_pButtons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    m_pButtons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_pList->setIconSize(QSize(kPictureSide, kPictureSide));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setItemDelegate(new CPictureDelegate(*this));
    // The size of a picture to come, so that no entry moves when it arrives.
    QPixmap blank(kPictureSide, kPictureSide);
    blank.fill(Qt::white);
    const QIcon blankIcon(blank);
    m_requested.assign(std::size_t(library.Entries().size()), false);
    for (const CIfsLibrary::Entry& entry : library.Entries()) {
        const QString firstComment = entry.Comment().section(u'\n', 0, 0);
        QString text = entry.Name();
        if (!firstComment.isEmpty())
            text += u"\n"_s + firstComment;
        auto* item = new QListWidgetItem(text, m_pList);
        item->setToolTip(entry.CanImport() ? entry.Comment() : entry.Problem());
        if (entry.CanImport()) {
            item->setIcon(blankIcon);
        } else {
            item->setText(tr("%1\n（无法导入：%2）").arg(text, entry.Problem()));
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            m_requested[std::size_t(m_pList->count() - 1)] = true; // no picture to draw
        }
    }
    connect(m_pList, &QListWidget::currentRowChanged, this, &CIfsLibraryDlg::ShowEntry);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsEnabled)
            accept();
    });

    m_pComment->setWordWrap(true);
    m_pComment->setTextFormat(Qt::PlainText);
    m_pMaps->setColumnCount(7);
    m_pMaps->setHorizontalHeaderLabels(
        {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, tr("概率")});
    m_pMaps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pMaps->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* details = new QVBoxLayout;
    details->addWidget(m_pComment);
    details->addWidget(m_pMaps, 1);
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_pList, 1);
    columns->addLayout(details, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("%1 有 %2 个条目。选择一个条目，它的映射将成为页：")
                                     .arg(QDir::toNativeSeparators(path))
                                     .arg(library.Entries().size()),
                                 this));
    layout->addLayout(columns, 1);
    layout->addWidget(m_pButtons);
    resize(820, 520);

    // The first entry that can be imported starts chosen.
    for (int row = 0; row < m_pList->count(); ++row) {
        if (m_pList->item(row)->flags() & Qt::ItemIsEnabled) {
            m_pList->setCurrentRow(row);
            break;
        }
    }

    // A picture reaches the dialog through its event loop; the worker is joined before the
    // dialog goes, and with it go the pictures still on their way.
    m_pWorker = std::make_unique<CPictureWorker>([this](int row, const QImage& picture) {
        QMetaObject::invokeMethod(
            this, [this, row, picture] { ShowPicture(row, picture); }, Qt::QueuedConnection);
    });
}

CIfsLibraryDlg::~CIfsLibraryDlg() = default;

void CIfsLibraryDlg::done(int result)
{
    m_bClosed = true;
    m_pWorker->Stop();
    QDialog::done(result);
}

void CIfsLibraryDlg::WantPicture(int row)
{
    if (row < 0 || std::size_t(row) >= m_requested.size() || m_requested[std::size_t(row)])
        return;
    m_requested[std::size_t(row)] = true;
    m_wanted.push_back(row);
    // The rows of one paint go together, once the paint is over.
    if (m_wanted.size() == 1)
        QMetaObject::invokeMethod(this, &CIfsLibraryDlg::RequestWantedPictures,
                                  Qt::QueuedConnection);
}

void CIfsLibraryDlg::RequestWantedPictures()
{
    std::vector<CPictureWorker::Job> jobs;
    for (int row : m_wanted) {
        const CIfsLibrary::Entry& entry = m_library.Entries()[row];
        jobs.push_back({row, entry.Rows(),
                        entry.HasProbabilities() ? entry.Probabilities() : QList<double>()});
    }
    m_wanted.clear();
    if (m_bClosed || m_pWorker->Post(jobs))
        return;
    // No thread to draw on: the entries in view are drawn here, as they are asked for.
    for (const CPictureWorker::Job& job : jobs)
        ShowPicture(job.row, Picture(job.rows, kPictureSide, kPen, job.probabilities));
}

void CIfsLibraryDlg::ShowPicture(int row, const QImage& picture)
{
    if (m_bClosed || row < 0 || row >= m_pList->count())
        return;
    m_pList->item(row)->setIcon(QPixmap::fromImage(picture));
    emit pictureShown(row);
}

qsizetype CIfsLibraryDlg::ChosenEntry() const
{
    const int row = m_pList->currentRow();
    if (row < 0 || !(m_pList->item(row)->flags() & Qt::ItemIsEnabled))
        return -1;
    return row;
}

void CIfsLibraryDlg::ShowEntry(int row)
{
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(ChosenEntry() >= 0);
    m_pMaps->setRowCount(0);
    m_pComment->clear();
    if (row < 0)
        return;
    const CIfsLibrary::Entry& entry = m_library.Entries()[row];
    m_pComment->setText(entry.Comment());
    m_pMaps->setRowCount(int(entry.Maps().size()));
    for (int i = 0; i < entry.Maps().size(); ++i) {
        const CIfsLibrary::Map& map = entry.Maps()[i];
        for (int k = 0; k < 6; ++k)
            m_pMaps->setItem(i, k,
                             new QTableWidgetItem(NumberFormat::Shortest(map.coefficients[k])));
        m_pMaps->setItem(i, 6,
                         new QTableWidgetItem(map.hasProbability
                                                  ? NumberFormat::Shortest(map.probability)
                                                  : u"—"_s));
    }
}
