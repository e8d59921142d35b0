#include "CUiDocumentHost.h"

#include "CUiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QWidget>

namespace {

QWidget* WindowOf(QObject* owner)
{
    return qobject_cast<QWidget*>(owner);
}

} // namespace

CDocumentHost::Answer CUiDocumentHost::MessageBox(const QString& text, Buttons buttons,
                                                  QObject* owner)
{
    return CUiServices::Instance().MessageBox(text, buttons, WindowOf(owner));
}

QString CUiDocumentHost::GetSaveFileName(QObject* owner, const QString& filter,
                                         const SaveFileOptions& options)
{
    return CUiServices::Instance().GetSaveFileName(WindowOf(owner), filter, options);
}

QObject* CUiDocumentHost::ActiveWindow() const
{
    return QApplication::activeWindow();
}

QString CUiDocumentHost::ClipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void CUiDocumentHost::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

// Asked once per change of the clipboard rather than at every update of the commands: on X11
// each question goes to the program that owns the clipboard.
bool CUiDocumentHost::ClipboardHasText() const
{
    static bool hasText = [] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [clipboard] {
            const QMimeData* data = clipboard->mimeData();
            hasText = data && data->hasText();
        });
        const QMimeData* data = clipboard->mimeData();
        return data && data->hasText();
    }();
    return hasText;
}
