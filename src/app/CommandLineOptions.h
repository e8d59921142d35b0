#pragma once

#include <QString>
#include <QStringList>

class QCommandLineOption;
class QCommandLineParser;

// What the window-less commands (--render, --info) share in reading their switches.
namespace CommandLineOptions {

constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr int kMaxThreads = 1024;

// Prints "tamsel: message" on stderr; gives `status`.
int Fail(const QString& message, int status = kFailure);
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
