#include "CQtUiServices.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {
CUiServices* g_pInstalled = nullptr;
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

CUiServices::Answer CQtUiServices::MessageBox(const QString& text, Buttons buttons, QWidget* owner)
{
    if (buttons == Buttons::Ok) {
        QMessageBox::warning(owner, u"Tamsel"_s, text, QMessageBox::Ok);
        return Answer::Ok;
    }
    QMessageBox box(QMessageBox::Question, u"Tamsel"_s, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    box.button(QMessageBox::Yes)->setText(u"是(&Y)"_s);
    box.button(QMessageBox::No)->setText(u"否(&N)"_s);
    box.button(QMessageBox::Cancel)->setText(u"取消"_s);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString CQtUiServices::GetSaveFileName(QWidget* owner, const QString& filter)
{
    return QFileDialog::getSaveFileName(owner, u"另存为"_s, QString(), QtFileFilter(filter),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

QString CQtUiServices::GetOpenFileName(QWidget* owner, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner, u"打开"_s, QString(), QtFileFilter(filter));
}

std::optional<COLORREF> CQtUiServices::ChooseColor(QWidget* owner, COLORREF initial)
{
    const QColor chosen = QColorDialog::getColor(
        QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)), owner);
    if (!chosen.isValid())
        return std::nullopt;
    return RGB(chosen.red(), chosen.green(), chosen.blue());
}

bool CQtUiServices::ExecPrintDialog(QPrinter& printer, QWidget* owner)
{
    QPrintDialog dialog(&printer, owner);
    // The program numbers its pages from 1 and never knows how many there are.
    dialog.setMinMax(1, 65535);
    return dialog.exec() == QDialog::Accepted;
}

bool CQtUiServices::ExecPrintSetupDialog(QPrinter& printer, QWidget* owner)
{
    // The print dialog reduced to the printer and its paper: it chooses, it does not print.
    QPrintDialog dialog(&printer, owner);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    dialog.setWindowTitle(u"打印设置"_s);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(u"确定"_s);
    }
    return dialog.exec() == QDialog::Accepted;
}

void CQtUiServices::OpenUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

int CQtUiServices::ExecDialog(QDialog& dialog)
{
    return dialog.exec();
}
