#pragma once

#include "CIfsInfoWorker.h"
#include "model/CAttractorBox.h"
#include "model/CIfsInfo.h"
#include "render/CBoxDimension.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class CExportProgress;
class CTamselDoc;
class QFormLayout;
class QLabel;
class QProgressBar;
class QTableWidget;

// "IFS 信息": the numbers behind the picture of one document, kept up to date as its pages
// change (every update notice and every step of a drag). The figures of the maps are made at
// once; the attractor's box and its box-counting dimension take longer and come from a worker
// thread, for the newest pages only, so that the window never holds up the canvas.
class CIfsInfoDlg : public QDialog
{
    Q_OBJECT

public:
    // Columns of the page table.
    enum Column
    {
        ColPage,
        ColDeterminant,
        ColRatio,
        ColSimilarity,
        ColFixedPoint,
        ColNote,
        ColCount,
    };
    // The box count starts once the pages have been still this long: a drag does not start
    // one count per movement, nor share the processors with one.
    static constexpr int kMeasureDelayMs = 300;

    CIfsInfoDlg(CTamselDoc& doc, QWidget* owner);
    ~CIfsInfoDlg() override;

    // How the pictures of `doc` choose their maps, in the words of this window and of the
    // frame's status bar: "按概率选择映射", or every map the same chance (the first
    // CIfsInfo::kMaxDrawnMaps pages only, when there are more).
    static QString MapRuleText(const CTamselDoc& doc);

    // Shows the figures of the document's pages as they are now and starts the slow ones.
    void Refresh();

    // The colours of a page's row that warns (coefficients that are not finite, a map that does
    // not contract) in a table of `palette`: a background tinted towards red from the palette's
    // base, with a text that keeps at least kMinContrast to it in light and dark styles.
    struct WarningColours
    {
        QColor background;
        QColor text;
    };
    static constexpr double kMinContrast = 4.5;
    static WarningColours WarningColoursOf(const QPalette& palette);
    // The contrast ratio of two colours by their relative luminances (WCAG 2), from 1 to 21.
    static double ContrastRatio(const QColor& a, const QColor& b);

    // Texts as shown, for the window's readers.
    QTableWidget* PageTable() const { return m_pTable; }
    QString MapRuleShown() const;
    QString PagesText() const;
    QString ContractionText() const;
    QString SimilarityDimensionText() const;
    QString BoxDimensionText() const;
    QString BoundsText() const;
    // True while the box-counting dimension of the present pages is still to come.
    bool IsMeasuring() const { return m_bMeasuring; }

signals:
    // The bounding box was shown (or found not to exist) for the present pages.
    void boundsShown();
    // The box-counting dimension was measured (or found not measurable) for the present pages.
    void boxDimensionShown();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A new language gives the window its texts anew, a new palette the colours of its rows.
    void changeEvent(QEvent* event) override;

private:
    void RetranslateUi();
    void OnDocumentChanged();
    void ShowPages(const CIfsInfo& info);
    void ShowSystem(const CIfsInfo& info);
    void StartSlowFigures(const CIfsInfo& info);
    void ShowSlowFiguresUnavailable(const QString& text);
    void ShowBox(int generation, const CAttractorBox& box);
    void ShowMeasurement(int generation, const CBoxDimension::Result& result);
    void ShowProgress();

    QPointer<CTamselDoc> m_pDocument;
    QTableWidget* m_pTable = nullptr;
    QFormLayout* m_pForm = nullptr;
    QLabel* m_pMapRule = nullptr;
    QLabel* m_pPages = nullptr;
    QLabel* m_pContraction = nullptr;
    QLabel* m_pSimilarity = nullptr;
    QLabel* m_pBoxDimension = nullptr;
    QLabel* m_pBounds = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QTimer m_progressTimer;

    // The maps the slow figures were last asked for; none after the window was hidden.
    std::optional<std::vector<CCopyPage::Coefficients>> m_startedMaps;
    std::shared_ptr<CExportProgress> m_pJobProgress;
    int m_nGeneration = 0;
    bool m_bMeasuring = false;
    // Declared last, so joined first: its thread posts to this window until then.
    std::unique_ptr<CIfsInfoWorker> m_pWorker;
};
