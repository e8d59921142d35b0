#include "TestMain.h"
#include "dialogs/CColourExportDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

// "导出彩色图片" offers every way of sharing the points among the maps, and for a document that
// chooses its maps by probability it starts from the pages' probabilities; the bits a channel
// and a transparent background are chosen as a person chooses them and kept for the next time.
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

    void depthAndTransparencyAreKept_data()
    {
        QTest::addColumn<int>("depthIndex");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("depth");
        QTest::newRow("16 bits, transparent") << 1 << true << 16;
        QTest::newRow("16 bits") << 1 << false << 16;
        QTest::newRow("8 bits, transparent") << 0 << true << 8;
        QTest::newRow("back to the default") << 0 << false << 8;
    }
    void depthAndTransparencyAreKept()
    {
        QFETCH(int, depthIndex);
        QFETCH(bool, transparent);
        QFETCH(int, depth);
        CColourExportDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QComboBox* depthBox = dialog.DepthBox();
        QCOMPARE(depthBox->count(), 2);
        // Chosen from the keyboard: the box has the focus, Home is its first entry.
        depthBox->setFocus();
        QTest::keyClick(depthBox, Qt::Key_Home);
        for (int i = 0; i < depthIndex; ++i)
            QTest::keyClick(depthBox, Qt::Key_Down);
        QCheckBox* transparentBox = dialog.TransparentBox();
        if (transparentBox->isChecked() != transparent)
            QTest::mouseClick(transparentBox, Qt::LeftButton);
        QCOMPARE(dialog.Options().depth, depth);
        QCOMPARE(dialog.Options().transparent, transparent);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(CColourExportDlg::Remembered().depth, depth);
        QCOMPARE(CColourExportDlg::Remembered().transparent, transparent);
        // The next dialog opens with them.
        CColourExportDlg next;
        QCOMPARE(next.DepthBox()->currentText(), QString::number(depth));
        QCOMPARE(next.TransparentBox()->isChecked(), transparent);
    }
};

TAMSEL_TEST_MAIN(TestColourExportDlg)
#include "test_colourexportdlg.moc"
