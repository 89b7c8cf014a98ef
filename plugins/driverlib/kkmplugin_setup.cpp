// Connection settings, the device search and bringing the register on line.
#include "kkmplugin.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QtDebug>
#include <exception>

#include "iregn.h"

namespace {

constexpr const char *DefaultModel = "30";
// The defaults are kept as text because they stand in for XML attributes, which are text as well;
// numbers are converted where they are used. One attribute, "boudrate", has two defaults: 115200
// over TCP and 1200 on a serial line.
constexpr const char *DefaultIpPort = "5555";
constexpr const char *TcpBaudRate = "115200";
constexpr const char *SerialBaudRate = "1200";
// Driver values of the single setting "Protocol".
constexpr int ProtocolVersion3 = 2;
constexpr int ProtocolVersion2 = 1;
const QString failed = QStringLiteral("..... ОШИБКА");

void log(const QString &text)
{
    qCritical().noquote() << text;
}

// The value follows the text, one blank between them.
void log(const QString &text, const QString &value)
{
    // Labels with and without a trailing blank both occur among the callers: "IP Port:" gets a
    // blank added, while "Установка скорости порта " keeps the one it has.
    qCritical().noquote() << (text.endsWith(QLatin1Char(' ')) ? text + value : text + QLatin1Char(' ') + value);
}

} // namespace

// The fallback replaces a missing attribute only. One that is present but empty comes back empty,
// so callers for whom empty means "not set" must test that themselves, as init() and searchPorts()
// do.
QString KkmPluginDevice::attribute(const char *name, const QString &fallback) const
{
    const QString key = QLatin1String(name);
    return connectionElement.hasAttribute(key) ? connectionElement.attribute(key) : fallback;
}

bool KkmPluginDevice::putSetting(const wchar_t *name, int value)
{
    return driver->put_DeviceSingleSetting(name, value) == 0;
}

bool KkmPluginDevice::putSetting(const wchar_t *name, const QString &value)
{
    // The wide copy is a named local, so the pointer handed to the driver stays valid for the
    // whole call.
    const std::wstring text = value.toStdWString();
    return driver->put_DeviceSingleSetting(name, text.c_str()) == 0;
}

// Callers put one or several settings and then call this to bring them into force together. As
// with putSetting(), a driver result of 0 means success.
bool KkmPluginDevice::apply()
{
    return driver->ApplySingleSettings() == 0;
}

// Returns false each time, so that a caller can log and leave in one expression, such as "return
// apply() || stepFailed()".
bool KkmPluginDevice::stepFailed()
{
    log(failed);
    return false;
}

// Takes the names from the configuration, then from the environment, then from a generated list.
// Commas, semicolons and blanks all separate, so "ttyS0, ttyS1;ttyUSB2" gives three names.
QStringList KkmPluginDevice::searchPorts() const
{
    const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QString listed = attribute("searchPorts");
    if (listed.isEmpty())
        listed = qEnvironmentVariable("OVRA_SEARCH_PORTS");
    // An attribute holding nothing but blanks is not empty, so it keeps the environment variable
    // out, but it is caught here and leads to the generated list.
    if (!listed.trimmed().isEmpty())
        return listed.split(separators, Qt::SkipEmptyParts);
    QStringList names;
    // USB and ACM names alternate: ttyUSB0, ttyACM0, ttyUSB1, ttyACM1 and so on, which is also the
    // order in which the ports are tried.
    for (int n = 0; n < SearchDeviceNumbers; ++n)
        names << QStringLiteral("ttyUSB%1").arg(n) << QStringLiteral("ttyACM%1").arg(n);
    return names;
}

bool KkmPluginDevice::init(QDomDocument &configuration)
{
    // Must be stored before anything else, because attribute() reads from this element, now and at
    // later reconnections through openPort().
    connectionElement = configuration.documentElement().firstChildElement(QStringLiteral("connection"));
    // A missing or empty password leaves the one already in force.
    const QString password = attribute("operatorPassword");
    if (!password.isEmpty())
        operatorPassword = password;
    if (!driver)
        return false;
    bool found = false;
    try {
        found = initPort(true);
        if (!found)
            driver->put_DeviceEnabled(0);
    } catch (const std::exception &e) {
        log(QStringLiteral("Необрабатываемое исключение (%1)").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        log(QStringLiteral("Неизвестное исключение"));
    }
    return found;
}

// Returns 0 when the register is on line and 1 otherwise. The result of initPort() is ignored
// because it is also false when the link was fine and nothing had to be done; the driver's enabled
// flag decides instead.
int KkmPluginDevice::openPort()
{
    if (!driver)
        return 1;
    int enabled = 0;
    try {
        initPort(false);
        driver->get_DeviceEnabled(&enabled);
    } catch (const std::exception &e) {
        log(QStringLiteral("Необрабатываемое исключение (%1)").arg(QString::fromLocal8Bit(e.what())));
        enabled = 0;
    } catch (...) {
        log(QStringLiteral("Неизвестное исключение"));
        enabled = 0;
    }
    // Stamped after failed attempts and caught exceptions too, not just after a successful
    // opening.
    lastCommandTime = now();
    if (enabled)
        return 0;
    log(QStringLiteral("Поиск ККМ не удался."));
    return 1;
}

bool KkmPluginDevice::initPort(bool fullCheck)
{
    if (!driver)
        return false;
    if (!fullCheck) {
        int enabled = 0;
        driver->get_DeviceEnabled(&enabled);
        // The quick way for reconnections: if the device can be enabled and reports status 0, the
        // settings in force still work. The false returned then means "not reconfigured", and the
        // device stays enabled for openPort() to see.
        driver->put_DeviceEnabled(1);
        if (driver->GetStatus() == 0) {
            log(QStringLiteral("KKM is ON LINE!"));
            return false;
        }
    }
    if (!configureModel())
        return false;
    bool connected = false;
    // An IP address wins over a port name, and the search runs with neither. Only refused settings
    // stop the sequence here: a search that found nothing still counts as connected, and
    // GetStatus() in finishConnection() gives the verdict.
    if (connectionElement.hasAttribute(QStringLiteral("IPAddress")))
        connected = connectTcp();
    else if (connectionElement.hasAttribute(QStringLiteral("portName")))
        connected = connectFixedDevice();
    else
        connected = searchDevices() != Search::Failed;
    return connected && finishConnection(fullCheck);
}

bool KkmPluginDevice::configureModel()
{
    // Once the register told its model, a reconfiguration keeps it.
    const QString model = registerModel ? QString::number(registerModel) : attribute("model", QLatin1String(DefaultModel));
    log(QStringLiteral("Установка модели ККМ"), model);
    // A refused model is just logged and the sequence goes on; a failing apply() is what ends it.
    if (!putSetting(L"Model", model.toInt()))
        log(failed);
    log(QStringLiteral("Применение изменений модели"));
    if (!apply())
        return stepFailed();
    // A missing attribute or exactly "3" selects version 3; other text selects version 2.
    // searchDevices() later overrides this choice by trying both.
    const int protocol = attribute("protocol", QStringLiteral("3")) == QLatin1String("3") ? ProtocolVersion3 : ProtocolVersion2;
    putSetting(L"Protocol", protocol);
    return apply() || stepFailed();
}

// Applies the settings one by one, the port kind first. True means that the driver took them, not
// that a register answered: the activation result is only logged, and finishConnection() asks for
// the status.
bool KkmPluginDevice::connectTcp()
{
    const QString address = attribute("IPAddress");
    const QString port = attribute("IPPort", QLatin1String(DefaultIpPort));
    const QString speed = attribute("boudrate", QLatin1String(TcpBaudRate));
    log(QStringLiteral("Ручная установка параметров порта -- TCP / IP подключение к ККМ"));
    if (!putSetting(L"Port", QStringLiteral("TCPIP")) || !apply())
        return stepFailed();
    log(QStringLiteral("IP Address:"), address);
    if (!putSetting(L"IPAddress", address) || !apply())
        return stepFailed();
    log(QStringLiteral("IP Port:"), port);
    if (!putSetting(L"IPPort", port) || !apply())
        return stepFailed();
    log(QStringLiteral("Установка скорости порта "), speed);
    if (!putSetting(L"BaudRate", speed.toInt()))
        return stepFailed();
    log(QStringLiteral("Применение изменений"));
    if (!apply())
        return stepFailed();
    log(QStringLiteral("Активация ККМ"));
    log(driver->put_DeviceEnabled(1) == 0 ? QStringLiteral("..... касса найдена")
                                          : QStringLiteral("..... касса не найдена"));
    return true;
}

// The name is given without "/dev/", as searchDevices() also hands it to TTYSuffix. True has the
// same limited meaning as in connectTcp().
bool KkmPluginDevice::connectFixedDevice()
{
    const QString name = attribute("portName");
    const QString speed = attribute("boudrate", QLatin1String(SerialBaudRate));
    log(QStringLiteral("Ручная установка параметров порта"));
    if (!putSetting(L"Port", QStringLiteral("TTY")) || !apply())
        return stepFailed();
    log(QStringLiteral("Установка имени порта "), name);
    log(QStringLiteral("Запуск OS Linux режима поиска ККМ"));
    log(QStringLiteral("Установка порта"), name);
    if (!putSetting(L"TTYSuffix", name))
        return stepFailed();
    log(QStringLiteral("Установка скорости порта "), speed);
    if (!putSetting(L"BaudRate", speed.toInt()))
        return stepFailed();
    log(QStringLiteral("Применение изменений"));
    if (!apply())
        return stepFailed();
    log(QStringLiteral("Активация ККМ"));
    log(driver->put_DeviceEnabled(1) == 0 ? QStringLiteral("..... касса найдена на")
                                          : QStringLiteral("..... касса не найдена на"),
        name);
    return true;
}

// Filters the candidate ports, then tries each with both protocols until one answers. Failed means
// a setting was refused, which ends the search at once; NotFound means that all attempts ran
// without an answer.
KkmPluginDevice::Search KkmPluginDevice::searchDevices()
{
    log(QStringLiteral("Запуск автоматического поиска ККМ ОВРА"));
    log(QStringLiteral("Установка работы по USB / SERIAL"));
    if (!putSetting(L"Port", QStringLiteral("TTY")))
        return stepFailed(), Search::Failed;
    const int speed = attribute("boudrate", QLatin1String(SerialBaudRate)).toInt();
    log(QStringLiteral("Установка скорости порта "), QString::number(speed));
    if (!putSetting(L"BaudRate", speed))
        return stepFailed(), Search::Failed;

    QStringList toTry;
    for (const QString &name : searchPorts()) {
        const QString path = QStringLiteral("/dev/") + name;
        QSerialPort probe(path);
        if (!probe.open(QIODevice::ReadWrite))
            continue;
        // The probe must let go of the port here, because the driver opens the same device itself
        // later.
        probe.close();
        toTry << name;
        log(QStringLiteral("Need scan: "), path);
    }

    struct Attempt {
        const char *settingsLine;
        int protocol;
    };
    static const Attempt attempts[] = {{"Применение настроек ККМ 3.0", ProtocolVersion3},
                                       {"Применение настроек ККМ 2.0", ProtocolVersion2}};
    // With two usable ports there are up to four attempts: the first port with version 3, then
    // version 2, then the second port likewise.
    for (const QString &name : toTry) {
        log(QStringLiteral("Запуск OS Linux режима поиска ККМ"));
        log(QStringLiteral("Установка порта"), name);
        if (!putSetting(L"TTYSuffix", name))
            return stepFailed(), Search::Failed;
        for (const Attempt &attempt : attempts) {
            log(QString::fromUtf8(attempt.settingsLine));
            putSetting(L"Protocol", attempt.protocol);
            if (!apply())
                return stepFailed(), Search::Failed;
            log(QStringLiteral("Активация ККМ"));
            // An enabled port does not yet prove that a register is behind it, so the status must
            // answer as well. On success the loop is left with this port and protocol in force.
            if (driver->put_DeviceEnabled(1) == 0 && driver->GetStatus() == 0) {
                log(QStringLiteral("..... касса найдена на"), name);
                return Search::Found;
            }
            log(QStringLiteral("..... касса не найдена на"), name);
        }
    }
    return Search::NotFound;
}

// Decides whether a register is really there and, on the first configuration only, clears an open
// receipt, tests the device and reconciles the model code.
bool KkmPluginDevice::finishConnection(bool fullCheck)
{
    if (driver->GetStatus() != 0) {
        log(QStringLiteral("КАССА ОВРА НЕ ОБНАРУЖЕНА!"));
        driver->put_DeviceEnabled(0);
        return false;
    }
    log(QStringLiteral("Активируем дККМ"));
    if (driver->put_DeviceEnabled(1) < 0)
        return stepFailed();
    log(QStringLiteral("Запрос внутреннего статуса"));
    if (driver->GetStatus() < 0)
        return stepFailed();
    if (!fullCheck)
        return true;
    // Only the first configuration cancels a receipt left open; a reconnection
    // in front of an operation must keep the one a client is building.
    driver->CancelCheck();

    log(QStringLiteral("Запрос статуса ККМ"));
    GetStatus();
    log(QStringLiteral("Тестовый гудок"));
    Beep();

    int model = 0;
    driver->get_Model(&model);
    log(QStringLiteral("Прочитан код модели ккм ОВРА "), QString::number(model));
    // A register that names no model leaves the configured one in force:
    // model 0 would leave the driver without a register driver.
    if (model <= 0)
        return true;
    const QString configured = attribute("model");
    if (configured.isNull()) {
        log(QStringLiteral("Установлен код модели ОВРА "), QString::number(model));
    } else if (configured.toInt() != model) {
        log(QStringLiteral("Обнаружен неправильный код модели в настройках (") + configured
            + QStringLiteral(" производится переустановка кода кассы на"),
            QString::number(model));
    }
    // The model is sent again only when it was not configured or differs. With "30" configured and
    // 47 read, 47 is applied; with 47 configured, nothing is sent.
    if (configured.isNull() || configured.toInt() != model) {
        putSetting(L"Model", model);
        apply();
    }
    // Remembered for configureModel(), which from now on prefers it to the configured attribute.
    registerModel = model;
    return true;
}
