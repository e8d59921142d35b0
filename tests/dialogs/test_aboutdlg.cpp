#include "TestMain.h"
#include "dialogs/CAboutDlg.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAboutDlg : public QObject
{
    Q_OBJECT

private slots:
    // The about box names the version --version prints: the application's, which main() takes
    // from the project.
    void namesTheApplicationsVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("1.0.0.1") << u"1.0.0.1"_s;
        QTest::newRow("2.3") << u"2.3"_s;
    }
    void namesTheApplicationsVersion()
    {
        QFETCH(QString, version);
        const QString before = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(version);
        CAboutDlg dialog;
        QCoreApplication::setApplicationVersion(before);
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(u"TamselIFS基础版，%1"_s.arg(version)));
        QVERIFY(!texts.join(u'\n').contains(u"20221030"_s));
    }
};

TAMSEL_TEST_MAIN(TestAboutDlg)
#include "test_aboutdlg.moc"
