// QPellora, the device server: reads its configuration, loads one device
// plug-in and serves control requests over TCP or TLS until it is stopped.

#include <QCommandLineParser>
#include <QCoreApplication>

#include "programlog.h"
#include "qbuildversion.h"
#include "qconnectmanager.h"
#include "qfixedpaths.h"
#include "qlogger.h"
#include "stopsignals.h"

QLogger QLog(QStringLiteral("QPellora"));

namespace {

// A Qt message handler is a plain function and carries no state of its own, so the two switches
// live at file scope. They hold false until main has parsed the command line.
bool isDebug = false;
bool isMute = false;

// The device server's line has no level word; debug lines only in debug mode.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && !isDebug)
        return;
    ProgramLog::write(QLog, ProgramLog::line(message), !isMute, isDebug);
}

} // namespace

int main(int argc, char *argv[])
{
    ProgramLog::initLocale();
    QCoreApplication app(argc, argv);

    const QCommandLineOption configNum({QStringLiteral("cn"), QStringLiteral("configNum")},
                                       QStringLiteral("Use config file <Number>."),
                                       QStringLiteral("Number"));
    const QCommandLineOption debug({QStringLiteral("d"), QStringLiteral("debug")},
                                   QStringLiteral("Enable debug mode"));
    const QCommandLineOption mute({QStringLiteral("m"), QStringLiteral("mute")},
                                  QStringLiteral("Enable mute (nolog) mode"));
    QCommandLineParser parser;
    parser.addOptions({configNum, debug, mute});
    parser.process(app);

    QLog.setPath(QString());
    // From here on every qDebug and qWarning passes through the handler; the switches must be set
    // before the first of them below, or that line would ignore the options.
    qInstallMessageHandler(messageHandler);
    isDebug = parser.isSet(debug);
    isMute = parser.isSet(mute);
    const StopSignals stopSignals;

    qWarning().noquote() << "QPellora"
                         << QBuildVersion::fromBuildDate(QStringLiteral(__DATE__), QStringLiteral("-linux"));

    const QString programDir = QCoreApplication::applicationDirPath();
    qDebug().noquote() << "SUF0=" + programDir.section(QLatin1Char('/'), -2, -2);

    QString configSuffix;
    if (parser.isSet(configNum)) {
        qWarning().noquote() << "ConfigNum=" + parser.value(configNum);
        // With --configNum 2 the suffix is "-2"; without the option it stays empty.
        configSuffix = QLatin1Char('-') + parser.value(configNum);
    }
    const QString configPath = QFixedPaths::serverConfigPath(programDir, configSuffix);
    qWarning().noquote() << "Read config" << configPath;

    // The constructor already loads the plug-in and opens the listener in this thread, so requests
    // are served by app.exec() below; start() only adds the manager's own thread. Declared after
    // app, the manager is destroyed before it and can still use Qt while closing its connections.
    QConnectManager manager(QConnectManager::readConfiguration(configPath));
    manager.start();
    return app.exec();
}
