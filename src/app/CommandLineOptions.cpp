#include "CommandLineOptions.h"

#include "CCommandLineInfo.h"

#include "base/SystemError.h"
#include "ui/QtTranslations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The errno of the first failed write to standard output; 0 while none has failed.
int g_nOutputError = 0;

QString MissingValue(const QString& option)
{
    return QCoreApplication::translate("CommandLineOptions", "%1 后面缺少值。").arg(option);
}

// QCommandLineParser's reason in the program's language. Besides the unknown options it names,
// it has two reasons, both naming the option as given: an option without its value and a value
// given to a switch ("--render=x"). They come from the untranslated catalogue (the commands
// without a window install none of Qt's), so their English form is known.
QString ParseError(const QCommandLineParser& parser)
{
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return CommandLineOptions::UnknownOptions(unknown);
    const QString text = parser.errorText();
    const qsizetype first = text.indexOf(u'\'');
    const qsizetype last = text.lastIndexOf(u'\'');
    const QString option =
        first >= 0 && last > first ? text.mid(first + 1, last - first - 1) : QString();
    if (text == u"Missing value after '%1'."_s.arg(option))
        return MissingValue(option);
    if (text == u"Unexpected value after '%1'."_s.arg(option))
        return QCoreApplication::translate("CommandLineOptions", "%1 不带值。").arg(option);
    return QCoreApplication::translate("CommandLineOptions", "命令行有误。");
}

} // namespace

namespace CommandLineOptions {

int Fail(const QString& message, int status)
{
    std::fputs((u"tamsel: "_s + message + u'\n').toUtf8().constData(), stderr);
    std::fflush(stderr);
    return status;
}

int UsageError(const QString& reason)
{
    return Fail(reason +
                    QCoreApplication::translate("CommandLineOptions", "（tamsel --help 显示用法）"),
                kUsageError);
}

QString UnknownOptions(const QStringList& names)
{
    return QCoreApplication::translate("CommandLineOptions", "未知的选项 %1。")
        .arg(names.join(u", "_s));
}

std::optional<RefusedLanguage> TakeLanguage(int& argc, char* argv[])
{
    static constexpr char kOption[] = "--language";
    static constexpr std::size_t kLength = sizeof kOption - 1;
    std::optional<RefusedLanguage> refused;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (!std::strcmp(argument, "--")) {
            while (i < argc)
                argv[kept++] = argv[i++];
            break;
        }
        const bool joined = !std::strncmp(argument, kOption, kLength) && argument[kLength] == '=';
        if (std::strcmp(argument, kOption) != 0 && !joined) {
            argv[kept++] = argument;
            continue;
        }
        if (!joined && i + 1 == argc) {
            refused = RefusedLanguage{QString(), true};
            continue;
        }
        const QString value = QString::fromLocal8Bit(joined ? argument + kLength + 1 : argv[++i]);
        if (const auto language = QtTranslations::FromCode(value)) {
            QtTranslations::SetRequested(language);
            refused.reset();
        } else {
            refused = RefusedLanguage{value, false};
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    if (refused)
        QtTranslations::SetRequested(std::nullopt);
    return refused;
}

int Refuse(const RefusedLanguage& refused)
{
    if (refused.bMissing)
        return UsageError(MissingValue(u"--language"_s));
    return UsageError(QCoreApplication::translate("CommandLineOptions",
                                                  "--language 需要 zh_CN 或 en，而不是“%1”。")
                          .arg(refused.value));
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
    return Fail(QCoreApplication::translate("CommandLineOptions", "无法写入标准输出：%1。")
                    .arg(SystemError::Text(g_nOutputError)));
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
    status = UsageError(ParseError(parser));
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
    Fail(QCoreApplication::translate("CommandLineOptions",
                                     "--threads 需要 1 到 %1 之间的整数，而不是“%2”。")
             .arg(kMaxThreads)
             .arg(parser.value(threads)),
         kUsageError);
    return false;
}

} // namespace CommandLineOptions
