/*
 * Runs register commands through a driver object bound from a library and turns their outcome into
 * control envelopes. A command passes from runOperation(), which logs it, to runOnPort(), which
 * opens the port, and to runOnLink(), which runs it and reads the status. guarded() turns
 * exceptions from that last step into answers. Commands record their finishing time, and
 * checkPortState() uses it to release a port left idle.
 */
#include "kkmplugin.h"

#include <QCoreApplication>
#include <QtDebug>
#include <exception>
#include <vector>

#include "../common/qbuildversion.h"
#include "../common/qcontrolprotocol.h"
#include "iregn.h"
#include "regnbinding.h"

namespace {

const QString noLinkText = QStringLiteral("Нет связи");

// Pads to at least two digits and never cuts: 1 gives "01", 30 gives "30", 123 gives "123".
QString operatorPasswordText(quint32 password)
{
    return QStringLiteral("%1").arg(password, 2, 10, QLatin1Char('0'));
}

} // namespace

KkmPluginDevice::KkmPluginDevice()
    : KkmPluginDevice(RegnBinding::libraryPath(QCoreApplication::applicationDirPath()))
{
}

KkmPluginDevice::KkmPluginDevice(const QString &libraryPath)
    : driver(RegnBinding::bind(libraryPath))
    , operatorPassword(operatorPasswordText(Nox::Regn::kFactoryUserPassword))
{
}

// The driver object and its library stay: the process may still be running
// code of theirs (log writers, the poll thread) until it ends.
KkmPluginDevice::~KkmPluginDevice() = default;

QString KkmPluginDevice::versionFromBuildDate(const QString &dateText)
{
    return QBuildVersion::fromBuildDate(dateText, QStringLiteral("-linux-ovra"));
}

QString KkmPluginDevice::getPluginInfo()
{
    // The date is that of compiling this source file, so the reported version moves when this file
    // is rebuilt.
    return versionFromBuildDate(QStringLiteral(__DATE__));
}

QString KkmPluginDevice::getPluginType()
{
    return QStringLiteral("QPellora.OVRA");
}

void KkmPluginDevice::setPluginMode(const QString &mode)
{
    pluginMode = mode;
}

QString KkmPluginDevice::getPluginMode()
{
    return pluginMode;
}

// Nothing is sent to the driver here; the new password is used from the next enterMode().
void KkmPluginDevice::setUserPassword(quint32 password)
{
    operatorPassword = operatorPasswordText(password);
}

void KkmPluginDevice::checkPortState()
{
    // Nothing to release without a driver, before the first command, or until IdleReleaseMs has
    // passed since the last one.
    if (!driver || !lastCommandTime.isValid() || lastCommandTime.msecsTo(now()) < IdleReleaseMs)
        return;
    try {
        int enabled = 0;
        driver->get_DeviceEnabled(&enabled);
        if (enabled) {
            driver->put_DeviceEnabled(0);
            qCritical() << "Освобождаю порт для другой программы";
        }
    } catch (const std::exception &e) {
        qCritical().noquote() << QStringLiteral("Необрабатываемое исключение (%1)").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qCritical() << "Неизвестное исключение";
    }
    // The wait restarts even when nothing was enabled or the driver threw, so the next attempt
    // comes a full interval later, not on the next call.
    lastCommandTime = now();
}

void KkmPluginDevice::enterMode(Nox::Regn::IRegn &regn, int mode)
{
    // The named string keeps the buffer behind c_str() alive through SetMode(). Mode and password
    // are set first because SetMode() takes no arguments of its own.
    const std::wstring password = operatorPassword.toStdWString();
    regn.put_Mode(mode);
    regn.put_UserPassword(password.c_str());
    regn.SetMode();
}

void KkmPluginDevice::readStatus(Nox::Regn::IRegn &regn, int &code, QString &text)
{
    code = 0;
    std::vector<wchar_t> description(DescriptionSize, L'\0');
    regn.get_ResultCode(&code);
    regn.get_ResultDescription(description.data(), DescriptionSize);
    // fromWCharArray() reads up to a terminator, so the last cell is forced to null in case the
    // driver filled the whole buffer.
    description.back() = L'\0';
    text = QString::fromWCharArray(description.data());
}

// Answers without using the driver. A null title suppresses the log line; an empty but non-null
// one does not.
QDomDocument KkmPluginDevice::unsupported(const QString &element, const QString &title) const
{
    if (!title.isNull())
        qCritical().noquote() << QStringLiteral("Команда <%1>").arg(title);
    return QControlProtocol::compileAnswerByRequest(QLatin1String(UnsupportedCode),
                                                    QStringLiteral("Команда не поддерживается"), element);
}

QDomDocument KkmPluginDevice::invalidValue(const QString &element) const
{
    return QControlProtocol::compileAnswerByRequest(QLatin1String(InvalidValueCode),
                                                    QStringLiteral("Недопустимое значение"), element);
}

// Also marks the register offline in the shared state, so use it for link failures and not for
// refused commands.
QDomDocument KkmPluginDevice::noLink(const QString &element, const QMap<QString, QString> &values)
{
    kkmState.isOnline = false;
    return QControlProtocol::compileAnswerByRequest(QLatin1String(NoLinkCode), noLinkText, element, values);
}

// A null what stands for an exception of unknown type. The time is stamped here because the throw
// skipped the stamp in runOnLink(); a failed command thus also delays the idle release.
QDomDocument KkmPluginDevice::exceptionAnswer(const QString &element, const QString &what)
{
    lastCommandTime = now();
    const QString text = what.isNull() ? QStringLiteral("Неизвестное исключение")
                                       : QStringLiteral("Необрабатываемое исключение (%1)").arg(what);
    qCritical().noquote() << text;
    return QControlProtocol::compileAnswerByRequest(QLatin1String(ExceptionCode), text, element);
}

QDomDocument KkmPluginDevice::runOperation(const QString &title, const QString &element, const DriverRun &run,
                                           const DriverRestore &restore)
{
    qCritical().noquote() << QStringLiteral("Команда <%1>").arg(title);
    return runOnPort(element, run, restore);
}

QDomDocument KkmPluginDevice::runOnPort(const QString &element, const DriverRun &run, const DriverRestore &restore)
{
    // When the port does not open, neither run nor restore is called.
    if (openPort() != 0)
        return noLink(element);
    return runOnLink(element, run, restore);
}

// Call with the port already open. run fills values with the attributes of the answer, and
// restore, which may be empty, puts driver settings back afterwards.
QDomDocument KkmPluginDevice::runOnLink(const QString &element, const DriverRun &run, const DriverRestore &restore)
{
    // Capturing by reference works because guarded() calls the body before it returns.
    return guarded(element, [&] {
        QMap<QString, QString> values;
        run(*driver, values);
        int code = 0;
        QString text;
        // The status is read before restore, whose own driver calls could replace the result of
        // the command.
        readStatus(*driver, code, text);
        if (restore)
            restore(*driver);
        lastCommandTime = now();
        // Values read after a failure would be another operation's.
        if (code != 0)
            values.clear();
        return QControlProtocol::compileAnswerByRequest(QString::number(code), text, element, values);
    });
}

// Turns whatever body throws into an answer with ExceptionCode, so a caller gets an envelope in
// either case.
QDomDocument KkmPluginDevice::guarded(const QString &element, const std::function<QDomDocument()> &body)
{
    try {
        return body();
    } catch (const std::exception &e) {
        return exceptionAnswer(element, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return exceptionAnswer(element, QString());
    }
}
