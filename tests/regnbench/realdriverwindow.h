#pragma once

// The driver bench window on the real libregn.so beside the test program,
// its default device pointed at the emulated register on loopback TCP as
// the settings dialog would, and enabled.
#include "benchtest.h"
#include "qt_utils.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "regnvocabulary.h"
#include "tcpregister.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

// "[code] description", as the window shows a driver failure.
inline bool looksLikeDriverError(const QString &text)
{
    return QRegularExpression("^\\[-?\\d+\\] \\S").match(text).hasMatch();
}

class RealDriverWindow : public ::testing::Test, protected EmulatedRegister
{
protected:
    explicit RealDriverWindow(Kind kind = Classic) : EmulatedRegister(kind) {}

    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(benchLibraryPath("regn")));
        QFile::remove(configDir() + RegnConfigName);
        initRegnBenchResources();
        window = std::make_unique<RegnMainWindow>();
        pointCurrentDeviceAt(*this);
        child<QCheckBox>("cbEnable")->click();
        ASSERT_EQ(errorText(), "");
    }
    // The driver goes before the register it talks to.
    void TearDown() override { window.reset(); }

    // What the settings dialog would do for the current device.
    void pointCurrentDeviceAt(const EmulatedRegister &target)
    {
        for (const auto &setting : target.settings())
            ASSERT_EQ(window->setSetting(setting.first, setting.second), 0) << setting.first.toStdString();
        ASSERT_EQ(window->device()->nox()->ApplySingleSettings(), 0);
    }

    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(name);
    }
    QString errorText() const { return child<QLabel>("errorLabel")->text(); }

    std::unique_ptr<RegnMainWindow> window;
};
