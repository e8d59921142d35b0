#include "app/CRenderCommand.h"
#include "platform/Random.h"

#include <QApplication>
#include <QLabel>

#include <ctime>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    if (CRenderCommand::Handles(argc, argv))
        return CRenderCommand::Run(argc, argv);
    QApplication app(argc, argv);
    Random::Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    QLabel window(u"Tamsel基础版1.0"_s);
    window.setWindowTitle(u"Tamsel基础版1.0"_s);
    window.showMaximized();
    return app.exec();
}
