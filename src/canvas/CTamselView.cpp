#include "CTamselView.h"

#include "base/CAtomicFile.h"
#include "base/CSelectionGuard.h"
#include "base/CanvasImage.h"
#include "base/CommandIds.h"
#include "base/NumberFormat.h"
#include "canvas/FrameVectors.h"
#include "dialogs/CColourExportDlg.h"
#include "dialogs/ExportWithProgress.h"
#include "export/CColourExport.h"
#include "export/CImageExport.h"
#include "model/CCopyPage.h"
#include "model/CFlameFile.h"
#include "model/CPageEditor.h"
#include "model/CTamselDoc.h"
#include "model/CanvasMapping.h"
#include "model/FileChoice.h"
#include "print/CPrintInfo.h"
#include "print/CPrintPreviewDlg.h"
#include "print/CPrinterDefaults.h"
#include "ui/CUiServices.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The grid of the canvas: the unit square's frame from x = -0.5 to 0.5 and y = 0 to 1 at a
// canvas zoom of 1, its axes, and a line every sixth of the unit, all from the canvas mapping.
using CanvasMapping::kOriginPixelX;
using CanvasMapping::kOriginPixelY;
constexpr int kUnitPixels = int(CanvasMapping::kUnit);
constexpr int kLeft = kOriginPixelX - kUnitPixels / 2;
constexpr int kRight = kOriginPixelX + kUnitPixels / 2;
constexpr int kTop = kOriginPixelY - kUnitPixels;
constexpr int kBottom = kOriginPixelY;
constexpr int kMiddle = kOriginPixelY - kUnitPixels / 2;
constexpr int kGridCells = 6;
constexpr int kGridStep = kUnitPixels / kGridCells;

// The maker's web site; the online help lives below it.
const QString kWebSite = u"https://tamsel.example.org"_s;

constexpr CBrush kWhite{RGB(255, 255, 255)};

} // namespace

CTamselView::CTamselView(CTamselDoc* pDoc, QWidget* parent)
    : QWidget(parent), m_brArea{RGB(200, 220, 180)}, m_penAxis{PenStyle::Solid, 1, RGB(255, 0, 0)},
      m_penGrid{PenStyle::Dash, 1, RGB(252, 157, 154)}, m_penBorder{PenStyle::Solid, 1,
                                                                    RGB(19, 19, 70)},
      m_pDocument(pDoc)
{
    // Every pixel comes from the composition buffer: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Every movement over the canvas repaints it, not only those with a button held. While a
    // button is held Qt keeps sending the movements to this view even outside it, so a drag
    // that leaves the canvas still ends here.
    setMouseTracking(true);
    if (m_pDocument)
        connect(m_pDocument, &CTamselDoc::viewsUpdateRequested, this, &CTamselView::OnUpdate);
    MapCommands(this, {
                          {IDC_EXPORT_IMAGE, &CTamselView::OnExportImage},
                          {ID_FILE_EXPORT_COLOUR, &CTamselView::OnExportColour},
                          {ID_FILE_EXPORT_FLAME, &CTamselView::OnExportFlame},
                          {ID_FILE_EXPORT_FRAMES, &CTamselView::OnExportFrames},
                          {IDC_WEB_SITE, &CTamselView::OnWebSite},
                          {IDC_ONLINE_HELP, &CTamselView::OnOnlineHelp},
                          {ID_FILE_PRINT, &CTamselView::OnFilePrint},
                          {ID_FILE_PRINT_PREVIEW, &CTamselView::OnFilePrintPreview},
                      });
}

CTamselView::~CTamselView() = default;

const CDrawSurface& CTamselView::GetLayer(Layer layer) const
{
    switch (layer) {
    case Layer::Background:
        return m_dcBackground;
    case Layer::Preview:
        return m_dcPreview;
    case Layer::Grid:
        return m_dcGrid;
    case Layer::Frames:
        return m_dcFrames;
    case Layer::Effect:
        return m_dcEffect;
    case Layer::Composition:
        break;
    }
    return m_dcCompose;
}

CDrawSurface& CTamselView::GetLayer(Layer layer)
{
    return const_cast<CDrawSurface&>(std::as_const(*this).GetLayer(layer));
}

std::array<CTamselView::GridLabel, 5> CTamselView::GridLabels(float zoom)
{
    const float half = 0.5f * zoom;
    const float minusHalf = -0.5f * zoom;
    return {{
        {QPoint(kOriginPixelX - 3, kBottom + 5), QString::number(0)},
        {QPoint(kRight - 3, kBottom + 5), NumberFormat::General(half)},
        {QPoint(kOriginPixelX + 3, kTop), NumberFormat::General(zoom)},
        {QPoint(kOriginPixelX + 3, kMiddle), NumberFormat::General(half)},
        {QPoint(kLeft - 8, kBottom + 5), NumberFormat::General(minusHalf)},
    }};
}

void CTamselView::DrawGrid()
{
    if (!m_pDocument)
        return;
    m_pEditor = m_pDocument->m_pPageEditor.get();
    ++m_nBackgroundDrawn;
    DrawGridLayers(m_dcBackground, m_dcGrid, m_pDocument->m_nCanvasWidth,
                   m_pDocument->m_nCanvasHeight);
}

void CTamselView::DrawGridLayers(CDrawSurface& background, CDrawSurface& grid, int w, int h) const
{
    {
        CSelectionGuard guard(background, CPen{}, CBrush{RGB(192, 192, 192)});
        background.Rectangle(0, 0, w, h);
        background.SelectBrush(m_brArea);
        background.Rectangle(kDrawingArea.left(), kDrawingArea.top(), kDrawingArea.right() + 1,
                             kDrawingArea.bottom() + 1);
        background.SelectPen(m_penAxis);
        static constexpr int kAxes[][4] = {
            {kOriginPixelX, kTop, kOriginPixelX, kBottom},
            {kLeft, kTop, kLeft, kBottom},
            {kRight, kTop, kRight, kBottom},
            {kLeft, kMiddle, kRight, kMiddle},
            {kLeft, kTop, kRight, kTop},
            {kLeft, kBottom, kRight, kBottom},
        };
        for (const auto& line : kAxes) {
            background.MoveTo(line[0], line[1]);
            background.LineTo(line[2], line[3]);
        }
    }
    {
        CSelectionGuard guard(grid, CPen{}, kWhite);
        grid.Rectangle(0, 0, w, h);
        grid.SelectPen(m_penGrid);
        for (int i = 1; i <= kGridCells; ++i) {
            grid.MoveTo(kLeft + i * kGridStep, kTop);
            grid.LineTo(kLeft + i * kGridStep, kBottom);
            grid.MoveTo(kLeft, kTop + i * kGridStep);
            grid.LineTo(kRight, kTop + i * kGridStep);
        }
        for (const GridLabel& label : GridLabels(g_fCanvasZoom))
            grid.TextOut(label.pos.x(), label.pos.y(), label.text);
    }
}

void CTamselView::RefreshFrames()
{
    if (!m_pDocument)
        return;
    m_frameCache.Refresh(m_dcFrames, m_pDocument->GetPageHead(), m_pDocument->GetCurPage(),
                         [this](CDrawSurface& layer) { ClearFrames(layer); });
}

void CTamselView::ClearFrames(CDrawSurface& layer) const
{
    const int w = layer.Width(), h = layer.Height();
    // White with the border everywhere: only what was drawn since the last clearing can differ
    // from white, so only that area is made white again; the pixels are those of a rectangle
    // over the whole layer, at a fraction of the memory traffic.
    const QRect stale = layer.DrawnArea();
    // The pages draw with their own pens; the white brush stays to fill their fixed-point marks.
    layer.SelectBrush(kWhite);
    CSelectionGuard guard(layer, CPen{PenStyle::Solid, 1, kWhite.color});
    if (!stale.isEmpty())
        layer.Rectangle(stale.left(), stale.top(), stale.right() + 1, stale.bottom() + 1);
    layer.ResetDrawnArea();
    layer.SelectPen(m_penBorder);
    const int border[][4] = {
        {0, 0, w, 0}, {0, h - 1, w, h - 1}, {0, 0, 0, h}, {w - 1, 0, w - 1, h}};
    for (const auto& line : border) {
        layer.MoveTo(line[0], line[1]);
        layer.LineTo(line[2], line[3]);
    }
}

bool CTamselView::Compose()
{
    if (!m_pDocument)
        return false;
    m_pDragPage = m_pDocument->GetCurPage();
    if (m_dcCompose.IsNull())
        return false;
    if (m_pDocument->m_bBackgroundDirty) {
        m_pDocument->m_bBackgroundDirty = 0;
        DrawGrid();
    }
    RefreshFrames();
    if (m_pLiveColour) {
        ComposeColour();
        return true;
    }
    m_renderer.RenderPreview(m_dcPreview, *m_pDocument);
    if (m_bShowEffect)
        m_renderer.RenderEffect(m_dcEffect, *m_pDocument, true);
    // The effect covers the whole buffer: the combination of the other layers would be
    // overwritten pixel for pixel, so it is left out then.
    if (m_bShowEffect && !m_dcEffect.IsNull())
        m_dcCompose.CopyFrom(m_dcEffect);
    else
        m_dcCompose.CopyAndFrom(m_dcBackground, m_dcPreview, m_dcGrid, m_dcFrames);
    return true;
}

void CTamselView::ComposeColour()
{
    const bool effect = m_bShowEffect != 0;
    // The effect's background alone, whose key is its colour: its top bit sets it apart from
    // the counts of the canvas background's drawing.
    if (effect)
        m_renderer.RenderEffect(m_dcEffect, *m_pDocument, false);
    const std::uint64_t baseKey =
        effect ? std::uint64_t(1) << 63 | m_pDocument->Settings().m_clrBackground
               : m_nBackgroundDrawn;
    CColourOptions options = m_colourOptions;
    if (m_pDocument->UsesProbabilities())
        options.weights = CColourOptions::Weights::Pages;
    m_pLiveColour->Update(*m_pDocument, options, effect ? m_dcEffect : m_dcBackground, baseKey);
    if (effect)
        m_pLiveColour->Compose(m_dcCompose, nullptr, nullptr);
    else
        m_pLiveColour->Compose(m_dcCompose, &m_dcGrid, &m_dcFrames);
    // Composed first, on all threads: the refinement then takes them.
    m_pLiveColour->Refine();
}

void CTamselView::SetColourPreview(bool on)
{
    if (on == IsColourPreview())
        return;
    if (on) {
        m_colourOptions = CColourExportDlg::Remembered();
        m_pLiveColour = std::make_unique<CLiveColour>(ExportThreads());
        // Each refined picture is shown with the next paint.
        connect(m_pLiveColour.get(), &CLiveColour::refined, this, qOverload<>(&QWidget::update));
    } else {
        m_pLiveColour.reset();
    }
    RedrawNow();
}

void CTamselView::OnDraw(QPainter* pDC)
{
    if (Compose())
        CopyComposition(*pDC);
}

void CTamselView::CopyComposition(QPainter& painter) const
{
    CanvasImage::Put(painter, m_dcCompose.Image());
}

void CTamselView::OnUpdate()
{
    // The document says it changed: every frame is drawn anew, whatever it was. The page a
    // drag moves is the current one, which an undo step may have replaced.
    if (m_pDocument)
        m_pDragPage = m_pDocument->GetCurPage();
    m_frameCache.Invalidate();
    RedrawNow();
}

void CTamselView::RedrawNow()
{
    // Paints synchronously when the window is on screen; otherwise the composition waits for
    // the next paint.
    repaint();
}

void CTamselView::OnExportImage()
{
    if (!m_pDocument)
        return;
    // The export writes any format Qt writes; the dialog offers BMP, the default name's type.
    const QString path =
        FileChoice::Choose(m_pDocument->Host(), window(), tr("文件类型(*.bmp)|*.bmp||"), u".bmp"_s);
    if (path.isEmpty())
        return;
    QString error;
    ReportExport(ExportWithProgress(*m_pDocument, m_bShowEffect != 0, path, window(), error),
                 error);
}

void CTamselView::OnExportColour()
{
    if (!m_pDocument)
        return;
    CColourExportDlg options(window(), m_pDocument->UsesProbabilities());
    if (CUiServices::Instance().ExecDialog(options) != QDialog::Accepted)
        return;
    // The canvas's coloured picture follows the choices just made.
    if (m_pLiveColour) {
        m_colourOptions = CColourExportDlg::Remembered();
        RedrawNow();
    }
    // The coloured picture is always a PNG file.
    const QString path =
        FileChoice::Choose(m_pDocument->Host(), window(), tr("PNG 图片(*.png)|*.png||"), u".png"_s);
    if (path.isEmpty())
        return;
    QString error;
    ReportExport(CColourExport::Export(*m_pDocument, options.Options(), path, ExportThreads(),
                                       ProgressRunner(window()), error),
                 error);
}

void CTamselView::OnExportFlame()
{
    if (!m_pDocument)
        return;
    // The palette the coloured export last chose; the document's title names the flame.
    CFlameFile::Flame flame;
    QString error;
    const QString name = QFileInfo(m_pDocument->GetTitle()).completeBaseName();
    if (!CFlameFile::FromDocument(*m_pDocument, name, CColourExportDlg::Remembered().Colours(),
                                  flame, error)) {
        CUiServices::Instance().MessageBox(error, CUiServices::Buttons::Ok, window());
        return;
    }
    const QString path = FileChoice::Choose(m_pDocument->Host(), window(), CFlameFile::Filter(),
                                            u".flame"_s, {u".flam3"_s});
    if (path.isEmpty())
        return;
    CUiServices& ui = CUiServices::Instance();
    if (CFlameFile::Save(path, flame, error))
        ui.MessageBox(tr("成功导出火焰。"), CUiServices::Buttons::Ok, window());
    else
        ui.MessageBox(error, CUiServices::Buttons::Ok, window());
}

void CTamselView::OnExportFrames()
{
    if (!m_pDocument)
        return;
    const QString path = FileChoice::Choose(m_pDocument->Host(), window(),
                                            tr("SVG 矢量图(*.svg)|*.svg|PDF 文档(*.pdf)|*.pdf||"),
                                            u".svg"_s, {u".pdf"_s});
    if (path.isEmpty())
        return;
    QString error;
    ReportExport(WriteFrames(path, error), error);
}

bool CTamselView::DrawVectors(QPainter& painter) const
{
    if (!m_pDocument)
        return false;
    const int w = m_pDocument->m_nCanvasWidth, h = m_pDocument->m_nCanvasHeight;
    CDrawSurface background, grid, frames;
    if (!background.Create(w, h) || !grid.Create(w, h) || !frames.Create(w, h))
        return false;
    // The layers' order on the canvas does not matter (they are ANDed); on the painter each is
    // laid over the ones before it, white being neutral on all but the bottom one.
    background.SetVectorTarget(&painter);
    grid.SetVectorTarget(&painter, true);
    DrawGridLayers(background, grid, w, h);
    frames.SetVectorTarget(&painter, true);
    ClearFrames(frames);
    for (const CCopyPage* page = m_pDocument->GetPageHead(); page; page = page->m_pNext)
        page->Draw(frames);
    return true;
}

bool CTamselView::WriteFrames(const QString& path, QString& error) const
{
    if (!m_pDocument)
        return false;
    const QSize size(m_pDocument->m_nCanvasWidth, m_pDocument->m_nCanvasHeight);
    bool drawn = false;
    const auto draw = [this, &drawn](QPainter& painter) { drawn = DrawVectors(painter); };
    const QString title = m_pDocument->GetTitle();
    const QByteArray bytes = FrameVectors::IsPdf(path) ? FrameVectors::Pdf(size, title, draw)
                                                       : FrameVectors::Svg(size, title, draw);
    if (!drawn || bytes.isEmpty()) {
        error = tr("无法绘制画布的页框。");
        return false;
    }
    return CAtomicFile::WriteWhole(path, bytes, error);
}

void CTamselView::ReportExport(bool exported, const QString& error)
{
    CUiServices& ui = CUiServices::Instance();
    if (exported)
        ui.MessageBox(tr("成功导出图片。"), CUiServices::Buttons::Ok, window());
    else if (!error.isEmpty()) // a cancelled export says nothing: the user asked for it
        ui.MessageBox(error, CUiServices::Buttons::Ok, window());
}

CPrintJob::Page CTamselView::PrintPage()
{
    return {m_pDocument ? m_pDocument->GetTitle() : QString(),
            [this] { return Compose() ? m_dcCompose.Image().copy() : QImage(); }};
}

void CTamselView::OnFilePrint()
{
    CPrintInfo info;
    CPrintJob::Print(PrintPage(), info, window());
}

bool CTamselView::OnFilePrintDirect()
{
    CPrintInfo info;
    info.m_bDirect = true;
    return CPrintJob::Print(PrintPage(), info, window()) == CPrintJob::Result::Printed;
}

void CTamselView::OnFilePrintPreview()
{
    CPrintInfo info;
    info.m_bPreview = true;
    // The user has been told why there is nothing to preview; a generic box would only repeat
    // it.
    if (!CPrintJob::DoPreparePrinting(info, window()))
        return;
    CPrinterDefaults::MatchDevice(info.m_printer);
    CPrintPreviewDlg preview(info.m_printer, window());
    connect(&preview, &CPrintPreviewDlg::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        OnDraw(&painter);
    });
    if (CUiServices::Instance().ExecDialog(preview) == CPrintPreviewDlg::kPrint)
        OnFilePrint();
}

QUrl CTamselView::WebSiteUrl()
{
    return QUrl(kWebSite + u'/');
}

QUrl CTamselView::OnlineHelpUrl()
{
    return QUrl(kWebSite + u"/Pavane/?s=Pavane&v=1.0&b=20221215"_s);
}

void CTamselView::OnWebSite()
{
    CUiServices::Instance().OpenUrl(WebSiteUrl());
}

void CTamselView::OnOnlineHelp()
{
    CUiServices::Instance().OpenUrl(OnlineHelpUrl());
}

void CTamselView::paintEvent(QPaintEvent*)
{
    // Every paint composes, also one that only uncovers the window: the flag, the pages or the
    // highlight may have changed since the last one. What did not change is not redrawn.
    QPainter painter(this);
    OnDraw(&painter);
}

void CTamselView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const qreal ratio = devicePixelRatioF();
    OnSize(qRound(width() * ratio), qRound(height() * ratio));
}

void CTamselView::OnSize(int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || !m_pDocument)
        return;
    m_pDocument->m_nCanvasWidth = cx;
    m_pDocument->m_nCanvasHeight = cy;
    for (CDrawSurface* layer :
         {&m_dcBackground, &m_dcPreview, &m_dcFrames, &m_dcCompose, &m_dcGrid, &m_dcEffect}) {
        if (layer->Create(cx, cy))
            layer->Rectangle(0, 0, cx, cy);
    }
    m_frameCache.Invalidate();
    DrawGrid();
}

QPoint CTamselView::CanvasPoint(const QMouseEvent& event) const
{
    const QPointF device = event.position() * devicePixelRatioF();
    return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
}

void CTamselView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(CanvasPoint(*event));
}

void CTamselView::OnLButtonDown(QPoint point)
{
    if (!m_pDocument || m_bShowEffect)
        return;
    // A drag is one undo step from its press: undone, the page it selected is no longer
    // current either.
    m_pDocument->CloseChange();
    m_pDocument->OpenChange();
    m_nDragHit = HIT_NONE;
    m_pDragPage = m_pDocument->GetCurPage();
    g_pHighlightPage = m_pDragPage;
    // The current page wins wherever it overlaps another one.
    if (m_pDragPage && m_pDragPage->HitTest(point.x(), point.y())) {
        m_nDragHit = m_pDragPage->m_nHitCode;
        m_ptLast = point;
        return;
    }
    for (CCopyPage* page = m_pDocument->GetPageHead(); page; page = page->m_pNext) {
        if (!page->HitTest(point.x(), point.y()))
            continue;
        m_pDocument->SelectPage(page);
        m_pDragPage = page;
        m_nDragHit = page->m_nHitCode;
        m_ptLast = point;
        g_pHighlightPage = page;
        return;
    }
}

void CTamselView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pDocument)
        return;
    const QPoint point = CanvasPoint(*event);
    // The left button alone drags; Alt and the like do not count, as the key flags of a mouse
    // message do not carry them.
    if (event->buttons() == Qt::LeftButton &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        ApplyDrag(point.x(), point.y());
    else if (event->buttons() == Qt::NoButton)
        m_pDocument->CloseChange(); // a release that never arrived
    m_ptLast = point;
    RedrawNow();
}

void CTamselView::mouseReleaseEvent(QMouseEvent* event)
{
    // One drag, from the press to the release, is one undo step.
    if (event->button() == Qt::LeftButton && m_pDocument)
        m_pDocument->CloseChange();
}

void CTamselView::ApplyDrag(int x, int y)
{
    const double z = g_fCanvasZoom;
    const double mx = CanvasMapping::WorldX(x, z), my = CanvasMapping::WorldY(y, z);
    const double lx = CanvasMapping::WorldX(m_ptLast.x(), z);
    const double ly = CanvasMapping::WorldY(m_ptLast.y(), z);
    CCopyPage* page = m_pDragPage;
    if (!page || !m_pDocument)
        return;
    m_pDocument->OpenChange();
    const CCopyPage::Coefficients before = page->GetCoefficients();
    switch (m_nDragHit) {
    case HIT_BOTTOM_RIGHT:
        page->m_a = 2 * (mx - page->m_e);
        page->m_c = 2 * (my - page->m_f);
        break;
    case HIT_CENTER:
        page->m_b = 2 * (mx - page->m_e);
        page->m_d = 2 * (my - page->m_f);
        break;
    case HIT_INSIDE:
        page->m_e = (page->m_e + mx) - lx;
        page->m_f = page->m_f - (ly - my);
        break;
    default:
        break;
    }
    // Unsaved pages must not be lost silently: a drag that changed the page is a change to
    // the document, and an undo step.
    if (page->GetCoefficients() != before)
        m_pDocument->NoteChange(*page, before);
    if (m_pEditor)
        m_pEditor->LoadFromPage(*page);
}
