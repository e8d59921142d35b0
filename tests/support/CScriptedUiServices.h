#pragma once

#include "CScriptedAnswers.h"

#include "dialogs/CDialogEditors.h"
#include "ui/CUiDocumentHost.h"
#include "ui/CUiServices.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

// UI services for tests: every dialog answers from a script and is recorded, nothing blocks.
// Install it for a test's lifetime; it uninstalls itself when destroyed. The documents of the
// application report through the UI's host, so their messages and file choices come here too.
class CScriptedUiServices : public CUiServices, public CScriptedAnswers
{
public:
    using Answer = CUiServices::Answer;
    using Buttons = CUiServices::Buttons;

    CScriptedUiServices() { CUiServices::SetInstance(this); }
    ~CScriptedUiServices() override { CUiServices::SetInstance(nullptr); }

    Answer MessageBox(const QString& text, Buttons buttons, QWidget* owner) override
    {
        // A real box runs the event loop while it is up: a window activated just before it has
        // become the active one by then.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        messageOwners << owner;
        activeWindows << QApplication::activeWindow();
        return Message(text, buttons);
    }
    QString GetSaveFileName(QWidget*, const QString& filter,
                            const SaveFileOptions& options) override
    {
        return SaveFileName(filter, options);
    }
    QString GetOpenFileName(QWidget*, const QString& filter) override
    {
        return OpenFileName(filter);
    }
    std::optional<COLORREF> ChooseColor(QWidget*, COLORREF initial) override
    {
        colorInitials << initial;
        return Take(colors, std::optional<COLORREF>());
    }
    bool ExecPrintDialog(QPrinter& printer, QWidget*) override
    {
        ++printDialogs;
        return Choose(printer);
    }
    bool ExecPrintSetupDialog(QPrinter& printer, QWidget*) override
    {
        ++printSetupDialogs;
        return Choose(printer);
    }
    void OpenUrl(const QUrl& url) override { urls << url; }
    int ExecDialog(QDialog& dialog) override
    {
        dialogTitles << dialog.windowTitle();
        return dialogHandler ? dialogHandler(dialog) : int(QDialog::Rejected);
    }

    // Scripted answers beyond those of CScriptedAnswers.
    std::deque<std::optional<COLORREF>> colors;
    std::deque<bool> printAnswers; // for the print and the print-setup dialog
    // The user's choices in an accepted print or print-setup dialog (printer, range, copies,
    // output file), made on the dialog's printer.
    std::function<void(QPrinter&)> printerChoice;
    // Plays the user's part in a modal dialog (fills fields, presses buttons) and returns the
    // result; without one every dialog is rejected at once.
    std::function<int(QDialog&)> dialogHandler;

    // What was shown beyond CScriptedAnswers.
    QList<QWidget*> messageOwners;
    QList<QWidget*> activeWindows; // the active window while each message was shown
    QList<COLORREF> colorInitials;
    int printDialogs = 0;
    int printSetupDialogs = 0;
    QList<QUrl> urls;
    QStringList dialogTitles;

    // For the documents a test makes as the application makes them: `CTamselDoc doc(
    // ui.documentHost, &ui.editors)` reports through the UI's host, so its messages and file
    // choices come here too, and opens the dialogs as its editors.
    CUiDocumentHost documentHost;
    CDialogEditors editors;

private:
    bool Choose(QPrinter& printer)
    {
        const bool accepted = Take(printAnswers, false);
        if (accepted && printerChoice)
            printerChoice(printer);
        return accepted;
    }
};
