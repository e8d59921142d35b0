#include "app/CCommandLineInfo.h"
#include "app/CRenderCommand.h"
#include "app/CTamselApp.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    if (CRenderCommand::Handles(argc, argv))
        return CRenderCommand::Run(argc, argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CCommandLineInfo cmdInfo;
    cmdInfo.ParseCommandLine(arguments);
    // A print shows no window, so it needs no display: from a plain shell it draws off screen.
    if (cmdInfo.IsPrint() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(u"tamsel"_s);
    CTamselApp theApp;
    if (!theApp.InitInstance(QApplication::arguments()))
        return theApp.GetExitCode();
    return app.exec();
}
