#pragma once
// The main window under a relocated root: its settings file written by the
// test, the engine's pauses shortened, waits that keep the GUI thread's
// events (the engine's queued signals) flowing.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QThread>

#include <memory>

#include "accesspassword.h"
#include "mainconsole.h"
#include "osettings.h"
#include "temproot.h"
#include "waituntil.h"
#include "xmonitoringthread.h"

// Bound of the waits for the engine and the device server threads; it only
// ends a failing test.
const int windowWaitMs = 60000;

inline bool waitWithEvents(const std::function<bool()> &done, int timeoutMs = windowWaitMs)
{
    return waitUntil([&] {
        QCoreApplication::processEvents();
        return done();
    }, timeoutMs);
}

struct WindowSettings {
    QString host = QStringLiteral("127.0.0.1");
    quint32 port = 1; // nothing listens: tests that talk to a server set their own
    bool useKkm = true;
    QString password;  // empty: no access password
    bool noTrayIcon = false;
};

class MainWindowTest : public ::testing::Test
{
protected:
    void writeSettings(const WindowSettings &s)
    {
        OSettings settings;
        settings.host = s.host;
        settings.port = s.port;
        settings.isUseKkm = s.useKkm;
        settings.path = workFolder();
        settings.pswd = s.password.isEmpty() ? QString() : QPasswordDigestor::protect(s.password);
        settings.isNoTrayIcon = s.noTrayIcon;
        settings.isDebugOn = false;
        settings.timeOutScan = 0;
        settings.writeSettings();
    }

    QString workFolder() const { return root.path() + "/work"; }

    // The window, its engine's sleeps cut to 20 ms; `sleeps` sees each one,
    // `prepare` may set more of the engine before it starts.
    std::unique_ptr<MainConsole> openWindow(std::function<void(int)> sleeps = {},
                                            std::function<void(XMonitoringThread &)> prepare = {})
    {
        auto window = std::make_unique<MainConsole>(nullptr, [sleeps, prepare](XMonitoringThread &engine) {
            engine.setSleeper([sleeps](int ms) {
                if (sleeps)
                    sleeps(ms);
                QThread::msleep(ulong(qMin(ms, 20)));
            });
            if (prepare)
                prepare(engine);
        });
        window->setTransportErrorBoxShown(true);
        return window;
    }

    static void trigger(MainConsole &window, const char *action)
    {
        auto *found = window.findChild<QAction *>(QLatin1String(action));
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }

    TempRoot root;
};
