#include "TestMain.h"
#include "base/SystemError.h"
#include "dialogs/CPageEditorDlg.h"
#include "model/CDocumentFile.h"
#include "ui/CQtUiServices.h"
#include "ui/QtTranslations.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

QStringList ButtonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (!button->text().isEmpty())
            texts << button->text();
    return texts;
}

QString LabelText(const QWidget* dialog, const QString& name)
{
    const auto* label = dialog->findChild<QLabel*>(name);
    return label ? label->text() : u"(none)"_s;
}

// Every text a person reads on the widget and its children: labels, buttons, tips, titles.
QStringList VisibleTexts(const QWidget* widget)
{
    QStringList texts{widget->windowTitle()};
    for (const QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(widget))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(child))
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            texts << button->text();
        texts << child->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

CUiServices::SaveFileOptions Options(const QString& name, const QString& suffix,
                                     bool bConfirmOverwrite = true)
{
    CUiServices::SaveFileOptions options;
    options.defaultName = name;
    options.defaultSuffix = suffix;
    options.bConfirmOverwrite = bConfirmOverwrite;
    return options;
}

// Two Latin letters in a row: an English word.
bool HasEnglish(const QString& text)
{
    static const QRegularExpression word(u"[A-Za-z]{2}"_s);
    return text.contains(word);
}

// What the next modal message box showed.
struct ModalAnswer
{
    QString text;
    QWidget* parent = nullptr;
    bool seen = false;
};

// Answers the next modal message box with the button whose text is `answer`, as a person
// would, once it is up.
void AnswerNextModalBox(ModalAnswer& seen, const QString& answer)
{
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.seen = true;
        seen.text = box->text();
        seen.parent = box->parentWidget();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == answer)
                QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace

class TestUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QtTranslations::Install()); }

    void catalogueIsInstalledOnce()
    {
        QVERIFY(QtTranslations::Install());
        QCOMPARE(qApp->findChildren<QTranslator*>().size(), 1);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), u"确定"_s);
    }

    void messageBoxesAreChineseAndOwned_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("icon");
        QTest::newRow("ok") << int(CUiServices::Buttons::Ok) << QStringList{u"确定"_s}
                            << int(QMessageBox::Warning);
        QTest::newRow("yes no cancel")
            << int(CUiServices::Buttons::YesNoCancel)
            << QStringList{u"是(&Y)"_s, u"否(&N)"_s, u"取消"_s} << int(QMessageBox::Question);
    }
    void messageBoxesAreChineseAndOwned()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QFETCH(int, icon);
        QWidget owner;
        const auto box = CQtUiServices::CreateMessageBox(u"是否保存对 无标题 的更改?"_s,
                                                         CUiServices::Buttons(buttons), &owner);
        QStringList shown = ButtonTexts(box.get());
        shown.sort();
        texts.sort();
        QCOMPARE(shown, texts);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->windowTitle(), u"Tamsel"_s);
        QCOMPARE(box->parentWidget(), &owner);
    }

    void messageBoxGivesTheButtonPressed()
    {
        QWidget owner;
        CQtUiServices services;
        ModalAnswer seen;
        AnswerNextModalBox(seen, u"否(&N)"_s);
        QCOMPARE(services.MessageBox(u"是否保存对 a.ifst 的更改?"_s,
                                     CUiServices::Buttons::YesNoCancel, &owner),
                 CUiServices::Answer::No);
        QVERIFY(seen.seen);
        QCOMPARE(seen.parent, &owner);
        AnswerNextModalBox(seen, u"确定"_s);
        QCOMPARE(services.MessageBox(u"成功导出图片。"_s, CUiServices::Buttons::Ok, &owner),
                 CUiServices::Answer::Ok);
    }

    void saveDialogShowsOnlyChinese()
    {
        const auto dialog = CQtUiServices::CreateSaveDialog(nullptr, CDocumentFile::DialogFilter(),
                                                            Options(u"无标题"_s, u"ifst"_s));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->windowTitle(), u"另存为"_s);
        QCOMPARE(LabelText(dialog.get(), u"lookInLabel"_s), u"查找范围："_s);
        QCOMPARE(LabelText(dialog.get(), u"fileNameLabel"_s), u"文件名称(&N)："_s);
        QCOMPARE(LabelText(dialog.get(), u"fileTypeLabel"_s), u"文件类型："_s);
        const auto* box = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(box);
        QCOMPARE(box->button(QDialogButtonBox::Save)->text(), u"保存(&S)"_s);
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
        QCOMPARE(dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->text(), u"无标题"_s);
        for (const QString& text : VisibleTexts(dialog.get()))
            QVERIFY2(!HasEnglish(text), qPrintable(text));
    }

    void fileDialogListsFilesInChinese()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        QFile file(dir.filePath(u"fern.ifst"_s));
        QVERIFY(file.open(QIODevice::ReadWrite) && file.write("0.5,0,0,0.5,0,0\n") == 16);
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime(QDate(2022, 10, 30), QTime(12, 34)),
                                 QFileDevice::FileModificationTime));
        file.close();
        const auto dialog =
            CQtUiServices::CreateSaveDialog(nullptr, CDocumentFile::DialogFilter(), {});
        dialog->setDirectory(dir.path());
        auto* files = dialog->findChild<QFileSystemModel*>();
        QAbstractItemModel* shown = dialog->proxyModel();
        QVERIFY(files && shown);
        const auto text = [&](const QString& name, int column) {
            return shown
                ->data(
                    dialog->proxyModel()->mapFromSource(files->index(dir.filePath(name), column)))
                .toString();
        };
        QTRY_COMPARE(text(u"sub"_s, 2), u"文件夹"_s);
        QCOMPARE(text(u"fern.ifst"_s, 1), u"16 字节"_s);
        QCOMPARE(text(u"fern.ifst"_s, 3), u"2022/10/30 12:34"_s);
        QCOMPARE(shown->headerData(1, Qt::Horizontal).toString(), u"体积"_s);
    }

    void saveDialogAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("whole name") << u"fern.ifst"_s;
        QTest::newRow("extension added") << u"fern"_s;
    }
    void saveDialogAsksBeforeReplacing()
    {
        QFETCH(QString, typed);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"fern.ifst"_s);
        const QByteArray bytes = "0.5,0,0,0.5,0,0\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const auto dialog = CQtUiServices::CreateSaveDialog(
            nullptr, CDocumentFile::DialogFilter(), Options(dir.filePath(u"无标题"_s), u"ifst"_s));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        name->clear();
        QTest::keyClicks(name, typed);
        QPushButton* save = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);

        // "否": the dialog stays open and the file is untouched.
        ModalAnswer seen;
        AnswerNextModalBox(seen, u"否(&N)"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, u"fern.ifst 已存在。\n您想要替换它吗？"_s);
        QCOMPARE(seen.parent, dialog.get());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);

        // "是": the dialog closes with that file chosen.
        AnswerNextModalBox(seen, u"是(&Y)"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->selectedFiles(), QStringList{path});
    }

    void saveDialogWithoutQuestionReplacesAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"picture.bmp"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const auto dialog = CQtUiServices::CreateSaveDialog(nullptr, u"文件类型(*.bmp)|*.bmp||"_s,
                                                            Options(path, QString(), false));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        ModalAnswer seen;
        AnswerNextModalBox(seen, u"否(&N)"_s);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save),
                          Qt::LeftButton);
        QVERIFY(!seen.seen);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->selectedFiles(), QStringList{path});
    }

    void editContextMenuIsChinese()
    {
        CPageEditorDlg editor(nullptr);
        QLineEdit* field = editor.Edit(IDC_A);
        QTest::keyClicks(field, u"0.5"_s);
        const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        // The keys after the tab are the platform's (Ctrl+Y or Ctrl+Shift+Z for redo).
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text().section(u'\t', 0, 0);
        QCOMPARE(texts,
                 (QStringList{u"撤消(&U)"_s, u"重做(&R)"_s, QString(), u"剪切(&T)"_s, u"复制(&C)"_s,
                              u"粘贴(&P)"_s, u"删除"_s, QString(), u"全选"_s}));
    }

    void unknownSystemReasonIsStillChinese()
    {
        const QString reason = SystemError::Text(EXDEV);
        QVERIFY(!reason.isEmpty());
        QVERIFY2(!HasEnglish(reason), qPrintable(reason));
    }
};

TAMSEL_TEST_MAIN(TestUi)
#include "test_ui.moc"
