#pragma once

#include "model/CDocumentHost.h"

// The documents' host in a program with windows: messages and file choices through the UI
// services (so that tests script them), the system clipboard and the application's active
// window. The application gives it to every document it makes.
class CUiDocumentHost : public CDocumentHost
{
public:
    Answer MessageBox(const QString& text, Buttons buttons, QObject* owner) override;
    QString GetSaveFileName(QObject* owner, const QString& filter,
                            const SaveFileOptions& options) override;
    QObject* ActiveWindow() const override;
    QString ClipboardText() const override;
    void SetClipboardText(const QString& text) override;
    bool ClipboardHasText() const override;
};
