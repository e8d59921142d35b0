#pragma once

#include "CScriptedAnswers.h"

#include "model/CDocumentHost.h"

// The document's host for tests without windows: messages and file choices answer from a script
// and are recorded, the clipboard is a string. A test gives it to the documents it makes.
class CScriptedDocumentHost : public CDocumentHost, public CScriptedAnswers
{
public:
    using Answer = CDocumentHost::Answer;
    using Buttons = CDocumentHost::Buttons;

    Answer MessageBox(const QString& text, Buttons buttons, QObject*) override
    {
        return Message(text, buttons);
    }
    QString GetSaveFileName(QObject*, const QString& filter,
                            const SaveFileOptions& options) override
    {
        return SaveFileName(filter, options);
    }
    QObject* ActiveWindow() const override { return nullptr; }
    QString ClipboardText() const override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    bool ClipboardHasText() const override { return !clipboard.isEmpty(); }

    QString clipboard;
};
