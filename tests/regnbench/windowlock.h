#pragma once

// What the driver bench window showed while a slot locked it: the window
// disabled, and the busy bar and notice put into the status bar. Seen as the
// lock puts them up, so a command that never reaches the register (a record
// of a report already read) is watched as well as one the register holds.
#include "windowslots.h"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

class WindowLockWatch : public QObject
{
public:
    explicit WindowLockWatch(QMainWindow *window) : window_(window), statusBar_(window->statusBar())
    {
        window_->installEventFilter(this);
        statusBar_->installEventFilter(this);
    }
    ~WindowLockWatch() override
    {
        if (window_)
            window_->removeEventFilter(this);
        if (statusBar_)
            statusBar_->removeEventFilter(this);
    }

    bool disabled = false;  // the window was disabled at some point
    bool busyBar = false;
    QString notice;         // the text put beside the busy bar

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::EnabledChange && !window_->isEnabled())
            disabled = true;
        if (watched == statusBar_ && event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (qobject_cast<QProgressBar *>(child))
                busyBar = true;
            if (auto *label = qobject_cast<QLabel *>(child))
                notice = label->text();
        }
        return false;
    }

private:
    QPointer<QMainWindow> window_;
    QPointer<QStatusBar> statusBar_;
};

// Presses the button, expecting the window locked meanwhile and free again
// after; returns the notice the lock showed.
inline QString pressLocked(RegnMainWindow *window, const char *button)
{
    const WindowLockWatch watch(window);
    pressButton(window, button);
    EXPECT_TRUE(watch.disabled) << button;
    EXPECT_TRUE(watch.busyBar) << button;
    EXPECT_TRUE(window->isEnabled()) << button;
    return watch.notice;
}
