#pragma once

// For the page tests on the real driver: a long command pressed with the
// emulated register's answer held until the window has been looked at, and
// the setters a button called, from the driver's log.
#include "driverlog.h"
#include "registermodel.h"
#include "regnmainwindow.h"
#include "windowslots.h"

#include <QLabel>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <future>
#include <memory>
#include <string>

// What the window showed while the register held its answer.
struct HeldAnswer
{
    bool reached = false;
    bool windowEnabled = true;
    QString notice;  // the status bar's label besides the error label
};

// Presses `button`; the register's next command `code` waits until the GUI
// thread has seen the window, then `answer` gives the register's answer and
// stays its answer to that command.
inline HeldAnswer pressWithAnswerHeld(RegnMainWindow *window, regnemu::RegisterModel &model, uint8_t code,
                                      const regnemu::RegisterModel::Handler &answer, const char *button)
{
    auto reached = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    model.on(code, [reached, released, answer](regnemu::RegisterModel &m, const regnemu::Bytes &command) {
        if (!*reached) {
            *reached = true;
            released.wait();
        }
        return answer(m, command);
    });
    HeldAnswer seen;
    bool freed = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!*reached)
            return;
        probe.stop();
        seen.windowEnabled = window->isEnabled();
        for (const QLabel *label : window->statusBar()->findChildren<QLabel *>())
            if (label->objectName() != "errorLabel" && label->isVisibleTo(window))
                seen.notice = label->text();
        freed = true;
        release->set_value();
    });
    probe.start(5);
    pressButton(window, button);
    if (!freed)
        release->set_value();
    seen.reached = *reached;
    return seen;
}

// The names of the driver's setters in the log, in order, those from a prefix on.
inline QStringList settersIn(const DriverLog &log, const std::string &prefix)
{
    QStringList names;
    for (const std::string &line : log.starting(">> " + prefix))
        names << QString::fromStdString(line.substr(3, line.find('(') - 3));
    return names;
}
