// The operator program: single instance, locale, log, settings; then the
// task engine and the device server process, and the event loop.

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QMutex>
#include <QTextCodec>

#include <clocale>
#include <cstdio>

#include "osettings.h"
#include "qlogger.h"
#include "singleapp.h"
#include "xconsolehost.h"

QLogger QLog(QStringLiteral("DozerIduzu"));
bool isDebug = false;

namespace {

// Tests run their own instances under a key of their own.
QString instanceKey()
{
    const QString key = qEnvironmentVariable("PELLORA_SINGLEAPP_KEY");
    return key.isEmpty() ? QStringLiteral("::@@WTDTPLV@@::") : key;
}

QTextCodec *initLocale()
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "POSIX");
    const QString lang = qEnvironmentVariable("LANG");
    if (!lang.isEmpty())
        QLocale::setDefault(QLocale(lang));
    return QTextCodec::codecForLocale();
}

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QString line = QCoreApplication::applicationName();
    if (!line.isEmpty())
        line += QLatin1Char('|');
    if (type == QtCriticalMsg)
        line += QLatin1String("Critical: ");
    else if (type == QtWarningMsg)
        line += QLatin1String("Warning: ");
    else if (type == QtDebugMsg && isDebug)
        line += QLatin1String("Debug: ");
    line += message;
    line.prepend(QStringLiteral("[%1]: ").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss.zzz"))));

    // Lines come from several threads: each goes out whole.
    static QMutex stdoutLock;
    {
        QMutexLocker locker(&stdoutLock);
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (isDebug)
        QLog.write(line);
}

// Without a display the program runs headless rather than not at all.
void chooseHeadlessPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char *argv[])
{
    initLocale();
    chooseHeadlessPlatform();
    SingleApplication app(argc, argv, instanceKey());
    QLog.setPath(QString());
    qInstallMessageHandler(messageHandler);

    OSettings settings;
    settings.readSettings();

    const QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("isUpdate")) && app.isRunning() && settings.isSingleApp) {
        qCritical() << QObject::tr("Программа уже запущена...");
        app.sendMessage(QStringLiteral("SHOW_MAIN_WINDOW"));
        return 0;
    }

    auto *host = new XConsoleHost(arguments);
    QObject::connect(&app, &SingleApplication::messageAvailable, host,
                     &XConsoleHost::ReceiveMessageFromOtherInstance);
    isDebug = settings.isDebugOn;
    const int result = app.exec();
    delete host;
    return result;
}
