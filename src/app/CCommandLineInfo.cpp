#include "CCommandLineInfo.h"

using namespace Qt::StringLiterals;

namespace {

bool IsOneOf(const QString& argument, std::initializer_list<QString> spellings)
{
    for (const QString& spelling : spellings)
        if (argument.compare(spelling, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void CCommandLineInfo::ParseCommandLine(const QStringList& arguments)
{
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (IsOneOf(argument, {u"/p"_s, u"-p"_s, u"--print"_s}))
            m_nShellCommand = FilePrint;
        else if (IsOneOf(argument, {u"/pt"_s, u"-pt"_s, u"--print-to"_s}))
            m_nShellCommand = FilePrintTo;
        else if (!argument.startsWith(u'-')) // other switches are not the program's
            positional << argument;
    }
    if (!positional.isEmpty())
        m_strFileName = positional.takeFirst();
    if (m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
    if (m_nShellCommand == FilePrintTo) {
        if (!positional.isEmpty())
            m_strPrinterName = positional.takeFirst();
        if (!positional.isEmpty())
            m_strDriverName = positional.takeFirst();
        if (!positional.isEmpty())
            m_strPortName = positional.takeFirst();
    }
    if (IsPrint() && m_strFileName.isEmpty())
        m_strError = u"缺少要打印的文档（用法：tamsel /p 文档，或 tamsel /pt 文档 打印机）。"_s;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.isEmpty())
        m_strError = u"缺少打印机的名称（用法：tamsel /pt 文档 打印机 [驱动程序 [端口]]）。"_s;
}
