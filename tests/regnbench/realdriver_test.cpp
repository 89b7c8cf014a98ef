// The driver bench window on the real libregn.so beside the test program,
// talking to the emulated register over loopback TCP.
#include "benchtest.h"
#include "emulink.h"
#include "modalanswer.h"
#include "qstringprint.h"
#include "qt_utils.h"
#include "registermodel.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "regnvocabulary.h"
#include "settings.h"
#include "v2emulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Drives the bench window against the actual driver library, which talks over loopback TCP to an
// emulated register. The fixture builds the emulator first, writes a device file holding the
// link's port, and then creates the window, so the window finds a ready device at startup. Tests
// prepare the model, click widgets, and compare the labels and the commands the emulator recorded.
// The last test works without the fixture and starts from a missing device file.
class RealDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(benchLibraryPath("regn")));
        emulator = std::make_unique<regnemu::V2Emulator>(link, model.responder());
        // The register's identification: version 3.1 build 346, model 57.
        model.setStream(regnemu::Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        Settings settings;
        // Model 27 and protocol 1 belong with the version 2 emulator above; another emulator needs
        // another pair.
        settings.set(L"Model", 27).set(L"Protocol", 1).set(L"AccessPassword", 0);
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", link.port());
        std::wstring text;
        ASSERT_TRUE(settings.saveTo(text, 5));
        QFile file(configDir() + RegnConfigName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The settings text is escaped because it is stored as character data inside the object
        // element; its own markup would otherwise become child elements.
        file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nox_settings_array version=\"1.0\">")
                   + "<object name=\"Эмулятор\" type=\"0\">"
                   + QString::fromStdWString(text).toHtmlEscaped().toUtf8() + "</object></nox_settings_array>");
        // Closing flushes the text to disk before the window below reads it.
        file.close();
        initRegnBenchResources();
        window = std::make_unique<RegnMainWindow>();
    }
    // The driver goes before the register it talks to.
    void TearDown() override { window.reset(); }

    template <class T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(name);
    }
    QString errorText() const { return child<QLabel>("errorLabel")->text(); }

    // The emulator is built on the link and the model's responder, so it is declared after them
    // and destroyed before them.
    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::V2Emulator> emulator;
    std::unique_ptr<RegnMainWindow> window;
};

TEST_F(RealDriverTest, EnablingReadsTheRegistersStateIntoTheDevicePanel)
{
    ASSERT_EQ(child<QComboBox>("cmbDeviceList")->count(), 1);
    EXPECT_EQ(child<QComboBox>("cmbDeviceList")->currentText(), "Эмулятор");
    // The state is set before the enabling click, since that click is what reads it into the
    // panel.
    model.setMode(2);
    model.setLineWidths(48, 40, 0);
    model.setChequeState(1);
    model.edit([](regnemu::RegisterModel::State &s) { s.statusFlags = 0x02; });  // session open

    // Counted here so that commands sent while the window was being built do not satisfy the
    // checks below.
    const size_t before = emulator->commands().size();
    child<QCheckBox>("cbEnable")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(child<QCheckBox>("cbEnable")->isChecked());
    EXPECT_GT(emulator->commands().size(), before) << "the register was asked";
    // One local copy supplies both iterators, and `before` is an offset into it.
    const auto commands = emulator->commands();
    EXPECT_TRUE(std::any_of(commands.begin() + before, commands.end(),
                            [](const regnemu::Bytes &c) { return !c.empty() && c[0] == regnemu::Cmd::Status; }))
        << "GetStatus read the register's status";
    EXPECT_EQ(child<QComboBox>("cmbMode")->currentText(), "2 - Отчетов без гашения");
    EXPECT_EQ(child<QLabel>("lbChequeState")->text(), "Чек продажи / прихода");
    EXPECT_EQ(child<QLabel>("lbCharLineLength")->text(), "Чековая лента: 48");
    EXPECT_EQ(child<QLabel>("lbSessionState")->text(), "Смена открыта");

    child<QCheckBox>("cbEnable")->click();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(child<QCheckBox>("cbEnable")->isChecked());
}

// Without a device file the real driver gives the default device its name
// from its model and port settings.
TEST(RealDriverStart, WithoutADeviceFileMakesTheDefaultDevice)
{
    ASSERT_TRUE(QFile::exists(benchLibraryPath("regn")));
    // A device file left by an earlier test would supply its own device name.
    QFile::remove(configDir() + RegnConfigName);
    initRegnBenchResources();
    // Set up ahead of the window because a failure message could appear during its construction;
    // none is expected.
    ModalAnswer failure("OK");
    RegnMainWindow window;
    auto *devices = window.findChild<QComboBox *>("cmbDeviceList");
    ASSERT_EQ(devices->count(), 1);
    EXPECT_FALSE(failure.answered()) << failure.text().toStdString();
    const QString name = devices->currentText();
    EXPECT_TRUE(name.contains(" (")) << name.toStdString();
    EXPECT_EQ(name, defaultDeviceName(window.device()->nox()));
}

}  // namespace
