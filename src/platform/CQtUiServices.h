#pragma once

#include "CUiServices.h"

// The UI services as real Qt dialogs.
class CQtUiServices : public CUiServices
{
public:
    Answer MessageBox(const QString& text, Buttons buttons, QWidget* owner) override;
    QString GetSaveFileName(QWidget* owner, const QString& filter) override;
    QString GetOpenFileName(QWidget* owner, const QString& filter) override;
    std::optional<COLORREF> ChooseColor(QWidget* owner, COLORREF initial) override;
    bool ExecPrintDialog(QPrinter& printer, QWidget* owner) override;
    bool ExecPrintSetupDialog(QPrinter& printer, QWidget* owner) override;
    void OpenUrl(const QUrl& url) override;
    int ExecDialog(QDialog& dialog) override;
};
