#include "CDocumentHost.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class CConsoleHost : public CDocumentHost
{
public:
    Answer MessageBox(const QString& text, Buttons buttons, QObject*) override
    {
        WriteConsoleLine(text);
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    QString GetSaveFileName(QObject*, const QString&, const SaveFileOptions&) override
    {
        return {};
    }
    QObject* ActiveWindow() const override { return nullptr; }
    QString ClipboardText() const override { return m_strClipboard; }
    void SetClipboardText(const QString& text) override { m_strClipboard = text; }
    bool ClipboardHasText() const override { return !m_strClipboard.isEmpty(); }

private:
    QString m_strClipboard;
};

} // namespace

CDocumentHost& CDocumentHost::Console()
{
    static CConsoleHost console;
    return console;
}

void CDocumentHost::WriteConsoleLine(const QString& text)
{
    const QString line = u"tamsel: "_s + text.simplified() + u'\n';
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}
