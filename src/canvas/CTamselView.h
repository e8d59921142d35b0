#pragma once

#include "base/CCmdTarget.h"
#include "base/CDrawSurface.h"
#include "canvas/CFrameLayerCache.h"
#include "canvas/CLiveColour.h"
#include "export/CColourOptions.h"
#include "print/CPrintJob.h"
#include "render/CAttractorRenderer.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class CCopyPage;
class CPageEditor;
class CTamselDoc;

// The canvas of one document. It is composed from six off-screen layers of the client size:
// background, preview, grid and frames are ANDed together (white is neutral on all but the
// bottom one), and the effect, when shown, replaces everything. The composition reaches the
// screen as one copy of the composition buffer, so the window never shows a half-drawn canvas.
class CTamselView : public QWidget, public CCmdTarget
{
    Q_OBJECT

public:
    struct GridLabel
    {
        QPoint pos; // top-left corner of the text
        QString text;
    };

    // The drawing area: fixed canvas pixels, whatever the size of the window.
    static constexpr QRect kDrawingArea{200, 0, 1000, 850};

    explicit CTamselView(CTamselDoc* pDoc, QWidget* parent = nullptr);
    ~CTamselView() override;

    // The five value labels of the grid at canvas zoom `zoom`: the origin, the ends of the x
    // axis and the top and middle of the y axis, from the single-precision products.
    static std::array<GridLabel, 5> GridLabels(float zoom);

    // Redraws the background layer and the grid layer.
    void DrawGrid();
    // Brings the frames layer up to date, redrawing only the frames that changed since they
    // were last drawn.
    void RefreshFrames();
    // Composes the canvas and copies it to pDC at (0, 0); without layers nothing happens.
    void OnDraw(QPainter* pDC);
    // The two steps of OnDraw, for a print job that may be cancelled between them: composing
    // the layers (false when there is nothing to compose) and copying the composition buffer,
    // one canvas pixel to one device pixel of `painter`.
    bool Compose();
    void CopyComposition(QPainter& painter) const;
    // The document changed: compose and show the canvas at once.
    void OnUpdate();
    // Composes once and puts the result on screen before returning: the repaint that a mouse
    // movement or an update notice asks for.
    void RedrawNow();

    // Command 1019: writes the attractor as a picture of the export size (the save dialog,
    // then "成功导出图片。" or the reason it failed).
    void OnExportImage();
    // Command 32774: the choices of a coloured picture, then as command 1019 for it.
    void OnExportColour();
    // Writes the document as a flame file (CFlameFile) in the coloured export's palette.
    void OnExportFlame();
    // Command 32779: the save dialog, then WriteFrames() and its report as ReportExport's.
    void OnExportFrames();
    // Paints the canvas as the user sees it without the preview on `painter`, one canvas pixel
    // to one unit: the background, the grid and every page's frame drawn by the same calls as
    // their layers, on drawing surfaces with `painter` as their vector target. False when the
    // canvas has no size or its surfaces cannot be had.
    bool DrawVectors(QPainter& painter) const;
    // Writes that picture as a PDF file when `path` ends in ".pdf" (in any case), else as an
    // SVG file, through CAtomicFile; false with the reason in `error`.
    bool WriteFrames(const QString& path, QString& error) const;
    // What an export ended with: "成功导出图片。", the reason it failed, or nothing when cancelled.
    void ReportExport(bool exported, const QString& error);
    // Command 57607: prints the canvas on the printer chosen in the print dialog.
    void OnFilePrint();
    // Prints the canvas on the program's printer without a dialog; true when the job was
    // handed to the print system.
    bool OnFilePrintDirect();
    // Command 57609: the print preview.
    void OnFilePrintPreview();
    // Commands 1023 and 1025: the web site and its online help in the desktop's browser.
    void OnWebSite();
    void OnOnlineHelp();
    static QUrl WebSiteUrl();
    static QUrl OnlineHelpUrl();

    // One step of a drag to canvas pixel (x, y): the grabbed point of the drag page follows the
    // pointer, or the page moves with it; the page editor then shows the page's values.
    void ApplyDrag(int x, int y);

    // The layers of the canvas, for a caller that inspects what was drawn. A caller may also
    // mark a layer to see which parts the view draws again: the next full redraw replaces it.
    enum class Layer
    {
        Background,
        Preview,
        Grid,
        Frames,
        Effect,
        Composition
    };
    const CDrawSurface& GetLayer(Layer layer) const;
    CDrawSurface& GetLayer(Layer layer);

    // Whether the effect replaces the canvas; the next composition shows the change.
    bool IsEffectShown() const { return m_bShowEffect != 0; }
    void SetEffectShown(bool shown) { m_bShowEffect = shown ? 1 : 0; }

    // Whether the canvas shows the coloured picture (CLiveColour, by the coloured export's
    // remembered choices) in place of the preview, or with the effect shown in place of the
    // effect; the canvas is composed anew at once.
    bool IsColourPreview() const { return m_pLiveColour != nullptr; }
    void SetColourPreview(bool on);
    // The coloured picture while it is shown, for a caller that watches its refinement.
    const CLiveColour* LiveColour() const { return m_pLiveColour.get(); }

    // The drag of the mouse editing: the page it moves, which part of the frame was grabbed
    // (a HIT_ value) and the canvas pixel of the last press or movement.
    CCopyPage* GetDragPage() const { return m_pDragPage; }
    int GetDragHit() const { return m_nDragHit; }
    QPoint GetLastPoint() const { return m_ptLast; }
    // The document's page editor, which a drag keeps showing the dragged page's values.
    CPageEditor* GetPageEditor() const { return m_pEditor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A left-button press selects the page under the pointer and what a drag does to it; every
    // movement, with or without a button, drags (left button alone) and repaints at once.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The page a print of this view puts on paper: the document's title and the canvas.
    CPrintJob::Page PrintPage();
    void OnSize(int cx, int cy);
    void OnLButtonDown(QPoint point);
    // The canvas pixel under the pointer: the canvas is measured in device pixels.
    QPoint CanvasPoint(const QMouseEvent& event) const;

    // Draws the background layer and the grid layer of a canvas of w x h pixels.
    void DrawGridLayers(CDrawSurface& background, CDrawSurface& grid, int w, int h) const;
    // Makes a frames layer white with its border.
    void ClearFrames(CDrawSurface& layer) const;
    // The composition with the coloured picture over the background (or alone, with the
    // effect shown), the grid and frames laid over it.
    void ComposeColour();

    CDrawSurface m_dcBackground;
    CDrawSurface m_dcPreview;
    CDrawSurface m_dcFrames;
    CDrawSurface m_dcCompose;
    CDrawSurface m_dcGrid;
    CDrawSurface m_dcEffect;
    CBrush m_brArea;
    CPen m_penAxis;
    CPen m_penGrid;
    CPen m_penBorder;
    // Drag state of the mouse editing.
    CCopyPage* m_pDragPage = nullptr;
    int m_nDragHit = 0;
    QPoint m_ptLast;
    int m_bShowEffect = 0;
    CPageEditor* m_pEditor = nullptr;
    CAttractorRenderer m_renderer;
    std::unique_ptr<CLiveColour> m_pLiveColour;
    CColourOptions m_colourOptions;
    // Counts the background's redrawing: the coloured picture is laid over it anew after each.
    std::uint64_t m_nBackgroundDrawn = 0;

    CTamselDoc* m_pDocument;
    CFrameLayerCache m_frameCache;
};
