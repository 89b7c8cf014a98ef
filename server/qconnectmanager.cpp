/*
 * Turns the XML configuration into a running server: one device plug-in, a periodic port check and
 * a listener that shares the plug-in. The constructor does all of it in that order, since the
 * timer and the listener both use plugin_; with no usable plug-in it returns early and leaves both
 * pointers null. loadPlugin sets plugin_ and adds what failed to attempts_, which ends up in the
 * log line about missing equipment. The destructor goes the other way, listener first and plug-in
 * last.
 */
#include "qconnectmanager.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>

namespace {

const char vavizaPlugin[] = "libplugin_vaviza_qpellora.so";
const char driverLibraryPlugin[] = "libplugin_ovra54_qpellora.so";

// What an empty configuration gives, for the lines that say it is used.
QString defaultsText()
{
    return QStringLiteral("Используются значения по умолчанию: порт %1, TCP на 127.0.0.1, "
                          "плугины %2, затем %3, поиск кассы по портам.")
        .arg(QConnectManager::defaultPort)
        .arg(QLatin1String(vavizaPlugin), QLatin1String(driverLibraryPlugin));
}

} // namespace

QDomDocument QConnectManager::readConfiguration(const QString &path)
{
    QDomDocument configuration;
    QFile file(path);
    if (!file.exists()) {
        qWarning().noquote() << QStringLiteral("Файл конфигурации не найден: %1. %2")
                                    .arg(path, defaultsText());
        return configuration;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("Файл конфигурации не читается: %1 (%2). %3")
                                    .arg(path, file.errorString(), defaultsText());
        return configuration;
    }
    qWarning() << "Загрузка конфигурации сервера";
    QString message;
    int line = 0;
    int column = 0;
    if (!configuration.setContent(file.readAll(), false, &message, &line, &column)) {
        qWarning().noquote() << QStringLiteral("Ошибка в файле конфигурации %1, строка %2, "
                                               "столбец %3: %4. %5")
                                    .arg(path)
                                    .arg(line)
                                    .arg(column)
                                    .arg(message, defaultsText());
        // A parse that failed part way must not leave elements behind that would be taken for
        // settings.
        configuration = QDomDocument();
    }
    return configuration;
}

QConnectManager::QConnectManager(QDomDocument configuration, QObject *parent)
    : QThread(parent)
    , configuration_(configuration)
{
    const QDomElement root = configuration_.documentElement();
    const QDomElement connection = root.firstChildElement(QStringLiteral("connection"));
    port_ = quint16(getPortNumberFromConfig());
    // For these three flags the presence of the attribute counts, not its value: fastMode="0" also
    // switches the mode on. tls_ has to be set before listenAddress() runs, because it decides the
    // fallback address.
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
        // The second library is tried only when the first one fails to load, is no register
        // plug-in or returns false from init. Here, unlike with a named plug-in, init must
        // succeed.
        usable = loadPlugin(QLatin1String(vavizaPlugin))
                 || loadPlugin(QLatin1String(driverLibraryPlugin));
    }
    if (!usable) {
        // plugin_ may still be set at this point: if the first library loads but finds no register
        // and the second does not load, it points to the first. Null is what tells the destructor
        // that there is no instance to delete.
        plugin_ = nullptr;
        qWarning() << "КАССОВОЕ ОБОРУДОВАНИЕ НЕ НАЙДЕНО! Продолжение работы невозможно.";
        qWarning().noquote() << "Испробовано: " + attempts_.join(QStringLiteral("; "))
                                    + ". Порт кассы: " + portSettings() + '.';
        return;
    }

    // The timer and the listener are children of this object and live in the thread that
    // constructed it, so port checks and client requests take turns in one event loop. The timer
    // starts only after plugin_ is known to be set, as its slot does not test the pointer.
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

QConnectManager::~QConnectManager()
{
    // quit() has to come first: it ends the event loop in run(), and wait() would otherwise block.
    quit();
    wait();
    if (server_) {
        // An answer already made goes out whole before its connection
        // closes: the operation behind it has run on the register.
        server_->close();
        // The search is recursive: each socket is a child of its connection, and the connection is
        // a child of server_.
        for (QAbstractSocket *socket : server_->findChildren<QAbstractSocket *>()) {
            if (socket->bytesToWrite() > 0)
                socket->waitForBytesWritten(SSLServerConnection::answerWriteMs);
        }
    }
    // The connections hold the plug-in pointer, so they must go before the plug-in does. Deleting
    // server_ here also takes it off this object's child list, so QObject does not delete it
    // again.
    delete server_;
    server_ = nullptr;
    // The plug-in's instance closes the register port; its library stays
    // mapped, so nothing of it can run after being unloaded.
    if (plugin_)
        delete loader_->instance();
    plugin_ = nullptr;
}

int QConnectManager::getPortNumberFromConfig() const
{
    return configuration_.documentElement()
        .attribute(QStringLiteral("tcpPort"), QString::number(defaultPort))
        .toInt();
}

void QConnectManager::noteAttempt(const QString &fileName, const QString &outcome)
{
    attempts_ << fileName + QStringLiteral(" (") + outcome + QLatin1Char(')');
}

QString QConnectManager::portSettings() const
{
    const QDomElement connection =
        configuration_.documentElement().firstChildElement(QStringLiteral("connection"));
    QStringList settings;
    // Lists just the attributes that are present, in this order: portName="ttyS0" with
    // boudrate="115200" gives "portName=ttyS0, boudrate=115200".
    for (const char *name : {"portName", "boudrate", "IPAddress"}) {
        if (connection.hasAttribute(QLatin1String(name)))
            settings << QLatin1String(name) + QLatin1Char('=')
                            + connection.attribute(QLatin1String(name));
    }
    return settings.isEmpty() ? QStringLiteral("не задан (portName, IPAddress), плугин ищет кассу сам")
                              : settings.join(QStringLiteral(", "));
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
    // The text must be a literal IP address; names are not resolved, so "localhost" or an empty
    // value ends in the fallback too.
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
        noteAttempt(fileName, QStringLiteral("имя с путём не принимается"));
        // The constructor judges a named plug-in by plugin_ alone, so a refused name has to leave
        // it null.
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
        noteAttempt(path, QStringLiteral("не загружен: ") + loader_->errorString());
        return false;
    }
    // The cast gives null when the library is a Qt plug-in but its root object does not implement
    // KkmPlugin. From here loader_ and plugin_ belong together; the destructor relies on that when
    // it deletes the loader's instance.
    plugin_ = qobject_cast<KkmPlugin *>(loader_->instance());
    if (!plugin_) {
        qWarning() << "Драйвер ККМ не загружен. Дальнейшая корректная работа невозможна!";
        noteAttempt(path, QStringLiteral("не плугин ККМ"));
        return false;
    }
    qWarning().noquote() << "Загрузка драйвера прошла успешно. Plugin name:    "
                                + plugin_->getPluginType();
    qWarning().noquote() << "                                  Plugin version: "
                                + plugin_->getPluginInfo();
    // A false result leaves plugin_ set, which is how a named plug-in stays in use without a
    // register found.
    const bool found = plugin_->init(configuration_);
    if (!found)
        noteAttempt(path, QStringLiteral("касса не найдена"));
    return found;
}

void QConnectManager::checkPortKkmAndFree()
{
    plugin_->checkPortState();
}

// Keeps the thread alive until the destructor calls quit(). No timer or socket of this class lives
// in this thread, so no device call is made from it.
void QConnectManager::run()
{
    exec();
}
