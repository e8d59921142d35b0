#include "CPrintPreviewDlg.h"

#include "ui/ProfileSettings.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kPreviewPagesKey = u"Settings/PreviewPages"_s;
constexpr int kMaxZoom = 2;

} // namespace

CPrintPreviewDlg::CPrintPreviewDlg(QPrinter& printer, QWidget* parent)
    : QDialog(parent), m_pPreview(new QPrintPreviewWidget(&printer, this))
{
    setWindowTitle(tr("打印预览"));
    if (parent)
        setGeometry(parent->window()->geometry());
    auto* bar = new QHBoxLayout;
    auto addButton = [this, bar](const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);
        bar->addWidget(button);
        return button;
    };
    QPushButton* print = addButton(tr("打印(&P)..."));
    m_pNext = addButton(tr("下一页(&N)"));
    m_pPrev = addButton(tr("上一页(&V)"));
    m_pNumPages = addButton(QString());
    m_pZoomIn = addButton(tr("放大(&I)"));
    m_pZoomOut = addButton(tr("缩小(&O)"));
    QPushButton* close = addButton(tr("关闭(&C)"));
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_pPreview, 1);

    connect(print, &QPushButton::clicked, this, [this] { done(kPrint); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pNext, &QPushButton::clicked, this,
            [this] { GoToPage(m_pPreview->currentPage() + m_nNumPages); });
    connect(m_pPrev, &QPushButton::clicked, this,
            [this] { GoToPage(m_pPreview->currentPage() - m_nNumPages); });
    connect(m_pNumPages, &QPushButton::clicked, this, [this] { SetNumPages(3 - m_nNumPages); });
    connect(m_pZoomIn, &QPushButton::clicked, this, [this] { SetZoom(m_nZoom + 1); });
    connect(m_pZoomOut, &QPushButton::clicked, this, [this] { SetZoom(m_nZoom - 1); });
    connect(m_pPreview, &QPrintPreviewWidget::paintRequested, this,
            &CPrintPreviewDlg::paintRequested);
    connect(m_pPreview, &QPrintPreviewWidget::previewChanged, this, &CPrintPreviewDlg::UpdateBar);

    SetNumPages(ProfileSettings().value(kPreviewPagesKey, 1).toInt() == 2 ? 2 : 1);
    SetZoom(0);
}

void CPrintPreviewDlg::SetNumPages(int nPages)
{
    m_nNumPages = nPages;
    m_pPreview->setViewMode(nPages == 2 ? QPrintPreviewWidget::FacingPagesView
                                        : QPrintPreviewWidget::SinglePageView);
    m_pNumPages->setText(nPages == 2 ? tr("一页(&O)") : tr("两页(&T)"));
    UpdateBar();
}

void CPrintPreviewDlg::SetZoom(int nZoom)
{
    m_nZoom = std::clamp(nZoom, 0, kMaxZoom);
    m_pPreview->fitInView();
    if (m_nZoom > 0) {
        m_pPreview->setZoomFactor(m_pPreview->zoomFactor() * (1 << m_nZoom));
        // Qt zooms about the middle of the page; the picture sits at its top-left corner, so
        // that corner is brought into view.
        if (auto* view = m_pPreview->findChild<QGraphicsView*>()) {
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        }
    }
    UpdateBar();
}

void CPrintPreviewDlg::GoToPage(int nPage)
{
    m_pPreview->setCurrentPage(std::clamp(nPage, 1, std::max(1, m_pPreview->pageCount())));
    UpdateBar();
}

void CPrintPreviewDlg::UpdateBar()
{
    const int page = m_pPreview->currentPage();
    m_pNext->setEnabled(page + m_nNumPages <= m_pPreview->pageCount());
    m_pPrev->setEnabled(page > 1);
    m_pZoomIn->setEnabled(m_nZoom < kMaxZoom);
    m_pZoomOut->setEnabled(m_nZoom > 0);
}

void CPrintPreviewDlg::done(int result)
{
    ProfileSettings().setValue(kPreviewPagesKey, m_nNumPages);
    QDialog::done(result);
}
