#include "CCommandLineInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool IsOneOf(const QString& argument, std::initializer_list<QString> spellings)
{
    for (const QString& spelling : spellings)
        if (argument.compare(spelling, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The options of Qt's that QApplication takes out of the arguments (QGuiApplication's, those of
// the X11 platform and QApplication's), spelt with one dash or two, and whether each takes the
// next argument as its value. They are the application's, not unknown: the arguments are read
// once before the application exists, to know whether a window is needed.
bool IsQtOption(const QString& argument, bool& bTakesValue)
{
    static const QStringList withValue{u"platform"_s,
                                       u"platformpluginpath"_s,
                                       u"platformtheme"_s,
                                       u"plugin"_s,
                                       u"qwindowgeometry"_s,
                                       u"geometry"_s,
                                       u"qwindowtitle"_s,
                                       u"title"_s,
                                       u"qwindowicon"_s,
                                       u"icon"_s,
                                       u"session"_s,
                                       u"display"_s,
                                       u"name"_s,
                                       u"visual"_s,
                                       u"style"_s,
                                       u"stylesheet"_s};
    static const QStringList alone{u"reverse"_s, u"testability"_s,   u"widgetcount"_s,
                                   u"sync"_s,    u"qmljsdebugger"_s, u"qdevel"_s,
                                   u"qdebug"_s,  u"nograb"_s,        u"dograb"_s};
    static const QStringList joined{u"style="_s, u"stylesheet="_s, u"qmljsdebugger="_s};
    QString name = argument;
    if (name.startsWith(u"--"_s))
        name.remove(0, 1);
    if (!name.startsWith(u'-'))
        return false;
    name.remove(0, 1);
    bTakesValue = withValue.contains(name);
    return bTakesValue || alone.contains(name) ||
           std::any_of(joined.cbegin(), joined.cend(),
                       [&name](const QString& prefix) { return name.startsWith(prefix); });
}

// The name of an option as QCommandLineParser reports an unknown one.
QString OptionName(const QString& argument)
{
    QString name = argument.section(u'=', 0, 0);
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    return name;
}

// A file: URL as the path of its file; any other argument as it stands.
QString FileArgument(const QString& argument)
{
    if (!argument.startsWith(u"file:"_s, Qt::CaseInsensitive))
        return argument;
    const QUrl url(argument);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : argument;
}

} // namespace

bool CCommandLineInfo::DecodeArguments(int argc, char* argv[], QStringList& arguments,
                                       QString& error)
{
    arguments.clear();
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes) {
            error = QCoreApplication::translate(
                        "CCommandLineInfo",
                        "无法使用文件名“%1”：它不是 UTF-8 编码的文字，程序无法原样找到或写入这个"
                        "文件。请给文件改一个名字。")
                        .arg(name);
            return false;
        }
        arguments << name;
    }
    return true;
}

void CCommandLineInfo::ParseCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    QString error;
    const bool decoded = DecodeArguments(argc, argv, arguments, error);
    ParseCommandLine(arguments);
    if (!decoded)
        m_strError = error;
}

void CCommandLineInfo::ParseCommandLine(const QStringList& arguments)
{
    QStringList positional;
    bool bOptionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (bOptionsEnded)
            positional << argument;
        else if (argument == u"--"_s)
            bOptionsEnded = true;
        else if (IsOneOf(argument, {u"/p"_s, u"-p"_s, u"--print"_s}))
            m_nShellCommand = FilePrint;
        else if (IsOneOf(argument, {u"/pt"_s, u"-pt"_s, u"--print-to"_s}))
            m_nShellCommand = FilePrintTo;
        else if (!argument.startsWith(u'-'))
            positional << argument;
        else if (bool bTakesValue = false; IsQtOption(argument, bTakesValue))
            i += bTakesValue ? 1 : 0;
        else if (m_strUnknownOption.isEmpty())
            m_strUnknownOption = OptionName(argument).isEmpty() ? argument : OptionName(argument);
    }
    if (!positional.isEmpty())
        m_strFileName = FileArgument(positional.takeFirst());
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
        m_strError = QCoreApplication::translate(
            "CCommandLineInfo",
            "缺少要打印的文档（用法：tamsel /p 文档，或 tamsel /pt 文档 打印机）。");
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.isEmpty())
        m_strError = QCoreApplication::translate(
            "CCommandLineInfo",
            "缺少打印机的名称（用法：tamsel /pt 文档 打印机 [驱动程序 [端口]]）。");
    else if (m_nShellCommand == FilePrintTo && !positional.isEmpty())
        m_strError = QCoreApplication::translate(
                         "CCommandLineInfo",
                         "多余的参数“%1”（用法：tamsel /pt 文档 打印机 [驱动程序 [端口]]）。")
                         .arg(positional.join(u' '));
}
