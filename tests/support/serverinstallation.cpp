/*
 * Sets up a temporary installation of the server program, runs it, and reads back what it printed
 * and which plug-in calls were logged. The constructor prepares the program folder and the
 * environment; setEnv() and discardOutput() take effect only through a later start(). Printed text
 * gathers in `stdout_`, which waitForOutput() searches, while the call functions read calls.log
 * afresh each time. exchange() needs no installation: it carries one request over one TCP
 * connection.
 */
#include "serverinstallation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "qfixedpaths.h"
#include "waituntil.h"

// `programDir_` is built from `root_`, so `root_` must stay declared before it in the class.
ServerInstallation::ServerInstallation(const QString &parentFolder)
    : programDir_(root_.path() + QStringLiteral("/opt/") + parentFolder + QStringLiteral("/QPellora"))
    , env_(QProcessEnvironment::systemEnvironment())
{
    QDir().mkpath(programDir_);
    QFile::copy(QStringLiteral(QPELLORA_PROGRAM), programDir_ + QStringLiteral("/QPellora"));
    env_.insert(QFixedPaths::rootVariable, root_.path());
    env_.insert(QStringLiteral("FAKE_KKMPLUGIN_LOG"), root_.path() + QStringLiteral("/calls.log"));
    // A value inherited from the caller's environment must not reach the program; a test that
    // wants one adds it with setEnv().
    env_.remove(QStringLiteral("FAKE_KKMPLUGIN_INIT"));
}

ServerInstallation::~ServerInstallation()
{
    // The process has to end here, because `root_` is destroyed after this body and deletes the
    // folder the program runs in.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

namespace {

// The fixed paths as the program sees them under its relocated root.
template <typename Path>
QString underRoot(const QString &root, Path path)
{
    // The variable is changed in the test process itself and only while `path` runs, so `path`
    // must work out the complete result, not defer any of it.
    qputenv(QFixedPaths::rootVariable, root.toUtf8());
    const QString result = path();
    qunsetenv(QFixedPaths::rootVariable);
    return result;
}

} // namespace

QString ServerInstallation::configPath(const QString &suffix) const
{
    return underRoot(root(), [&] { return QFixedPaths::serverConfigPath(programDir_, suffix); });
}

QString ServerInstallation::logFolder() const
{
    return underRoot(root(), [&] {
        return QFixedPaths::defaultLogFolder(programDir_, QStringLiteral("QPellora"));
    });
}

void ServerInstallation::addPlugin(const QString &fileName, const QString &fake)
{
    // The folder and the pattern are joined at compile time; "fake_kkmplugin" becomes
    // libfake_kkmplugin.so in the fakes folder.
    copyPlugin(QStringLiteral(FAKES_DIR "/lib%1.so").arg(fake), fileName);
}

void ServerInstallation::copyPlugin(const QString &sourcePath, const QString &fileName)
{
    const QString target = programDir_ + '/' + fileName;
    // `fileName` may contain subfolders, so the parent of the final target is created, not just
    // the program folder.
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(sourcePath, target);
}

void ServerInstallation::writeConfig(const QString &text, const QString &suffix)
{
    const QString path = configPath(suffix);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

QSslCertificate ServerInstallation::makeCertificate()
{
    const QString ssl = programDir_ + QStringLiteral("/ssl");
    QDir().mkpath(ssl);
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                   "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1",
                   "-keyout", ssl + "/server.key", "-out", ssl + "/server.crt"});
    openssl.waitForFinished(60000);
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(ssl + "/server.crt");
    // Gives a null certificate when openssl failed and nothing could be read.
    return certificates.value(0);
}

void ServerInstallation::start(const QStringList &arguments)
{
    process_.setProcessEnvironment(env_);
    process_.setWorkingDirectory(programDir_);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // With the null device in place output() stays empty, so waitForOutput() cannot find any text.
    if (discardOutput_) {
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
    }
    process_.start(programDir_ + QStringLiteral("/QPellora"), arguments);
    process_.waitForStarted(10000);
}

QString ServerInstallation::output()
{
    // Reading empties the process's buffer, so the bytes are kept here. Decoding the whole buffer
    // each time keeps a UTF-8 character that arrived in two reads intact.
    stdout_ += process_.readAllStandardOutput();
    return QString::fromUtf8(stdout_);
}

bool ServerInstallation::waitForOutput(const QString &text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!output().contains(text)) {
        // The text is looked for once more on giving up, since the last output may have arrived
        // just before the process ended.
        if (clock.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning)
            return output().contains(text);
        // Besides waiting, this lets QProcess take in data and notice the exit without a running
        // event loop.
        process_.waitForReadyRead(100);
    }
    return true;
}

QStringList ServerInstallation::pluginCalls() const
{
    QFile file(root_.path() + QStringLiteral("/calls.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Splitting leaves an empty string after the final line break, which would otherwise count as
    // a call.
    lines.removeAll(QString());
    return lines;
}

int ServerInstallation::countCalls(const QString &operation) const
{
    int count = 0;
    // The first word must match in full: for "open", the line "open 1" counts and "reopen 1" does
    // not.
    for (const QString &call : pluginCalls())
        count += call.section(' ', 0, 0) == operation;
    return count;
}

bool ServerInstallation::waitForCalls(const QString &operation, int count, int timeoutMs)
{
    // Counts from the start of the log, so calls made before this wait are included and more than
    // `count` also satisfies it.
    return waitUntil([&] { return countCalls(operation) >= count; }, timeoutMs);
}

QByteArray exchange(quint16 port, const QByteArray &request, const QString &host)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // The server's closing of the connection marks the end of the answer. If it stays open, the
    // loop ends after about 30 s with what has come so far.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 30000) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    // Takes bytes still buffered when the connection closed.
    return answer + socket.readAll();
}
