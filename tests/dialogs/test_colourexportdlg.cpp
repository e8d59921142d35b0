#include "TestMain.h"
#include "dialogs/CColourExportDlg.h"

#include <QComboBox>
#include <QTest>

// "导出彩色图片" offers every way of sharing the points among the maps, and for a document that
// chooses its maps by probability it starts from the pages' probabilities.
class TestColourExportDlg : public QObject
{
    Q_OBJECT

private slots:
    void weightsFollowTheDocument()
    {
        CColourExportDlg equalChances(nullptr, false);
        QCOMPARE(equalChances.Options().weights, CColourExportDlg::Remembered().weights);
        CColourExportDlg byProbability(nullptr, true);
        QCOMPARE(byProbability.Options().weights, CColourOptions::Weights::Pages);
        auto* weights = byProbability.findChildren<QComboBox*>().back();
        QCOMPARE(weights->count(), 3);
        QCOMPARE(weights->currentText(), QStringLiteral("按页的概率"));
    }
};

TAMSEL_TEST_MAIN(TestColourExportDlg)
#include "test_colourexportdlg.moc"
