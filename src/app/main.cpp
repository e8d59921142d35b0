#include "app/CCommandLineInfo.h"
#include "app/CConsoleCommands.h"
#include "app/CInfoCommand.h"
#include "app/CTamselApp.h"
#include "app/CommandLineOptions.h"
#include "ui/QtTranslations.h"

#include <QApplication>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QtMessageHandler g_previousMessageHandler = nullptr;

// Without XDG_RUNTIME_DIR Qt says on stderr which folder it uses instead. A command without a
// window says one line when it fails and nothing else there, so the notice is left out.
void WithoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context,
                                const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"_s))
        return;
    g_previousMessageHandler(type, context, message);
}

void QuietenRuntimeFolderNotice()
{
    g_previousMessageHandler = qInstallMessageHandler(WithoutRuntimeFolderNotice);
}

} // namespace

int main(int argc, char* argv[])
{
    // A write beyond the file size limit then fails with EFBIG and is reported like any failed
    // write, instead of ending the program with every unsaved page.
    std::signal(SIGXFSZ, SIG_IGN);
    // The project's version, given by the build.
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSEL_VERSION));
    // The language of the run, before anything is said: --language leaves the arguments here.
    if (const auto refused = CommandLineOptions::TakeLanguage(argc, argv)) {
        QuietenRuntimeFolderNotice();
        QCoreApplication app(argc, argv);
        QtTranslations::InstallProgramTexts(QtTranslations::ForThisRun());
        return CommandLineOptions::Refuse(*refused);
    }
    if (CConsoleCommands::Handles(argc, argv)) {
        QuietenRuntimeFolderNotice();
        return CConsoleCommands::Run(argc, argv);
    }
    if (CInfoCommand::Handles(argc, argv)) {
        QuietenRuntimeFolderNotice();
        return CInfoCommand::Run(argc, argv);
    }
    CCommandLineInfo asGiven;
    asGiven.ParseCommandLine(argc, argv);
    // An option the program does not know ends it before a window or a display is needed.
    if (!asGiven.m_strUnknownOption.isEmpty()) {
        QuietenRuntimeFolderNotice();
        QCoreApplication app(argc, argv);
        QtTranslations::InstallProgramTexts(QtTranslations::ForThisRun());
        return CommandLineOptions::UsageError(
            CommandLineOptions::UnknownOptions({asGiven.m_strUnknownOption}));
    }
    if (asGiven.IsPrint())
        QuietenRuntimeFolderNotice();
    // A print shows no window, so it needs no display: from a plain shell it draws off screen.
    if (asGiven.IsPrint() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(u"tamsel"_s);
    // The reasons the command line gives below are in the language of the run already.
    QtTranslations::Install();
    // Read again: the application has taken its own options (-platform, -style, ...) out.
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseCommandLine(argc, argv);
    CTamselApp theApp;
    if (!theApp.InitInstance(cmdInfo))
        return theApp.GetExitCode();
    return app.exec();
}
