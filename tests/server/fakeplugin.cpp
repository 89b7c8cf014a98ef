/*
 * Gives each test its own call log for the fake plug-in, passed through an environment variable,
 * and collects Qt log messages in one list that every MessageCapture shares. That list and the
 * saved handler are global, so one capture must end before the next begins.
 */
#include "fakeplugin.h"

#include <QFile>
#include <QPluginLoader>

FakePlugin::FakePlugin()
    : log_(dir_.filePath(QStringLiteral("calls.log")))
{
    qputenv("FAKE_KKMPLUGIN_LOG", log_.toUtf8());
}

FakePlugin::~FakePlugin()
{
    qunsetenv("FAKE_KKMPLUGIN_LOG");
}

KkmPlugin *FakePlugin::plugin() const
{
    // Static, so one loader serves every FakePlugin object in the process.
    static QPluginLoader loader(QStringLiteral(FAKES_DIR "/libfake_kkmplugin.so"));
    return qobject_cast<KkmPlugin *>(loader.instance());
}

QStringList FakePlugin::calls() const
{
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Drops empty pieces, such as the one after a final newline.
    lines.removeAll(QString());
    return lines;
}

namespace {

QStringList captured;
QtMessageHandler previous = nullptr;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

} // namespace

MessageCapture::MessageCapture()
{
    captured.clear();
    previous = qInstallMessageHandler(capture);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previous);
}

QStringList MessageCapture::messages() const
{
    return captured;
}

bool MessageCapture::contains(const QString &text) const
{
    for (const QString &message : captured) {
        if (message.contains(text))
            return true;
    }
    return false;
}
