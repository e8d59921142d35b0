#include "CQtUiServices.h"

#include "CFileIconProvider.h"
#include "CFileListModel.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

CUiServices* g_pInstalled = nullptr;

std::unique_ptr<QFileDialog> CreateFileDialog(QWidget* owner, const QString& title,
                                              const QString& filter)
{
    auto dialog = std::make_unique<QFileDialog>(owner, title, QString(), QtFileFilter(filter));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Lives as long as the process: every dialog refers to it.
    static CFileIconProvider iconProvider;
    dialog->setIconProvider(&iconProvider);
    dialog->setProxyModel(new CFileListModel(dialog.get()));
    return dialog;
}

QString ChosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

CUiServices& CUiServices::Instance()
{
    static CQtUiServices qtServices;
    return g_pInstalled ? *g_pInstalled : qtServices;
}

void CUiServices::SetInstance(CUiServices* services)
{
    g_pInstalled = services;
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        const QString pattern = parts[i + 1];
        entries << (parts[i].contains(u'(' + pattern + u')') ? parts[i]
                                                             : parts[i] + u" ("_s + pattern + u')');
    }
    return entries.join(u";;"_s);
}

std::unique_ptr<QMessageBox> CQtUiServices::CreateMessageBox(const QString& text, Buttons buttons,
                                                             QWidget* owner)
{
    if (buttons == Buttons::Ok)
        return std::make_unique<QMessageBox>(QMessageBox::Warning, u"Tamsel"_s, text,
                                             QMessageBox::Ok, owner);
    return std::make_unique<QMessageBox>(QMessageBox::Question, u"Tamsel"_s, text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         owner);
}

CUiServices::Answer CQtUiServices::MessageBox(const QString& text, Buttons buttons, QWidget* owner)
{
    switch (CreateMessageBox(text, buttons, owner)->exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::unique_ptr<QFileDialog> CQtUiServices::CreateSaveDialog(QWidget* owner, const QString& filter,
                                                             const SaveFileOptions& options)
{
    std::unique_ptr<QFileDialog> dialog =
        CreateFileDialog(owner, QCoreApplication::translate("CQtUiServices", "另存为"), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !options.bConfirmOverwrite);
    dialog->setDefaultSuffix(options.defaultSuffix);
    if (!options.defaultName.isEmpty())
        dialog->selectFile(options.defaultName);
    if (!options.sidebarFolders.isEmpty()) {
        QList<QUrl> places = dialog->sidebarUrls();
        for (const QString& folder : options.sidebarFolders)
            places << QUrl::fromLocalFile(folder);
        dialog->setSidebarUrls(places);
    }
    return dialog;
}

QString CQtUiServices::GetSaveFileName(QWidget* owner, const QString& filter,
                                       const SaveFileOptions& options)
{
    return ChosenFile(*CreateSaveDialog(owner, filter, options));
}

QString CQtUiServices::GetOpenFileName(QWidget* owner, const QString& filter)
{
    std::unique_ptr<QFileDialog> dialog =
        CreateFileDialog(owner, QCoreApplication::translate("CQtUiServices", "打开"), filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return ChosenFile(*dialog);
}

std::optional<COLORREF> CQtUiServices::ChooseColor(QWidget* owner, COLORREF initial)
{
    const QColor chosen =
        QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)),
                               owner, QString(), QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return std::nullopt;
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

std::unique_ptr<QPrintDialog> CQtUiServices::CreatePrintDialog(QPrinter& printer, QWidget* owner)
{
    auto dialog = std::make_unique<QPrintDialog>(&printer, owner);
    // The "..." of "print to file" opens the program's own file dialog, in the program's
    // language, in place of the one Qt opens there. Qt offers no hook for it: its widgets are
    // found by the names Qt gives them.
    auto* browse = dialog->findChild<QToolButton*>(u"fileBrowser"_s);
    auto* name = dialog->findChild<QLineEdit*>(u"filename"_s);
    auto* printers = dialog->findChild<QComboBox*>(u"printers"_s);
    if (!browse || !name || !printers)
        return dialog;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, dialog.get(),
                     [owner = dialog.get(), name, printers] {
                         std::unique_ptr<QFileDialog> chooser =
                             CreateFileDialog(owner, QPrintDialog::tr("Print To File ..."), {});
                         chooser->setAcceptMode(QFileDialog::AcceptSave);
                         // The print dialog asks itself before it replaces a file.
                         chooser->setOption(QFileDialog::DontConfirmOverwrite);
                         chooser->selectFile(name->text());
                         const QString chosen = ChosenFile(*chooser);
                         if (chosen.isEmpty())
                             return;
                         name->setText(chosen);
                         printers->setCurrentIndex(printers->count() - 1); // print to file
                     });
    return dialog;
}

bool CQtUiServices::ExecPrintDialog(QPrinter& printer, QWidget* owner)
{
    std::unique_ptr<QPrintDialog> dialog = CreatePrintDialog(printer, owner);
    // The program numbers its pages from 1 and never knows how many there are.
    dialog->setMinMax(1, 65535);
    return dialog->exec() == QDialog::Accepted;
}

bool CQtUiServices::ExecPrintSetupDialog(QPrinter& printer, QWidget* owner)
{
    // The print dialog reduced to the printer and its paper: it chooses, it does not print.
    std::unique_ptr<QPrintDialog> dialog = CreatePrintDialog(printer, owner);
    dialog->setOptions(QAbstractPrintDialog::PrintShowPageSize);
    dialog->setWindowTitle(QCoreApplication::translate("CQtUiServices", "打印设置"));
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QCoreApplication::translate("CQtUiServices", "确定"));
    }
    return dialog->exec() == QDialog::Accepted;
}

void CQtUiServices::OpenUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

int CQtUiServices::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}
