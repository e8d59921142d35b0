#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: an optional document, or printing one ("/p FILE", or
// "/pt FILE PRINTER [DRIVER [PORT]]"; also spelt "-p", "--print", "-pt", "--print-to"). A
// document may also be given as a file: URL ("tamsel %u" of the desktop's recent files); after
// "--" every argument is a file or a printer, even one that starts with "-".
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

    // The program's arguments as the file system names files (QFile::decodeName), the program's
    // own name first. An argument that does not encode back to its bytes could not name its
    // file: false, with a message naming it, at the first such argument.
    static bool DecodeArguments(int argc, char* argv[], QStringList& arguments, QString& error);

    // `arguments` as the program received them, the program's own name first, after the
    // application has taken out its own options (-platform, -style, ...).
    void ParseCommandLine(const QStringList& arguments);
    // The same from the bytes of the arguments; one that cannot be decoded is `m_strError`.
    void ParseCommandLine(int argc, char* argv[]);
    bool IsPrint() const { return m_nShellCommand == FilePrint || m_nShellCommand == FilePrintTo; }

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    // Accepted for the form's sake: a printer on Linux is known by its queue name alone.
    QString m_strDriverName;
    QString m_strPortName;
    // Why the command line cannot be carried out as given (a file or printer missing,
    // arguments left over, a name that is not the file system's); empty when it can.
    QString m_strError;
    // The first option the program does not know, as QCommandLineParser names one: without its
    // leading dashes and its value ("bogus" for "--bogus=1"); empty when there is none.
    QString m_strUnknownOption;
};
