/*
 * Drives the driver bench's main window against two scripted fakes, and records what the window
 * did and showed. Each test gets freshly scripted fakes, no settings files left by earlier tests,
 * a new window and a log mark, in that order. Button clicks then reach the fake register, whose
 * call list is read back from the mark onwards. For commands held midway, a second thread waits
 * for the call to block and has the window's state read before releasing it.
 */
#include "windowtest.h"

#include "benchsettings.h"
#include "qt_squeezedlabel.h"
#include "qt_utils.h"
#include "regnbenchresources.h"
#include "regnvocabulary.h"
#include "waituntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <atomic>
#include <thread>

#include <sys/stat.h>

// Has to agree with giveDefaultSettings: the text mapped to model 1, then the address and port.
const QString RegnWindowTest::DefaultDeviceName = "Тестовая ККТ (127.0.0.1:5555)";

namespace {

// The settings behind DefaultDeviceName; the fake shares them between its objects.
void giveDefaultSettings(FakeRegnControl *fake)
{
    // A value selects its entry in the mapping: Model 1 gives "Тестовая ККТ", and Port 2 below
    // gives "TCP/IP".
    fake->setSingleSetting(L"Model", L"1");
    fake->setMapping(L"Model", L"1:Тестовая ККТ;");
    fake->setSingleSetting(L"Port", L"2");
    fake->setMapping(L"Port", L"1:Файл устройства;2:TCP/IP;");
    fake->setSingleSetting(L"IPAddress", L"127.0.0.1");
    fake->setSingleSetting(L"IPPort", L"5555");
}

}  // namespace

void RegnWindowTest::SetUp()
{
    regn = fakeControl("regn");
    quillet = fakeControl("quillet");
    ASSERT_NE(regn, nullptr);
    ASSERT_NE(quillet, nullptr);
    giveDefaultSettings(regn);
    giveDefaultSettings(quillet);
    // Every test starts from the files a fresh home has: no device file, and
    // the factory passwords (an earlier test may have written its own).
    QFile::remove(deviceFilePath());
    QFile::remove(benchSettingsPath());
    // Runs after the defaults are set and the files removed, so a fixture can override either
    // before the window exists.
    prepare();
    startWindow();
    // Comes last, so calls made while the window was being built stay out of log().
    markLog();
}

void RegnWindowTest::TearDown()
{
    closeWindow();
}

void RegnWindowTest::startWindow()
{
    initRegnBenchResources();
    window = std::make_unique<RegnMainWindow>();
}

void RegnWindowTest::closeWindow()
{
    // Does nothing when a test has already closed the window, so TearDown may follow closeWindow.
    window.reset();
}

QString RegnWindowTest::deviceFilePath()
{
    return configDir() + RegnConfigName;
}

void RegnWindowTest::writeDeviceFile(const QByteArray &content)
{
    QFile file(deviceFilePath());
    // A failure here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray RegnWindowTest::readDeviceFile()
{
    QFile file(deviceFilePath());
    // A missing file and an empty one both read as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RegnWindowTest::click(const char *button)
{
    if (auto *found = child<QAbstractButton>(button))
        found->click();
}

QString RegnWindowTest::currentDeviceName() const
{
    const auto *label = child<SqueezedLabel>("lbCurrentDeviceName");
    if (!label || label->text().isEmpty())
        return QString();
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
}

int RegnWindowTest::fileMode(const QString &path)
{
    struct stat status = {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Drops the file type bits: 0100600 becomes 0600. The -1 above can't be mistaken for a mode.
    return status.st_mode & 0777;
}

QString RegnWindowTest::errorText() const
{
    const auto *label = child<QLabel>("errorLabel");
    return label ? label->text() : QString();
}

void RegnWindowTest::markLog()
{
    mark_ = regn->calls().size();
}

QStringList RegnWindowTest::log(LogKind kind) const
{
    QStringList lines;
    const auto calls = regn->calls();
    for (size_t i = mark_; i < calls.size(); ++i) {
        const QString op = QString::fromStdString(calls[i].op);
        // Keeps "put_Summ", for example, and drops "get_ResultCode".
        if (kind == PutsAndCommands && (op.startsWith("get_") || op == "destroy"))
            continue;
        lines << QString("%1(%2)").arg(op, QString::fromStdWString(calls[i].args));
    }
    return lines;
}

QString RegnWindowTest::scriptFailure(const std::string &op, int code, const QString &description)
{
    regn->setResult(op, -1);
    regn->setNumbers("get_ResultCode", {static_cast<double>(code)});
    regn->setText("get_ResultDescription", description.toStdWString());
    // The description goes in last, so a "%1" inside it stays as text. Code 5 with "abc" gives
    // "[5] abc".
    return QString("[%1] %2").arg(code).arg(description);
}

RegnWindowTest::HeldCall RegnWindowTest::runHeld(const std::string &op, const std::function<void()> &action)
{
    HeldCall seen;
    const std::thread::id guiThread = std::this_thread::get_id();
    auto observe = [this, &seen] {
        seen.windowEnabled = window->isEnabled();
        const QStatusBar *bar = window->statusBar();
        // startWindow never shows the window, so visibility is asked relative to it, not to the
        // screen.
        for (const QProgressBar *progress : bar->findChildren<QProgressBar *>())
            seen.busyBar = seen.busyBar || progress->isVisibleTo(window.get());
        for (const QLabel *label : bar->findChildren<QLabel *>())
            if (label->objectName() != "errorLabel" && label->isVisibleTo(window.get()))
                seen.busyText = label->text();
    };

    regn->blockNext(op);
    std::atomic<bool> actionDone{false};
    std::thread watcher([&] {
        // Also ends when the action finishes without calling `op`; `reached` then stays false.
        waitUntil([&] { return actionDone || regn->blockedCalls() > 0; });
        if (regn->blockedCalls() == 0)
            return;
        const auto calls = regn->callsOf(op);
        seen.reached = true;
        seen.onWorkerThread = !calls.empty() && calls.back().thread != guiThread;
        if (seen.onWorkerThread) {
            // The GUI thread runs events while the worker is held: read the
            // window there, then let the command go on.
            QMetaObject::invokeMethod(
                qApp, [&] { observe(); regn->unblock(); }, Qt::QueuedConnection);
        } else {
            // The GUI thread itself is held inside the call and touches nothing.
            observe();
            regn->unblock();
        }
    });
    // When a worker is held, the action must keep processing events until the call is over,
    // because the queued read uses this function's locals by reference.
    action();
    actionDone = true;
    // Joined before `seen` is returned, since the watcher writes to it.
    watcher.join();
    // Covers the path where the watcher returned without releasing anything.
    regn->unblock();
    return seen;
}
