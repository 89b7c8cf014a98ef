#include "qconnectmanager.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

const char vavizaPlugin[] = "libplugin_vaviza_qpellora.so";
const char driverLibraryPlugin[] = "libplugin_ovra54_qpellora.so";

} // namespace

QConnectManager::QConnectManager(QDomDocument configuration, QObject *parent)
    : QThread(parent)
    , configuration_(configuration)
{
    const QDomElement root = configuration_.documentElement();
    const QDomElement connection = root.firstChildElement(QStringLiteral("connection"));
    port_ = quint16(getPortNumberFromConfig());
    fastMode_ = connection.hasAttribute(QStringLiteral("fastMode"));
    tls_ = root.hasAttribute(QStringLiteral("ssl"));
    freePort_ = root.hasAttribute(QStringLiteral("isFreePort"));
    const QString pluginLibrary = connection.attribute(QStringLiteral("pluginLibrary"));

    qWarning().noquote() << "PlugIn path=" + pluginLibrary;

    bool usable = false;
    if (!pluginLibrary.isEmpty()) {
        // A named plug-in is used whatever its init says.
        loadPlugin(pluginLibrary);
        usable = plugin_ != nullptr;
    } else {
        usable = loadPlugin(QLatin1String(vavizaPlugin))
                 || loadPlugin(QLatin1String(driverLibraryPlugin));
    }
    if (!usable) {
        plugin_ = nullptr;
        qWarning() << "КАССОВОЕ ОБОРУДОВАНИЕ НЕ НАЙДЕНО! Продолжение работы невозможно.";
        return;
    }

    portTimer_ = new QTimer(this);
    connect(portTimer_, &QTimer::timeout, this, &QConnectManager::checkPortKkmAndFree);
    portTimer_->start(portCheckMs);

    const QHostAddress address = listenAddress();
    server_ = new SslServer(address, port_, plugin_, tls_, this);
    // A listener that could not listen has said so; nothing claims it runs.
    if (server_->isListening())
        qWarning().noquote() << (tls_ ? "Сервер запущен в режиме SSL" : "Сервер запущен в режиме TCP:")
                             << address.toString() + QLatin1Char(':') + QString::number(port_);
    if (fastMode_)
        qWarning() << "Включен режим  fastMode - сервер не будет автоматически контролировать "
                      "состояние ККМ.";
}

int QConnectManager::getPortNumberFromConfig() const
{
    return configuration_.documentElement()
        .attribute(QStringLiteral("tcpPort"), QStringLiteral("20000"))
        .toInt();
}

QHostAddress QConnectManager::listenAddress() const
{
    // Plain TCP carries no protection of its own: it stays on this machine
    // unless the configuration names another address.
    const QHostAddress fallback(tls_ ? QHostAddress::Any : QHostAddress::LocalHost);
    const QDomElement root = configuration_.documentElement();
    if (!root.hasAttribute(QStringLiteral("listenAddress")))
        return fallback;
    const QString text = root.attribute(QStringLiteral("listenAddress"));
    const QHostAddress address(text);
    if (address.isNull()) {
        qWarning().noquote() << "Неверный адрес listenAddress=" + text
                                    + ", используется " + fallback.toString();
        return fallback;
    }
    return address;
}

bool QConnectManager::loadPlugin(const QString &fileName)
{
    // Only a file of the program's own folder may be loaded.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1String(".."))) {
        qWarning().noquote() << "Имя плугина должно быть именем файла без пути: " + fileName;
        plugin_ = nullptr;
        return false;
    }
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    qWarning().noquote() << "Загрузка плугина " + path;
    // A plug-in once loaded stays loaded for the life of the process.
    loader_ = new QPluginLoader(path, this);
    if (!loader_->load()) {
        qWarning().noquote() << "Ошибка загрузки плугина " + loader_->errorString() + "  "
                                    + fileName;
        return false;
    }
    plugin_ = qobject_cast<KkmPlugin *>(loader_->instance());
    if (!plugin_) {
        qWarning() << "Драйвер ККМ не загружен. Дальнейшая корректная работа невозможна!";
        return false;
    }
    qWarning().noquote() << "Загрузка драйвера прошла успешно. Plugin name:    "
                                + plugin_->getPluginType();
    qWarning().noquote() << "                                  Plugin version: "
                                + plugin_->getPluginInfo();
    return plugin_->init(configuration_);
}

void QConnectManager::checkPortKkmAndFree()
{
    plugin_->checkPortState();
}

void QConnectManager::run()
{
    exec();
}
