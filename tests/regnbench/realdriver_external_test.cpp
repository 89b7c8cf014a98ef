// The external devices page on the real driver library and the emulated
// register: scanner codes on every thread the driver delivers them on, the
// window's teardown while they keep coming, and the pin pad, modem and Wi-Fi
// tunnels with a device or host of the test behind them on loopback.
#include "driverlog.h"
#include "realdriverpages.h"
#include "realdriverwindow.h"
#include "tunnelpeer.h"
#include "waituntil.h"
#include "windowslots.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

const std::string logFolder = logIntoTempFolder(3);

using regnemu::Bytes;
using Tunnel = regnemu::RegisterModel::State::Tunnel;

enum TunnelNumber { PinPadTunnel = 0, ModemTunnel = 1, WiFiTunnel = 2 };
enum ConnectionState { Idle = 2, Connected = 4 };
const uint8_t TunnelConnection = 0xE4;
// The exchange mode that polls the tunnel for data.
const int Synchronous = 1;

Bytes bytesOf(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// What the register sends for one block the scanner read.
Bytes scannerFrame(const std::string &code)
{
    Bytes frame{0xFE};
    const Bytes data = bytesOf(code);
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

class RealDriverExternal : public RealDriverWindow
{
protected:
    explicit RealDriverExternal(Kind kind = Classic) : RealDriverWindow(kind) {}

    QListWidget *scannerList() const { return child<QListWidget>("lwScannerData"); }
    QStringList scannerRows() const
    {
        QStringList rows;
        for (int i = 0; i < scannerList()->count(); ++i)
            rows << scannerList()->item(i)->text();
        return rows;
    }
    // Handles the window's events until the list holds `count` rows.
    bool waitForRows(int count) const
    {
        return waitUntil([this, count] {
            QCoreApplication::processEvents();
            return scannerList()->count() >= count;
        });
    }
    void setScanner(bool on)
    {
        auto *box = child<QCheckBox>("cbScannerEnabled");
        if (box->isChecked() != on)
            box->click();
        ASSERT_EQ(errorText(), "");
    }
    void select(const char *box, int key) { QComboSelect(child<QComboBox>(box), key); }
    void editTunnel(int number, const std::function<void(Tunnel &)> &change)
    {
        model.edit([&](regnemu::RegisterModel::State &s) { change(s.tunnels[number]); });
    }
    // The register connects and disconnects at once when asked.
    void connectsAtOnce(int number)
    {
        editTunnel(number, [](Tunnel &t) {
            t.onConnect = {Connected};
            t.onDisconnect = {Idle};
        });
    }
    // Presses "Принять" until the driver has something to show: the tunnel's
    // data reach the driver on its poll thread.
    QString readUntilAnswered(const char *button, const char *answer)
    {
        auto *field = child<QLineEdit>(answer);
        waitUntil([&] {
            pressButton(window.get(), button);
            return !field->text().isEmpty() || !errorText().isEmpty();
        });
        return field->text();
    }
    std::vector<std::string> entries(const DriverLog &log) const { return log.starting(">> "); }

    // The window goes while the register keeps sending codes and the driver's
    // channel keeps running commands: the driver never calls into a handler
    // that is gone (the sanitizer build shows any such call).
    void closeWhileCodesKeepComing()
    {
        regnemu::TcpLink device;
        regnemu::TunnelPeer peer(model, PinPadTunnel, device.port());
        ASSERT_TRUE(peer.connected());
        // The scanner first: on version 3 the channel arms its standing task
        // only when it starts.
        setScanner(true);
        select("cmbPinPadMode", Synchronous);
        pressButton(window.get(), "pbtnOpenPinPad");
        ASSERT_EQ(errorText(), "");
        std::atomic<bool> closed{false};
        // A code for the channel's listening and, on version 2, one for each
        // command's answer, each queued once the one before it is gone.
        const bool version2 = dynamic_cast<regnemu::V2Emulator *>(emulator.get()) != nullptr;
        std::thread scanner([this, &closed, version2] {
            size_t commands = 0;
            for (int i = 0; !closed; ++i) {
                if (!emulator->pushPending())
                    emulator->push(scannerFrame(std::to_string(i)));
                if (version2 && emulator->commands().size() != commands) {
                    commands = emulator->commands().size();
                    emulator->sendBeforeNextAnswer(scannerFrame("x"));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // The codes are flowing, on the channel's thread and with its polls.
        EXPECT_TRUE(waitForRows(3));
        window.reset();
        closed = true;
        scanner.join();
    }
};

// --- scanner

TEST_F(RealDriverExternal, TheScannerSwitchInstallsTheHandlerThenTheModeAndTakesBothBack)
{
    DriverLog log;
    setScanner(true);
    std::vector<std::string> calls = entries(log);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind(">> put_ScannerEventHandler() 0x", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], ">> put_ScannerMode() 1");
    int mode = -1;
    ASSERT_EQ(window->device()->nox()->get_ScannerMode(&mode), 0);
    EXPECT_EQ(mode, 1);
    // The driver's own channel now listens: a code the register sends by itself arrives.
    emulator->push(scannerFrame("1"));
    ASSERT_TRUE(waitForRows(1));

    log = DriverLog();
    setScanner(false);
    calls = entries(log);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], ">> put_ScannerEventHandler() (nil)");
    EXPECT_EQ(calls[1], ">> put_ScannerMode() 0");
    // A code the register still sends goes with the next command's answer: no row.
    emulator->sendBeforeNextAnswer(scannerFrame("2"));
    pressButton(window.get(), "pbtnPowerOnPinPad");
    EXPECT_EQ(errorText(), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(scannerRows(), QStringList{"1"});

    // Without a device nothing reaches a driver and the box stays as set.
    pressButton(window.get(), "pbtnRemoveDevice");
    log = DriverLog();
    child<QCheckBox>("cbScannerEnabled")->setChecked(true);
    EXPECT_EQ(errorText(), "Несуществующее устройство");
    EXPECT_TRUE(child<QCheckBox>("cbScannerEnabled")->isChecked());
    EXPECT_TRUE(log.starting(">> put_Scanner").empty()) << log.text();
}

// Whichever thread the driver gets a code on, the row lands on the list, in order.
TEST_F(RealDriverExternal, ScannerCodesArriveFromEveryThreadOfTheDriverAsRowsInOrder)
{
    window->show();
    pressButton(window.get(), "pbtnSectionExternalDevices");
    setScanner(true);
    connectsAtOnce(WiFiTunnel);
    select("cmbWiFiMode", Synchronous);
    struct Row
    {
        const char *name;
        std::function<void()> deliver;
    };
    const Row rows[] = {
        {"a command on the GUI thread",
         [this] {
             emulator->sendBeforeNextAnswer(scannerFrame("123\r\n"));
             pressButton(window.get(), "pbtnPowerOnPinPad");
         }},
        {"the driver's own channel", [this] { emulator->push(scannerFrame("123\r\n")); }},
        {"a locked command on a worker",
         [this] {
             emulator->sendBeforeNextAnswer(scannerFrame("123\r\n"));
             pressButton(window.get(), "pbtnOpenWiFi");
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int before = scannerList()->count();
        row.deliver();
        EXPECT_EQ(errorText(), "");
        ASSERT_TRUE(waitForRows(before + 1));
        EXPECT_EQ(scannerList()->item(before)->text(), "123 #0d #0a");
        EXPECT_FALSE(scannerList()->item(before)->flags() & Qt::ItemIsEditable);
    }

    // Two blocks, two rows, in order.
    const int before = scannerList()->count();
    emulator->push(scannerFrame("4607 1"));
    emulator->push(scannerFrame("\xd0\x96\xc3\xa9"));
    ASSERT_TRUE(waitForRows(before + 2)) << scannerRows().join('|').toStdString();
    EXPECT_EQ(scannerRows().mid(before), (QStringList{"4607 #201", " #00 #e9"}));

    // Codes that come while another page is shown are there on the way back.
    pressButton(window.get(), "pbtnSectionDevices");
    emulator->push(scannerFrame("789"));
    ASSERT_TRUE(waitForRows(before + 3));
    pressButton(window.get(), "pbtnSectionExternalDevices");
    EXPECT_EQ(scannerRows().last(), "789");

    // Clearing takes no driver.
    const DriverLog log;
    pressButton(window.get(), "pbtnClearScanData");
    EXPECT_EQ(scannerList()->count(), 0);
    EXPECT_TRUE(entries(log).empty()) << log.text();
    pressButton(window.get(), "pbtnClearScanData");
    EXPECT_EQ(scannerList()->count(), 0);
}

// The register on link protocol version 3: the driver's channel holds a
// standing task, through which the register pushes the codes.
class RealDriverExternalV3 : public RealDriverExternal
{
protected:
    RealDriverExternalV3() : RealDriverExternal(Storage) {}
    regnemu::V3Emulator &v3() const { return static_cast<regnemu::V3Emulator &>(*emulator); }
};

TEST_F(RealDriverExternalV3, TheScannerModeArmsTheRegistersStandingTaskThatBringsTheCodes)
{
    setScanner(true);
    EXPECT_TRUE(waitUntil([this] { return !v3().asyncArms().empty(); }));
    v3().push(scannerFrame("123\r\n"));
    ASSERT_TRUE(waitForRows(1));
    v3().push(scannerFrame("456"));
    ASSERT_TRUE(waitForRows(2)) << v3().asyncArms().size();
    EXPECT_EQ(scannerRows(), (QStringList{"123 #0d #0a", "456"}));
    setScanner(false);
    EXPECT_TRUE(waitUntil([this] { return v3().aborts() > 0; }));
}

TEST_F(RealDriverExternal, ClosingTheWindowWithTheScannerOnWhileCodesKeepComing)
{
    closeWhileCodesKeepComing();
}

TEST_F(RealDriverExternalV3, ClosingTheWindowWithTheScannerOnWhileCodesKeepComing)
{
    closeWhileCodesKeepComing();
}

// --- pin pad

TEST_F(RealDriverExternal, PinPadPowerModeAndBytesBothWays)
{
    regnemu::TcpLink device;
    regnemu::TunnelPeer peer(model, PinPadTunnel, device.port());
    ASSERT_TRUE(peer.connected());
    auto powered = [this] {
        bool on = false;
        editTunnel(PinPadTunnel, [&on](Tunnel &t) { on = t.powered; });
        return on;
    };
    pressButton(window.get(), "pbtnPowerOnPinPad");
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(powered());
    pressButton(window.get(), "pbtnPowerOffPinPad");
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(powered());

    // The mode goes to the driver when the port opens, and only then.
    DriverLog log;
    select("cmbPinPadMode", Synchronous);
    EXPECT_TRUE(log.starting(">> put_PinPadMode()").empty());
    pressButton(window.get(), "pbtnOpenPinPad");
    ASSERT_EQ(errorText(), "");
    EXPECT_EQ(log.starting(">> put_PinPadMode()"), std::vector<std::string>{">> put_PinPadMode() 1"});
    log = DriverLog();
    select("cmbPinPadMode", 2);
    EXPECT_TRUE(log.starting(">> put_PinPadMode()").empty());

    child<QLineEdit>("lePinPadData")->setText("02 00 A5 FF 03");
    pressButton(window.get(), "pbtnWritePinPad");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(device.readBytes(5, kBoundedWaitMs), (Bytes{0x02, 0x00, 0xA5, 0xFF, 0x03}));

    // Three of the device's five bytes, then the rest.
    device.write({0x06, 0x10, 0x7F, 0x80, 0xFE});
    child<QSpinBox>("spinReadPinPadSize")->setValue(3);
    EXPECT_EQ(readUntilAnswered("pbtnReadPinPad", "lePinPadAnswer"), "06 10 7F");
    pressButton(window.get(), "pbtnReadPinPad");
    EXPECT_EQ(child<QLineEdit>("lePinPadAnswer")->text(), "80 FE");
    EXPECT_EQ(errorText(), "");

    pressButton(window.get(), "pbtnClosePinPad");
    EXPECT_EQ(errorText(), "");
}

// --- modem

class RealDriverModem : public RealDriverExternal
{
protected:
    void SetUp() override
    {
        RealDriverExternal::SetUp();
        connectsAtOnce(ModemTunnel);
        select("cmbModemMode", Synchronous);
        child<QSpinBox>("spinModemIpPort")->setValue(host.port());
    }

    regnemu::TcpLink host;
    regnemu::TunnelPeer toHost{model, ModemTunnel};
};

TEST_F(RealDriverModem, OpeningConnectsTheRegisterToTheHostUnderTheWaitNotice)
{
    const DriverLog log;
    const HeldAnswer seen = pressWithAnswerHeld(window.get(), model, TunnelConnection,
                                                model.handler(TunnelConnection), "pbtnOpenModem");
    ASSERT_TRUE(seen.reached) << errorText().toStdString();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_EQ(seen.notice, "Подождите...");
    EXPECT_TRUE(window->isEnabled());
    const std::vector<std::string> calls = entries(log);
    const std::vector<std::string> puts(calls.begin(), calls.begin() + std::min<size_t>(5, calls.size()));
    EXPECT_EQ(puts, (std::vector<std::string>{">> put_ModemAddress() 127.0.0.1",
                                              ">> put_ModemPort() " + std::to_string(host.port()),
                                              ">> put_ModemMode() 1", ">> put_ModemConnectionType() 1",
                                              ">> OpenModem()"}))
        << log.text();
    EXPECT_TRUE(host.ensureClient(kBoundedWaitMs));

    // Bytes to the host and its reply back.
    child<QLineEdit>("leModemData")->setText("47 45 54 0D 0A");
    pressButton(window.get(), "pbtnWriteModem");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(host.readBytes(5, kBoundedWaitMs), bytesOf("GET\r\n"));
    host.write(bytesOf("OK\n"));
    child<QSpinBox>("spinReadModemSize")->setValue(10);
    EXPECT_EQ(readUntilAnswered("pbtnReadModem", "leModemAnswer"), "4F 4B 0A");
}

TEST_F(RealDriverModem, StatusReportsStateSignalOperatorAndLastErrorReplacingTheBox)
{
    struct Row
    {
        int state;
        int signal;  // as the register reports it: 2 per dBm step from -113, 0x63 none
        std::string operatorName;
        std::string lastError;
        QString report;
    };
    const Row rows[] = {
        {Connected, 20, "Beeline<2G>", "",
         "Модем подключен\nМощность сигнала -73 dBm\nОператор - Beeline<2G>\nПоследняя ошибка - \n?\n"},
        {6, 0x63, "", "+CME ERROR: 30",
         "Модем занят\nМощность сигнала ? dBm\nОператор - ?\nПоследняя ошибка - \n+CME ERROR: 30\n"},
        {42, 63, "MTS", "",
         "Модем \nМощность сигнала 13 dBm\nОператор - MTS\nПоследняя ошибка - \n?\n"},
    };
    auto *box = child<QTextEdit>("teModemStatus");
    box->setPlainText("earlier report");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        editTunnel(ModemTunnel, [&row](Tunnel &t) {
            t.states = {row.state};
            t.signal = row.signal;
            t.operatorName = bytesOf(row.operatorName);
            t.lastError = bytesOf(row.lastError);
        });
        pressButton(window.get(), "pbtnGetModemStatus");
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(box->toPlainText(), row.report);
    }
}

// The box takes ports up to 99999; the driver refuses one above 65535 before
// anything reaches the register.
TEST_F(RealDriverModem, APortAboveTheLastOneIsTheDriversErrorAndNeverReachesTheRegister)
{
    auto *port = child<QSpinBox>("spinModemIpPort");
    port->setValue(65536);
    ASSERT_EQ(port->value(), 65536);
    const size_t before = emulator->commands().size();
    pressButton(window.get(), "pbtnOpenModem");
    EXPECT_EQ(errorText(), "[-6] Недопустимое значение (Ошибка в свойстве ModemPort)");
    EXPECT_EQ(emulator->commands().size(), before);
    EXPECT_TRUE(commandsOf(TunnelConnection).empty());
    EXPECT_TRUE(window->isEnabled());
}

// --- Wi-Fi

TEST_F(RealDriverExternal, WiFiOpensToTheHostExchangesBytesReportsAndCloses)
{
    regnemu::TcpLink host;
    regnemu::TunnelPeer toHost(model, WiFiTunnel);
    connectsAtOnce(WiFiTunnel);
    select("cmbWiFiMode", Synchronous);
    child<QSpinBox>("spinWiFiIpPort")->setValue(host.port());
    pressButton(window.get(), "pbtnPowerOnWiFi");
    EXPECT_EQ(errorText(), "");
    pressButton(window.get(), "pbtnOpenWiFi");
    ASSERT_EQ(errorText(), "");
    EXPECT_TRUE(host.ensureClient(kBoundedWaitMs));

    child<QLineEdit>("leWiFiData")->setText("50 49 4E 47");
    pressButton(window.get(), "pbtnWriteWiFi");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(host.readBytes(4, kBoundedWaitMs), bytesOf("PING"));
    host.write(bytesOf("PONG"));
    child<QSpinBox>("spinReadWiFiSize")->setValue(4);
    EXPECT_EQ(readUntilAnswered("pbtnReadWiFi", "leWiFiAnswer"), "50 4F 4E 47");

    auto *box = child<QTextEdit>("teWiFiStatus");
    const std::pair<int, QString> states[] = {{Connected, "Wi-Fi подключен\n"}, {9, "Wi-Fi \n"}};
    for (const auto &[state, report] : states) {
        editTunnel(WiFiTunnel, [state = state](Tunnel &t) { t.states = {state}; });
        pressButton(window.get(), "pbtnGetWiFiStatus");
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(box->toPlainText(), report);
    }

    editTunnel(WiFiTunnel, [](Tunnel &t) { t.states = {Connected}; });
    pressButton(window.get(), "pbtnCloseWiFi");
    EXPECT_EQ(errorText(), "");
    pressButton(window.get(), "pbtnGetWiFiStatus");
    EXPECT_EQ(box->toPlainText(), "Wi-Fi подключен к точке доступа\n");
    pressButton(window.get(), "pbtnPowerOffWiFi");
    EXPECT_EQ(errorText(), "");
}

}  // namespace
