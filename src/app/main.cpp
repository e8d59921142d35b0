#include "app/CRenderCommand.h"
#include "app/CTamselApp.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    if (CRenderCommand::Handles(argc, argv))
        return CRenderCommand::Run(argc, argv);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(u"tamsel"_s);
    CTamselApp theApp;
    if (!theApp.InitInstance(QApplication::arguments()))
        return theApp.GetExitCode();
    return app.exec();
}
