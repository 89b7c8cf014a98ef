#include "qt_utils.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    installTranslator(application);
    initRegnBenchResources();
    // The window goes before the application: its destructor saves the devices.
    auto window = std::make_unique<RegnMainWindow>();
    window->show();
    application.exec();
    window.reset();
    return 0;
}
