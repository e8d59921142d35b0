#include "CommandLineOptions.h"

#include "CCommandLineInfo.h"

#include "base/SystemError.h"

#include <QCommandLineParser>
#include <QThread>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The errno of the first failed write to standard output; 0 while none has failed.
int g_nOutputError = 0;

// QCommandLineParser's reason in Chinese. Besides the unknown options it names, it has two
// reasons, both naming the option as given: an option without its value and a value given to
// a switch ("--render=x"). They come from the untranslated catalogue, so their English form is
// known.
QString ParseError(const QCommandLineParser& parser)
{
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return u"未知的选项 %1。"_s.arg(unknown.join(u", "_s));
    const QString text = parser.errorText();
    const qsizetype first = text.indexOf(u'\'');
    const qsizetype last = text.lastIndexOf(u'\'');
    const QString option =
        first >= 0 && last > first ? text.mid(first + 1, last - first - 1) : QString();
    if (text == u"Missing value after '%1'."_s.arg(option))
        return u"%1 后面缺少值。"_s.arg(option);
    if (text == u"Unexpected value after '%1'."_s.arg(option))
        return u"%1 不带值。"_s.arg(option);
    return u"命令行有误。"_s;
}

} // namespace

namespace CommandLineOptions {

int Fail(const QString& message, int status)
{
    std::fputs((u"tamsel: "_s + message + u'\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
    return status;
}

bool WriteOutput(const QString& text)
{
    if (g_nOutputError)
        return false;
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) ==
            std::size_t(bytes.size()) &&
        !std::ferror(stdout))
        return true;
    g_nOutputError = errno ? errno : EIO;
    return false;
}

int EndOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0 && !g_nOutputError)
        g_nOutputError = errno ? errno : EIO;
    // Some file systems report a failed write only when the file is closed.
    errno = 0;
    if (std::fclose(stdout) != 0 && !g_nOutputError)
        g_nOutputError = errno ? errno : EIO;
    if (!g_nOutputError)
        return 0;
    return Fail(u"无法写入标准输出：%1。"_s.arg(SystemError::Text(g_nOutputError)));
}

bool Parse(QCommandLineParser& parser, int argc, char* argv[], int& status)
{
    QStringList arguments;
    QString error;
    if (!CCommandLineInfo::DecodeArguments(argc, argv, arguments, error)) {
        status = Fail(error);
        return false;
    }
    if (parser.parse(arguments))
        return true;
    status = Fail(ParseError(parser) + u"（tamsel --help 显示用法）"_s, kUsageError);
    return false;
}

bool ThreadCount(const QCommandLineParser& parser, const QCommandLineOption& threads, int& count)
{
    count = QThread::idealThreadCount();
    if (!parser.isSet(threads))
        return true;
    bool ok = false;
    count = parser.value(threads).toInt(&ok);
    if (ok && count >= 1 && count <= kMaxThreads)
        return true;
    Fail(u"--threads 需要 1 到 %1 之间的整数，而不是“%2”。"_s.arg(kMaxThreads)
             .arg(parser.value(threads)),
         kUsageError);
    return false;
}

} // namespace CommandLineOptions
