#pragma once

#include <QString>
#include <QStringList>

class QObject;

// What a document asks of the program around it: messages for the user, the name of a file to
// write, the clipboard and the window its commands come from. A document is given its host when
// it is made: the UI's, over its UI services, in the program with windows; the console host
// otherwise (a render from the command line), where messages go to standard error, every file
// choice is cancelled and the clipboard is the process's own.
class CDocumentHost
{
public:
    enum class Buttons
    {
        Ok,          // warning icon, a lone OK
        YesNoCancel, // question icon
    };
    enum class Answer
    {
        Ok,
        Yes,
        No,
        Cancel,
    };
    // How a save dialog starts and what it checks before it closes.
    struct SaveFileOptions
    {
        // Proposed in the name field: a file name, or a path whose folder the dialog opens.
        QString defaultName;
        // Added to a chosen name without an extension ("ifst"), before the check below.
        QString defaultSuffix;
        // Asks the platform's question before an existing file is chosen; "否" keeps the dialog
        // open for another name.
        bool bConfirmOverwrite = true;
        // Folders offered beside the usual places (the collection that ships with the program).
        QStringList sidebarFolders;
    };

    virtual ~CDocumentHost() = default;

    // A message box captioned "Tamsel" owned by the window `owner` (null: the active one).
    virtual Answer MessageBox(const QString& text, Buttons buttons = Buttons::Ok,
                              QObject* owner = nullptr) = 0;
    // The save dialog with `filter` ("文件类型(*.txt)|*.txt||"); empty when cancelled.
    virtual QString GetSaveFileName(QObject* owner, const QString& filter,
                                    const SaveFileOptions& options) = 0;
    // The window the user works in, which the commands came from.
    virtual QObject* ActiveWindow() const = 0;
    virtual QString ClipboardText() const = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    virtual bool ClipboardHasText() const = 0;

    // The console host, one for the process.
    static CDocumentHost& Console();
    // One line on standard error, "tamsel: " and the text on one line: how a run without a
    // window tells the user.
    static void WriteConsoleLine(const QString& text);
};
