// A report and a caption from the driver bench's buttons, through the real
// libregn.so beside the test program, to the emulated register on loopback TCP.
#include "benchtest.h"
#include "emulink.h"
#include "qt_utils.h"
#include "registermodel.h"
#include "regnbenchresources.h"
#include "regnmainwindow.h"
#include "regnvocabulary.h"
#include "v2emulator.h"
#include "windowslots.h"

#include "extendedlineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

namespace Cmd = regnemu::Cmd;

// The register's command that prints the report without clearing.
const uint8_t StateReport = 0x67;
const int ReportWithoutClearing = 2;
// Where model 27 keeps caption 0, and its width.
const int CaptionTable = 6;
const size_t CaptionWidth = 38;

// Starts each test with the device already switched on: SetUp connects the window to a fresh
// emulator, applies the settings and clicks the enable box, so both tests begin with commands
// already exchanged or at least a working link. A test therefore notes how many commands the
// register has, presses a button and examines what commandsSince() returns from that point.
class RealDriverReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(benchLibraryPath("regn")));
        emulator = std::make_unique<regnemu::V2Emulator>(link, model.responder());
        // The register's identification: version 3.1 build 346, model 57.
        model.setStream(Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        QFile::remove(configDir() + RegnConfigName);
        initRegnBenchResources();
        window = std::make_unique<RegnMainWindow>();
        const std::vector<std::pair<QString, QString>> settings = {
            {"Model", "27"}, {"Protocol", "1"}, {"AccessPassword", "0"},
            {"Port", "TCPIP"}, {"IPAddress", "127.0.0.1"}, {"IPPort", QString::number(link.port())}};
        for (const auto &setting : settings)
            ASSERT_EQ(window->setSetting(setting.first, setting.second), 0) << setting.first.toStdString();
        // Applied after the loop, so that the address and port are all in place, and before the
        // enable click, which needs them to reach the emulator.
        ASSERT_EQ(window->device()->nox()->ApplySingleSettings(), 0);
        child<QCheckBox>("cbEnable")->click();
        ASSERT_EQ(errorText(), "");
    }
    // The driver goes before the register it talks to.
    void TearDown() override { window.reset(); }

    template <class T>
    T *child(const char *name) const
    {
        // findChild() gives null unless a child has both this object name and type T, and callers
        // use the result at once, so both must match the window.
        return window->findChild<T *>(name);
    }
    QString errorText() const { return child<QLabel>("errorLabel")->text(); }

    // The commands the register received since `from`.
    std::vector<regnemu::Bytes> commandsSince(size_t from) const
    {
        // Both iterators below must belong to one container, hence the named copy.
        const std::vector<regnemu::Bytes> all = emulator->commands();
        // The start is held to the size: with 5 commands and a start of 7 the result is empty, not
        // a range past the end.
        return std::vector<regnemu::Bytes>(all.begin() + std::min(from, all.size()), all.end());
    }
    static bool has(const std::vector<regnemu::Bytes> &commands, uint8_t code)
    {
        // An empty command is passed over before its first byte is read.
        return std::any_of(commands.begin(), commands.end(),
                           [code](const regnemu::Bytes &c) { return !c.empty() && c[0] == code; });
    }

    regnemu::RegisterModel model;
    regnemu::TcpLink link;
    std::unique_ptr<regnemu::V2Emulator> emulator;
    std::unique_ptr<RegnMainWindow> window;
};

TEST_F(RealDriverReport, AReportWithoutClearingReachesTheRegister)
{
    QComboSelect(child<QComboBox>("cmbRegistrationReportType"), ReportWithoutClearing);
    // Counted before the press, so that commands sent while SetUp switched the device on cannot
    // satisfy the checks below.
    const size_t before = emulator->commands().size();
    pressButton(window.get(), "pbtnRegistrationReport");
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(window->isEnabled());
    const auto commands = commandsSince(before);
    EXPECT_TRUE(has(commands, StateReport)) << "the report was printed";
    EXPECT_TRUE(has(commands, Cmd::Status)) << "the register's state was read after it";
}

TEST_F(RealDriverReport, ACaptionIsReadFromTheRegistersTable)
{
    // The field is filled with spaces to its full 38 bytes and the name copied over the start: 7
    // letters, then 31 spaces. std::copy does not enlarge the target, so the text must not be
    // longer than the width.
    regnemu::Bytes caption(CaptionWidth, 0x20);
    const std::string cashier = "Cashier";
    std::copy(cashier.begin(), cashier.end(), caption.begin());
    model.setField(CaptionTable, 1, 1, caption);
    QComboSelect(child<QComboBox>("cmbCaptionPurpose"), 0);
    const size_t before = emulator->commands().size();
    pressButton(window.get(), "pbtnGetCaption");
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(has(commandsSince(before), Cmd::ReadField));
    // Only the start is compared, so the padding after the name does not matter.
    EXPECT_TRUE(child<ExtendedLineEdit>("leCaption")->text().startsWith("Cashier"))
        << child<ExtendedLineEdit>("leCaption")->text().toStdString();
}

}  // namespace
