#pragma once

// The driver bench window on the real libregn.so beside the test program,
// its default device pointed at the emulated register on loopback TCP as
// the settings dialog would, and enabled.
#include "benchtest.h"
#include "emulink.h"
#include "qt_utils.h"
#include "registermodel.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "regnvocabulary.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// "[code] description", as the window shows a driver failure.
inline bool looksLikeDriverError(const QString &text)
{
    return QRegularExpression("^\\[-?\\d+\\] \\S").match(text).hasMatch();
}

// A register model behind its emulator on loopback TCP: the classic model
// over protocol version 2, or a fiscal-storage model over version 3.
class EmulatedRegister
{
public:
    enum Kind { Classic, Storage };

    explicit EmulatedRegister(Kind kind = Classic) : kind_(kind)
    {
        if (kind == Classic)
            emulator = std::make_unique<regnemu::V2Emulator>(link, model.responder());
        else
            emulator = std::make_unique<regnemu::V3Emulator>(link, model.responder());
        // The register's identification: version 3.1 build 346 of its model.
        const uint8_t identity = kind == Classic ? 57 : 61;
        model.setStream(regnemu::Cmd::DeviceMetrics,
                        {{0x01, 0x00, identity, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
    }

    // The single settings that point a driver object at this register.
    std::vector<std::pair<QString, QString>> settings() const
    {
        return {{"Model", kind_ == Classic ? "27" : "61"},
                {"Protocol", kind_ == Classic ? "1" : "2"},
                {"AccessPassword", "0"},
                {"Port", "TCPIP"},
                {"IPAddress", "127.0.0.1"},
                {"IPPort", QString::number(link.port())}};
    }
    // The register's commands with this code, as received.
    std::vector<regnemu::Bytes> commandsOf(uint8_t code) const
    {
        std::vector<regnemu::Bytes> found;
        for (const regnemu::Bytes &command : emulator->commands())
            if (!command.empty() && command[0] == code)
                found.push_back(command);
        return found;
    }

    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::Emulator> emulator;

private:
    Kind kind_;
};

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
