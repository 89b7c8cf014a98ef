// QPellora, the device server: reads its configuration, loads one device
// plug-in and serves control requests over TCP or TLS until it is stopped.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QTextCodec>

#include <clocale>
#include <cstdio>

#include "qbuildversion.h"
#include "qconnectmanager.h"
#include "qfixedpaths.h"
#include "qlogger.h"

QLogger QLog(QStringLiteral("QPellora"));

namespace {

bool isDebug = false;
bool isMute = false;

void initLocale()
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "POSIX");
    const QByteArray lang = qgetenv("LANG");
    if (!lang.isEmpty())
        QLocale::setDefault(QLocale(QString::fromLatin1(lang)));
    QTextCodec::codecForLocale();
}

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && !isDebug)
        return;
    QString line = QCoreApplication::applicationName();
    if (!line.isEmpty())
        line += QLatin1Char('|');
    line = QStringLiteral("[%1]: ").arg(
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz")))
           + line + message;
    if (!isMute) {
        std::fputs(line.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (isDebug)
        QLog.write(line);
}

QDomDocument readConfiguration(const QString &path)
{
    QDomDocument configuration;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return configuration;
    qWarning() << "Загрузка конфигурации сервера";
    QString message;
    int line = 0;
    int column = 0;
    if (!configuration.setContent(file.readAll(), false, &message, &line, &column)) {
        qWarning().noquote() << QStringLiteral("Ошибка в файле конфигурации %1, строка %2, "
                                               "столбец %3: %4. Используются значения по умолчанию.")
                                    .arg(path)
                                    .arg(line)
                                    .arg(column)
                                    .arg(message);
        configuration = QDomDocument();
    }
    return configuration;
}

} // namespace

int main(int argc, char *argv[])
{
    initLocale();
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
    qInstallMessageHandler(messageHandler);
    isDebug = parser.isSet(debug);
    isMute = parser.isSet(mute);

    qWarning().noquote() << "QPellora"
                         << QBuildVersion::fromBuildDate(QStringLiteral(__DATE__), QStringLiteral("-linux"));

    const QString programDir = QCoreApplication::applicationDirPath();
    qDebug().noquote() << "SUF0=" + programDir.section(QLatin1Char('/'), -2, -2);

    QString configSuffix;
    if (parser.isSet(configNum)) {
        qWarning().noquote() << "ConfigNum=" + parser.value(configNum);
        configSuffix = QLatin1Char('-') + parser.value(configNum);
    }
    const QString configPath = QFixedPaths::serverConfigPath(programDir, configSuffix);
    qWarning().noquote() << "Read config" << configPath;

    QConnectManager manager(readConfiguration(configPath));
    manager.start();
    return app.exec();
}
