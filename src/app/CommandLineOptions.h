#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineOption;
class QCommandLineParser;

// What the window-less commands (--render, --info) share in reading their switches, and the
// switch every form of the command line takes: --language.
namespace CommandLineOptions {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr int kMaxThreads = 1024;

// Prints "tamsel: message" on stderr; gives `status`.
int Fail(const QString& message, int status = kFailure);
// Prints "tamsel: reason（tamsel --help 显示用法）" on stderr; gives kUsageError.
int UsageError(const QString& reason);
// The reason for options the program does not know, named as given without their leading
// dashes and value ("bogus" for "--bogus=1").
QString UnknownOptions(const QStringList& names);

// A --language that names no language, or has no value.
struct RefusedLanguage
{
    QString value; // as given; empty when it is missing
    bool bMissing = false;
};
// Takes "--language LANGUAGE" (or "--language=LANGUAGE") out of the arguments wherever it
// stands before a "--", so that no later reading of them sees it, and makes the language it
// names the language of this run (QtTranslations::SetRequested); the last one given counts.
// The refused one, with the language of the run left as saved, when its value is missing or
// names no language the program speaks.
std::optional<RefusedLanguage> TakeLanguage(int& argc, char* argv[]);
// Reports `refused` as a usage error; gives kUsageError.
int Refuse(const RefusedLanguage& refused);
// Writes `text` in UTF-8 to standard output; false once any write to it has failed, the first
// failure kept for EndOutput().
bool WriteOutput(const QString& text);
// Flushes and closes standard output, the command's last use of it: 0 when everything written
// reached it, else kFailure with the first failure reported. A full disk or a file size limit
// may show only here.
int EndOutput();
// The opening of every such command: the program's arguments, decoded as the file system names
// files (CCommandLineInfo::DecodeArguments), parsed with the options added to `parser`. False,
// the reason reported and `status` the exit status, for a name that is not UTF-8, an unknown
// switch or a missing value (in Chinese: QCommandLineParser's own texts are English).
bool Parse(QCommandLineParser& parser, int argc, char* argv[], int& status);
// The thread count of `threads` (1 to kMaxThreads), all cores when it is not given; false with
// the reason reported when it is no such number.
bool ThreadCount(const QCommandLineParser& parser, const QCommandLineOption& threads, int& count);

} // namespace CommandLineOptions
