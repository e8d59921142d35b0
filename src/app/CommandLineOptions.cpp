#include "CommandLineOptions.h"

#include "CCommandLineInfo.h"

#include <QCommandLineParser>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace CommandLineOptions {

int Fail(const QString& message, int status)
{
    std::fputs((u"tamsel: "_s + message + u'\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
    return status;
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
    const QStringList unknown = parser.unknownOptionNames();
    const QString reason =
        unknown.isEmpty() ? parser.errorText() : u"未知的选项 %1。"_s.arg(unknown.join(u", "_s));
    status = Fail(reason + u"（tamsel --help 显示用法）"_s, kUsageError);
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
