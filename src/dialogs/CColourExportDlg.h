#pragma once

#include "export/CColourOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

// "导出彩色图片": the few choices of a coloured picture (palette, gamma, samples a side, how
// points are shared among the maps, bits a channel, a transparent background) before its file
// is chosen. The choices are remembered in the
// program's profile for the next export.
class CColourExportDlg : public QDialog
{
    Q_OBJECT

public:
    // For a document that chooses its maps by probability the maps are shared by the pages'
    // probabilities, whatever was chosen before.
    explicit CColourExportDlg(QWidget* owner = nullptr, bool usesProbabilities = false);

    // The choices as shown.
    CColourOptions Options() const;
    // The choices of the last accepted dialog, or the defaults.
    static CColourOptions Remembered();

    QComboBox* PaletteBox() const { return m_pPalette; }
    QSpinBox* SupersampleBox() const { return m_pSupersample; }
    QComboBox* DepthBox() const { return m_pDepth; }
    QCheckBox* TransparentBox() const { return m_pTransparent; }

    void accept() override;

private:
    void Show(const CColourOptions& options);

    QComboBox* m_pPalette = nullptr;
    QDoubleSpinBox* m_pGamma = nullptr;
    QSpinBox* m_pSupersample = nullptr;
    QComboBox* m_pDepth = nullptr;
    QCheckBox* m_pTransparent = nullptr;
    QComboBox* m_pWeights = nullptr; // the last box made
};
