/*
 * Lays out the operator program below a relocated root, runs it there and ends it together with
 * its direct children. The constructor makes the work folder and copies the program; the install
 * calls and configure() add files below the same root, which start() hands over in PELLORA_ROOT.
 * configure() has to come before waitForHttp() and post(), because both use the port it remembers.
 * children() and stop() find the started processes through /proc, so they depend on Linux.
 */
#include "operatorinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUuid>

#include <csignal>
#include <sys/types.h>

#include "temproot.h"
#include "waituntil.h"

namespace {

const char *const OperatorFolder = "/usr/lib/ZelmarSoft/DozerIduzu";
const char *const ServerFolder = "/usr/lib/ZelmarSoft/QPellora";
const char *const SettingsFolder = "/etc/ZelmarSoft";

// QFile::copy() does not overwrite, so a target that already exists gives false. The permissions
// are set only after a successful copy.
bool copyExecutable(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to)
        && QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Opening with WriteOnly truncates, so a second call for the same path replaces the first text.
// The length is compared in UTF-8 bytes, which is what write() counts, not in characters.
bool writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

// Looks at direct children only, not at their own children. The result is a snapshot: a process
// that ends between the listing and the opening of its stat file is skipped.
QList<qint64> childProcesses(qint64 pid)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        // Two characters after the last ')' the state begins, so "42 (a b) S 7 1" leaves "S", "7",
        // "1" and the parent's id is at index 1. An empty read splits into one piece, which the
        // size check turns away.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toLongLong() == pid)
            children << candidate;
    }
    return children;
}

OperatorInstallation::OperatorInstallation(const QString &root)
    : root_(root)
{
    QDir().mkpath(workDir());
    copyExecutable(builtBinaryDir() + QStringLiteral("/QPellora.Dozeriduzu"), programPath());
}

OperatorInstallation::~OperatorInstallation()
{
    stop();
}

QString OperatorInstallation::programPath() const
{
    return root_ + OperatorFolder + QStringLiteral("/QPellora.Dozeriduzu");
}

bool OperatorInstallation::installDeviceServer(quint16 serverPort, const QString &registerAddress)
{
    const QString folder = root_ + ServerFolder;
    // The chain stops at the first failure, so the settings are written only once both copies have
    // succeeded.
    return copyExecutable(builtBinaryDir() + QStringLiteral("/QPellora"), folder + QStringLiteral("/QPellora"))
        && copyExecutable(builtBinaryDir() + QStringLiteral("/libplugin_vaviza_qpellora.so"),
                          folder + QStringLiteral("/libplugin_vaviza_qpellora.so"))
        && writeText(root_ + SettingsFolder + QStringLiteral("/qpellora.cfg.xml"),
                     QStringLiteral("<Pellora tcpPort=\"%1\"><connection pluginLibrary=\"libplugin_vaviza_qpellora.so\" "
                                    "IPAddress=\"%2\"/></Pellora>")
                         .arg(serverPort)
                         .arg(registerAddress));
}

bool OperatorInstallation::installDeviceServerWithDriverLib(quint16 serverPort, const QString &pluginFile,
                                                            const QString &pluginName, const QString &regnFile,
                                                            const QString &connectionAttributes)
{
    const QString folder = root_ + ServerFolder;
    // installDeviceServer() goes first because it writes settings to the same file; the text
    // written last replaces them and names `pluginName` as the plug-in. The attributes go into the
    // element as they are, so they must already be well-formed XML. Passing both strings to one
    // arg() call keeps a "%1" inside the first from being taken as a place for the second.
    return installDeviceServer(serverPort, QStringLiteral("127.0.0.1"))
        && copyExecutable(pluginFile, folder + QLatin1Char('/') + pluginName)
        && copyExecutable(regnFile, folder + QStringLiteral("/bins/linux-x64/libregn.so"))
        && writeText(root_ + SettingsFolder + QStringLiteral("/qpellora.cfg.xml"),
                     QStringLiteral("<Pellora tcpPort=\"%1\"><connection pluginLibrary=\"%2\" %3/></Pellora>")
                         .arg(serverPort)
                         .arg(pluginName, connectionAttributes));
}

void OperatorInstallation::configure(quint16 serverPort, quint16 httpPort)
{
    httpPort_ = httpPort;
    QString ini = QStringLiteral("[Connect]\nhost=127.0.0.1\nport=%1\npath=%2\nisUseKkm=true\n")
                      .arg(serverPort)
                      .arg(workDir());
    // Port 0 leaves the whole section out.
    if (httpPort != 0)
        ini += QStringLiteral("[AJAX]\nisAjaxApiEnabled=true\nvAjaxPort=%1\n").arg(httpPort);
    ini += QStringLiteral("[Other]\nisDebugOn=true\ntimeOutScan=1\nisUsePrinter=false\n");
    writeText(root_ + SettingsFolder + QStringLiteral("/supervisor.ini"), ini);
}

void OperatorInstallation::start(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELLORA_ROOT"), root_);
    // A new UUID at each start gives no two runs the same key, so operators started by different
    // tests do not share one.
    env.insert(QStringLiteral("PELLORA_SINGLEAPP_KEY"), QStringLiteral("pellora-test-") + QUuid::createUuid().toString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // With merged channels both output streams land in this file. No pipe has to be emptied, and
    // output() can read it during the run as well as afterwards.
    process_.setStandardOutputFile(root_ + QStringLiteral("/operator.out"));
    process_.start(programPath(), arguments);
    process_.waitForStarted();
}

bool OperatorInstallation::waitForHttp(int timeoutMs)
{
    // Each try uses a new socket and may itself take 200 ms, so the whole wait can run slightly
    // past `timeoutMs`.
    return waitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), httpPort_);
        return probe.waitForConnected(200);
    }, timeoutMs);
}

QString OperatorInstallation::post(const QString &lines, int timeoutSeconds)
{
    QProcess curl;
    // curl encodes only what follows the first "=", so line breaks, "&" and "=" within `lines`
    // reach the server as part of the one field "data".
    curl.start(QStringLiteral("curl"),
               QStringList{"-s", "--max-time", QString::number(timeoutSeconds), "--data-urlencode",
                           "data=" + lines, QStringLiteral("http://127.0.0.1:%1/").arg(httpPort_)});
    // Ten seconds more than curl's own limit, 130 s for the default 120, so that curl normally
    // gives up first and ends by itself.
    curl.waitForFinished((timeoutSeconds + 10) * 1000);
    return QString::fromUtf8(curl.readAllStandardOutput());
}

QList<qint64> OperatorInstallation::children() const
{
    // Without a running process the id is 0, and childProcesses(0) would list the processes the
    // kernel reports with parent 0.
    return process_.state() == QProcess::NotRunning ? QList<qint64>() : childProcesses(process_.processId());
}

void OperatorInstallation::stop()
{
    // Also keeps the id from being 0 below: kill(0, SIGSTOP) would stop the caller's own process
    // group.
    if (process_.state() == QProcess::NotRunning)
        return;
    // Held still, the operator can neither start a new device server nor
    // reap the old one, so the ids found stay the processes they name.
    const pid_t parent = pid_t(process_.processId());
    ::kill(parent, SIGSTOP);
    // The children go before the parent, since once it is dead they get another parent and can no
    // longer be found by its id.
    for (qint64 pid : childProcesses(parent))
        ::kill(pid_t(pid), SIGKILL);
    // SIGKILL also ends a stopped process, so no SIGCONT is needed. Waiting brings the state to
    // NotRunning, which makes a later stop(), such as the destructor's, return at once.
    process_.kill();
    process_.waitForFinished();
}

QString OperatorInstallation::output() const
{
    QFile file(root_ + QStringLiteral("/operator.out"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
