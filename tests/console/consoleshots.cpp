#include "consoleshots.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

#include "osettings.h"
#include "pelloraconfigwriter.h"
#include "qfixedpaths.h"
#include "xsettings.h"

namespace {

// A register on a serial line, as the device page applied it.
void configureSerialRegister()
{
    OSettings settings;
    settings.kkmModelId = 0;
    settings.kkmPortName = QStringLiteral("ttyUSB0");
    settings.kkmSpeedId = 1;
    settings.writeSettings();
    PelloraConfigWriter::Connection connection;
    connection.model = 0;
    connection.portText = settings.kkmPortName;
    connection.speed = 115200;
    const QString path = QFixedPaths::standardServerConfigPath();
    QDir().mkpath(QFileInfo(path).path());
    PelloraConfigWriter::write(path, PelloraConfigWriter::compose(connection));
}

std::function<std::unique_ptr<QWidget>()> settingsTab(int index, void (*prepare)() = nullptr)
{
    return [index, prepare] {
        if (prepare)
            prepare();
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
        {"settings_device", settingsTab(1, configureSerialRegister)},
        {"settings_fileapi", settingsTab(2)},
        {"settings_webapi", settingsTab(3)},
        {"settings_ftpapi", settingsTab(4)},
        {"settings_ajaxapi", settingsTab(5)},
    };
    return shots;
}
