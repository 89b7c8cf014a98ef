#pragma once

// The driver bench window on the real libregn.so beside the test program,
// its default device pointed at the emulated register on loopback TCP as
// the settings dialog would, and enabled. The register speaks link protocol
// version 2 unless a fixture asks for version 3.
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

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class RealDriverWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(benchLibraryPath("regn")));
        if (linkVersion() == 3)
            emulatorV3 = std::make_unique<regnemu::V3Emulator>(link, model.responder());
        else
            emulator = std::make_unique<regnemu::V2Emulator>(link, model.responder());
        // The register's identification: version 3.1 build 346, model 57.
        model.setStream(regnemu::Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        QFile::remove(configDir() + RegnConfigName);
        initRegnBenchResources();
        window = std::make_unique<RegnMainWindow>();
        const std::vector<std::pair<QString, QString>> settings = {
            {"Model", "27"}, {"Protocol", linkVersion() == 3 ? "2" : "1"}, {"AccessPassword", "0"},
            {"Port", "TCPIP"}, {"IPAddress", "127.0.0.1"}, {"IPPort", QString::number(link.port())}};
        for (const auto &setting : settings)
            ASSERT_EQ(window->setSetting(setting.first, setting.second), 0) << setting.first.toStdString();
        ASSERT_EQ(window->device()->nox()->ApplySingleSettings(), 0);
        child<QCheckBox>("cbEnable")->click();
        ASSERT_EQ(errorText(), "");
    }
    // The driver goes before the register it talks to.
    void TearDown() override { window.reset(); }
    // 2, or 3 in a fixture that overrides it.
    virtual int linkVersion() const { return 2; }
    // The emulator of the version in use.
    regnemu::Emulator &server() const
    {
        if (emulatorV3)
            return *emulatorV3;
        return *emulator;
    }

    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(name);
    }
    QString errorText() const { return child<QLabel>("errorLabel")->text(); }
    // The register's commands with this code, as received.
    std::vector<regnemu::Bytes> commandsOf(uint8_t code) const
    {
        std::vector<regnemu::Bytes> found;
        for (const regnemu::Bytes &command : server().commands())
            if (!command.empty() && command[0] == code)
                found.push_back(command);
        return found;
    }

    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::V2Emulator> emulator;
    std::unique_ptr<regnemu::V3Emulator> emulatorV3;
    std::unique_ptr<RegnMainWindow> window;
};
