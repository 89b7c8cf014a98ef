// The library's one entry point: the settings dialog of a driver, built from
// the driver's settings page.
#include "formdecklog.h"
#include "showpage.h"

#include <QApplication>
#include <QThread>

#include <exception>
#include <memory>

namespace {

using Adapter = Nox::UnifiedDriver::AbstractUnifiedDriver;

const QString settingsPage = QStringLiteral("Settings");

bool displayNamed()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
           || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// A program without Qt gets an application for the time of the dialog; a
// program with a windowless one cannot show widgets at all.
int show(Adapter *driver)
{
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance() && !displayNamed()) {
        // Qt would end the whole process on a missing display.
        qCWarning(formdeckLog, "no display for the settings dialog");
        return Formdeck::NoWindowSystem;
    }
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "formdeck";
        static char *argv[] = {name, nullptr};
        own.reset(new QApplication(argc, argv));
    } else if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(formdeckLog, "the program has no window system: no settings dialog");
        return Formdeck::NoWindowSystem;
    }
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        qCWarning(formdeckLog, "the settings dialog was asked for outside the program's window thread");
        return Formdeck::NoWindowSystem;
    }
    const Formdeck::DriverLink link(driver);
    return Formdeck::showPage(link, settingsPage, QApplication::activeWindow());
}

}  // namespace

// The parent window's name is not used: the dialog stands over the active window.
extern "C" __attribute__((visibility("default"))) int ShowUDrvProperties(const wchar_t *, Adapter *driver)
{
    if (!driver) {
        qCWarning(formdeckLog, "no driver to show the settings of");
        return Formdeck::PageUnreadable;
    }
    try {
        return show(driver);
    } catch (const std::exception &e) {
        qCCritical(formdeckLog, "settings dialog failed: %s", e.what());
    } catch (...) {
        qCCritical(formdeckLog, "settings dialog failed");
    }
    return Formdeck::NoWindowSystem;
}
