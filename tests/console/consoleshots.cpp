#include "consoleshots.h"

#include <QTabWidget>

#include "xsettings.h"

namespace {

std::function<std::unique_ptr<QWidget>()> settingsTab(int index)
{
    return [index] {
        auto window = std::make_unique<XSettings>();
        window->findChild<QTabWidget *>(QStringLiteral("twConfig"))->setCurrentIndex(index);
        return std::unique_ptr<QWidget>(std::move(window));
    };
}

} // namespace

const std::vector<ConsoleShot> &consoleShots()
{
    static const std::vector<ConsoleShot> shots = {
        {"settings_core", settingsTab(0)},
        {"settings_device", settingsTab(1)},
        {"settings_fileapi", settingsTab(2)},
        {"settings_webapi", settingsTab(3)},
        {"settings_ftpapi", settingsTab(4)},
        {"settings_ajaxapi", settingsTab(5)},
    };
    return shots;
}
