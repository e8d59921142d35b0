#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "TestMain.h"
#include "dialogs/CAboutDlg.h"
#include "dialogs/CColourExportDlg.h"
#include "dialogs/CIfsInfoDlg.h"
#include "dialogs/CIfsLibraryDlg.h"
#include "dialogs/COutputSet.h"
#include "dialogs/CPageEditorDlg.h"
#include "dialogs/ExportWithProgress.h"
#include "model/CIfsLibrary.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"
#include "ui/QtTranslations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The windows whose texts are checked.
enum class Dialog
{
    PageEditor,
    ImageSettings,
    IfsInfo,
    IfsInfoWithWarnings,
    ColourExport,
    Library,
    About,
    ExportProgress,
};

// Han characters, CJK punctuation and full-width forms: none is left in an English text.
const QRegularExpression kChinese(u"[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"_s);

// A library of three entries, the last a three-dimensional one that cannot be imported.
const QString kLibrary = uR"(Triangle { ; three halvings
  0.5 0 0 0.5 -0.25 0
  0.5 0 0 0.5 0.25 0
  0.5 0 0 0.5 0 0.433
}
Square { ; four quarters
  0.5 0 0 0.5 -0.25 0 0.25
  0.5 0 0 0.5 0.25 0 0.25
  0.5 0 0 0.5 -0.25 0.5 0.25
  0.5 0 0 0.5 0.25 0.5 0.25
}
Cube (3D) {
  0.5 0 0 0 0.5 0 0 0 0.5 0 0 0
}
)"_s;

// Every text a person reads in `window`: its title and, for each of its widgets, the texts,
// tips, items, cells and column titles it shows.
QStringList VisibleTexts(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        texts << widget->toolTip() << widget->windowTitle();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            texts << group->title();
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            texts << edit->text() << edit->placeholderText();
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            const QAbstractItemModel* model = view->model();
            if (!model)
                continue;
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                        texts << model->index(row, column).data(role).toString();
        }
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(Dialog)

class TestEnglish : public QObject
{
    Q_OBJECT

    // Every document reads ./conf.ini: the tests run in a folder of their own, without one.
    CTemporaryWorkingDir m_workingDir;

    // The texts of the IFS information window on `pages`, once its slow figures are in.
    static QStringList IfsInfoTexts(const std::vector<CCopyPage::Coefficients>& pages)
    {
        CScriptedUiServices ui;
        CTamselDoc doc{ui.documentHost, &ui.editors};
        for (const CCopyPage::Coefficients& page : pages)
            doc.AddPageWith(page);
        CIfsInfoDlg window(doc, nullptr);
        QSignalSpy shown(&window, &CIfsInfoDlg::boxDimensionShown);
        window.show();
        if (window.IsMeasuring() && !shown.wait(20000))
            return {u"the box-counting dimension did not arrive"_s};
        return VisibleTexts(window);
    }

    // The texts of the dialog that shows an export's progress, read while it is up.
    static QStringList ExportProgressTexts()
    {
        QMainWindow owner;
        owner.show();
        QStringList texts;
        std::atomic<bool> read = false;
        QTimer reader;
        reader.setInterval(50);
        QObject::connect(&reader, &QTimer::timeout, &owner, [&] {
            if (auto* dialog = owner.findChild<QProgressDialog*>(); dialog && dialog->isVisible()) {
                texts = VisibleTexts(*dialog);
                read = true;
                reader.stop();
            }
        });
        reader.start();
        CExportProgress progress;
        // Longer than the wait before the dialog shows, until the dialog has been read.
        ProgressRunner (&owner)(
            [&read] {
                for (int i = 0; i < 200 && !read; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            },
            progress);
        return texts.isEmpty() ? QStringList{u"no progress dialog showed"_s} : texts;
    }

    static QStringList TextsOf(Dialog dialog)
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        switch (dialog) {
        case Dialog::PageEditor: {
            CPageEditorDlg window(nullptr);
            return VisibleTexts(window);
        }
        case Dialog::ImageSettings: {
            COutputSet window;
            return VisibleTexts(window);
        }
        case Dialog::IfsInfo:
            return IfsInfoTexts(
                {{0.5, 0, 0, 0.5, 0, 0}, {0.5, 0, 0, 0.5, 0.5, 0}, {0, -0.5, 0.5, 0, 0, 0.5}});
        case Dialog::IfsInfoWithWarnings:
            // A map that enlarges, one of another shape and one that is not finite.
            return IfsInfoTexts(
                {{2, 0, 0, 2, 0, 0}, {0.5, 0, 0, 0.25, 0, 0}, {inf, 0, 0, 1, 0, 0}});
        case Dialog::ColourExport: {
            CColourExportDlg window(nullptr, false);
            return VisibleTexts(window);
        }
        case Dialog::Library: {
            CIfsLibrary library;
            if (!library.Parse(kLibrary))
                return {u"the library was not read"_s};
            CIfsLibraryDlg window(library, u"/tmp/shapes.ifs"_s);
            return VisibleTexts(window);
        }
        case Dialog::About: {
            CAboutDlg window;
            return VisibleTexts(window);
        }
        case Dialog::ExportProgress:
            return ExportProgressTexts();
        }
        return {};
    }

private slots:
    // The program's English catalogue, as --language en installs it.
    void initTestCase()
    {
        QVERIFY(m_workingDir.isValid());
        QVERIFY2(QtTranslations::InstallProgramTexts(QtTranslations::Language::English),
                 "the English catalogue could not be loaded");
    }
    void cleanupTestCase()
    {
        QtTranslations::InstallProgramTexts(QtTranslations::Language::Chinese);
    }

    // In English no window shows a Chinese character: titles, labels, buttons, group boxes,
    // tips, lists and tables.
    void windowsShowNoChinese_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::newRow("编辑页") << Dialog::PageEditor;
        QTest::newRow("图片设置") << Dialog::ImageSettings;
        QTest::newRow("IFS 信息") << Dialog::IfsInfo;
        QTest::newRow("IFS 信息 with warnings") << Dialog::IfsInfoWithWarnings;
        QTest::newRow("导出彩色图片") << Dialog::ColourExport;
        QTest::newRow("IFS library") << Dialog::Library;
        QTest::newRow("关于 Tamsel") << Dialog::About;
        QTest::newRow("export progress") << Dialog::ExportProgress;
    }
    void windowsShowNoChinese()
    {
        QFETCH(Dialog, dialog);
        const QStringList texts = TextsOf(dialog);
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts)
            QVERIFY2(!text.contains(kChinese), qPrintable(text));
    }

    // The longer English words of the dialogs laid out from templates fit their controls.
    void templateTextsFit_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::newRow("编辑页") << Dialog::PageEditor;
        QTest::newRow("图片设置") << Dialog::ImageSettings;
    }
    void templateTextsFit()
    {
        QFETCH(Dialog, dialog);
        std::unique_ptr<QWidget> window;
        if (dialog == Dialog::PageEditor)
            window = std::make_unique<CPageEditorDlg>(nullptr);
        else
            window = std::make_unique<COutputSet>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            int needed = 0;
            QString text;
            if (const auto* label = qobject_cast<const QLabel*>(control)) {
                text = label->text();
                needed = label->sizeHint().width();
            } else if (const auto* radio = qobject_cast<const QRadioButton*>(control)) {
                text = radio->text();
                needed = radio->sizeHint().width();
            } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
                // A push button's hint is at least the style's least width: its words count.
                text = button->text();
                needed = button->fontMetrics().horizontalAdvance(text) + 6;
            }
            QVERIFY2(
                needed <= control->width(),
                qPrintable(u"%1: %2 of %3 pixels"_s.arg(text).arg(needed).arg(control->width())));
        }
    }
};

TAMSEL_TEST_MAIN(TestEnglish)
#include "test_english.moc"
