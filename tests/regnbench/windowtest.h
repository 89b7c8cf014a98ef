#pragma once

// The driver bench's window on the fake libregn.so and libquillet.so beside
// the test program, for the tests of its handlers:
//
//   TEST_F(RegnWindowTest, CashIncome)
//   {
//       child<QDoubleSpinBox>("spinCashSumm")->setValue(12.5);
//       markLog();
//       click("pbtnCashIncome");
//       EXPECT_EQ(log(), (QStringList{"put_Summ(12.5)", "CashIncome()"}));
//       EXPECT_EQ(errorText(), "");
//   }

#include "benchtest.h"
#include "qstringprint.h"
#include "regnmainwindow.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class RegnWindowTest : public ::testing::Test
{
protected:
    // The default device's name, from the settings the fake is given.
    static const QString DefaultDeviceName;

    // Resets both fakes, removes regn.cfg, runs prepare() and starts the
    // window: with no device file it holds one default device of the fake
    // libregn, current and selected.
    void SetUp() override;
    void TearDown() override;
    // What a fixture scripts before the window starts.
    virtual void prepare() {}

    void startWindow();
    // Destroys the window, which writes regn.cfg.
    void closeWindow();
    static QString deviceFilePath();
    static void writeDeviceFile(const QByteArray &content);
    static QByteArray readDeviceFile();

    // A widget of the window by object name (a test failure when missing).
    template <class T>
    T *child(const char *name) const
    {
        T *found = window ? window->findChild<T *>(name) : nullptr;
        if (!found)
            ADD_FAILURE() << "no widget " << name;
        return found;
    }
    // The whole name of the current device (the label shows it elided).
    QString currentDeviceName() const;
    // The permission bits of a file, as chmod writes them.
    static int fileMode(const QString &path);
    // Clicks a button as the user does (nothing when it is disabled).
    void click(const char *button);
    QString errorText() const;

    // The driver calls since the last mark, each as "op(args)" with the
    // fake's argument texts (texts quoted); by default without the getters.
    enum LogKind { PutsAndCommands, AllCalls };
    void markLog();
    QStringList log(LogKind kind = PutsAndCommands) const;

    // Makes `op` of the fake libregn fail with a driver result code and its
    // description; returns the text the window shows for it.
    QString scriptFailure(const std::string &op, int code, const QString &description);

    // What the window showed while the next call of `op` was held.
    struct HeldCall
    {
        bool reached = false;        // `op` was called at all
        bool onWorkerThread = false; // not on the GUI thread
        bool windowEnabled = true;
        bool busyBar = false;        // the status bar's busy bar was shown
        QString busyText;            // the status bar's busy label
    };
    // Runs `action` (a click, usually) with the next call of `op` held until
    // the window's state has been read.
    HeldCall runHeld(const std::string &op, const std::function<void()> &action);

    FakeRegnControl *regn = nullptr;
    FakeRegnControl *quillet = nullptr;
    std::unique_ptr<RegnMainWindow> window;

private:
    size_t mark_ = 0;
};
