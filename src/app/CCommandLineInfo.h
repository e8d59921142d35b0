#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: an optional document, or printing one ("/p FILE", or
// "/pt FILE PRINTER [DRIVER [PORT]]"; also spelt "-p", "--print", "-pt", "--print-to").
class CCommandLineInfo
{
public:
    enum ShellCommand
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
    };

    // `arguments` as the program received them, the program's own name first.
    void ParseCommandLine(const QStringList& arguments);
    bool IsPrint() const { return m_nShellCommand == FilePrint || m_nShellCommand == FilePrintTo; }

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    // Accepted for the form's sake: a printer on Linux is known by its queue name alone.
    QString m_strDriverName;
    QString m_strPortName;
    // Why a print request cannot be carried out as given (a file or printer missing); empty
    // when it can.
    QString m_strError;
};
