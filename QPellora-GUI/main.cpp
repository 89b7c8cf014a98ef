// The operator program: single instance, locale, log, settings; then the
// main window, which builds the task engine and the device server process,
// and the event loop.

#include <QDebug>
#include <QFileInfo>

#include "osettings.h"
#include "programlog.h"
#include "qttranslation.h"
#include "qlogger.h"
#include "singleapp.h"
#include "stopsignals.h"
#include "mainconsole.h"

QLogger QLog(QStringLiteral("DozerIduzu"));
bool isDebug = false;

namespace {

// Tests run their own instances under a key of their own.
QString instanceKey()
{
    const QString key = qEnvironmentVariable("PELLORA_SINGLEAPP_KEY");
    return key.isEmpty() ? QStringLiteral("::@@WTDTPLV@@::") : key;
}

// The operator program's line carries a level word.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QString text;
    if (type == QtCriticalMsg)
        text = QStringLiteral("Critical: ");
    else if (type == QtWarningMsg)
        text = QStringLiteral("Warning: ");
    else if (type == QtDebugMsg && isDebug)
        text = QStringLiteral("Debug: ");
    ProgramLog::write(QLog, ProgramLog::line(text + message), true, isDebug);
}

// Without a display the program runs headless rather than not at all.
void chooseHeadlessPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Read afresh by every worker, the settings file is missing without a word
// unless start-up says so, once.
void reportMissingSettings(const OSettings &settings)
{
    if (QFileInfo::exists(settings.fileName()))
        return;
    qWarning().noquote() << QStringLiteral("Файл настроек не найден: %1. Используются значения по "
                                           "умолчанию: кассовый сервер %2:%3, рабочая папка %4.")
                                .arg(settings.fileName(), settings.host)
                                .arg(settings.port)
                                .arg(settings.path);
}

} // namespace

int main(int argc, char *argv[])
{
    ProgramLog::initLocale();
    chooseHeadlessPlatform();
    SingleApplication app(argc, argv, instanceKey());
    QtTranslation::installForSystemLocale(QCoreApplication::applicationDirPath() + QStringLiteral("/translations/"));
    QLog.setPath(QString());
    qInstallMessageHandler(messageHandler);
    const StopSignals stopSignals;

    OSettings settings;
    settings.readSettings();
    reportMissingSettings(settings);

    const QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("isUpdate")) && app.isRunning() && settings.isSingleApp) {
        qCritical() << QObject::tr("Программа уже запущена...");
        app.sendMessage(QStringLiteral("SHOW_MAIN_WINDOW"));
        return 0;
    }

    isDebug = settings.isDebugOn;
    // The window hides into the tray: only its own close ends the program.
    app.setQuitOnLastWindowClosed(false);
    auto *window = new MainConsole;
    QObject::connect(&app, &SingleApplication::messageAvailable, window,
                     &MainConsole::ReceiveMessageFromOtherInstance);
    QObject::connect(window, &MainConsole::sigClosed, &app, &QCoreApplication::quit);
    if (arguments.contains(QStringLiteral("hide"))) {
        window->showMinimized();
        window->hide();
    } else {
        window->show();
    }
    const int result = app.exec();
    // A stop signal ends the loop: the window closes without asking, stopping
    // child and engine as any close does.
    window->closeWithoutAsking();
    delete window;
    return result;
}
