// The libusb port: finding the device, the kernel driver, the interface and its
// endpoints, and releasing all of it again.
#include "encodings.h"
#include "usbport.h"
#include "usbtest.h"

#include <memory>

using Nox::Ports::LibUSBPort;

namespace {

// The common port with the subclasses' transfers left out.
class ProbePort : public LibUSBPort
{
public:
    // Reconnect keeps trying until its window ends, so a short window and pause keep the failing
    // case to about 300 ms.
    ProbePort()
    {
        reconnectWindowMs_ = 300;
        reconnectPauseMs_ = 10;
    }
    int read(void *, int) override { return 0; }
    int write(const void *, int) override { return 0; }
};

// Keeps the codes in the order they arrive, so a test can check both what was reported and how
// often.
struct RecordingHandler : Nox::AbstractErrorHandler {
    int showWarning(const wchar_t *, const wchar_t *) override { return 0; }
    int onErrorOccurred(int code) override
    {
        codes.push_back(code);
        return 0;
    }
    std::vector<int> codes;
};

TEST(LibUSBPort, FindsTheDeviceByBusPath)
{
    FakeUsb usb;
    usb.addDevice(1, "", 0x1d6b, 0x0002);  // root hub: no port numbers
    const int onPort2 = usb.addCdc(1, "2");
    const int behindHub = usb.addCdc(1, "2.1");
    const int otherBus = usb.addCdc(2, "2");
    const int deep = usb.addCdc(3, "1.4.2");
    const struct {
        const wchar_t *port;
        int device;
    } cases[] = {
        {L"USB$1-2", onPort2},
        {L"USB$1-2.1", behindHub},
        {L"USB$2-2", otherBus},
        {L"USB$3-1.4.2", deep},
        // Only the piece behind "$" counts.
        {L"COM$1-2", onPort2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Nox::Utils::Encodings::wstr_to_utf8(c.port));
        ProbePort port;
        Settings s = usb.settings(c.port);
        s.set(L"Interface", 1);
        ASSERT_EQ(port.init(s), 0);
        // The fake is shared by all cases, so its log is emptied to keep the calls of the previous
        // case out of the comparison.
        usb.clearCalls();
        const DriverLog log;
        ASSERT_EQ(port.open(), 0);
        EXPECT_TRUE(port.enabled());
        // The whole list is compared: only the wanted device may be opened, and the others have to
        // be ruled out without opening them.
        EXPECT_EQ(callsStarting(usb.calls(), "open"), std::vector<std::string>{"open " + std::to_string(c.device)});
        EXPECT_FALSE(log.contains("check 1-..."));  // the root hub is passed over silently
        // 1-2 is the first device with port numbers, so the search passes it in every case, even
        // when the target is on bus 2 or 3.
        EXPECT_TRUE(log.contains("check 1-2..."));
        port.close();
    }
}

// Three devices share the vendor id. The first differs in its product id, the other two match
// fully, and the earlier of those must win.
TEST(LibUSBPort, FindsTheDeviceByIdsAndTakesTheIdsFromItsDescriptor)
{
    FakeUsb usb;
    usb.addCdc(1, "1", 0x2912, 0x0002);
    const int first = usb.addDevice(1, "3", 0x2912, 0x0001, 0x0217);
    usb.addInterface(first, 0, 0x0A, {0x81, 0x02}, 512);
    usb.addCdc(1, "4", 0x2912, 0x0001);

    ProbePort port;
    Settings s = usb.settings(L"USB");
    // 10514 is 0x2912 in decimal. Without a "$" piece in the port setting the ids select the
    // device.
    s.set(L"Vid", 10514).set(L"Pid", 1);
    ASSERT_EQ(port.init(s), 0);
    ASSERT_EQ(port.open(), 0);
    EXPECT_EQ(callsStarting(usb.calls(), "open"), std::vector<std::string>{"open " + std::to_string(first)});
    EXPECT_EQ(port.vid(), 0x2912);
    EXPECT_EQ(port.pid(), 0x0001);
    EXPECT_EQ(port.bcdDevice(), 0x0217);
    // No Interface setting is given, so interface 0 is used and its packet size of 512 is reported
    // for both directions.
    EXPECT_EQ(port.epInMaxSize(), 512);
    EXPECT_EQ(port.epOutMaxSize(), 512);
    port.close();

    // Absent ids count as 0 and match only a device that carries 0:0.
    ProbePort zero;
    // The same port object is opened twice, first without and then with a matching device. The
    // second open succeeds only because the devices are listed anew each time.
    zero.init(usb.settings(L"USB"));
    const DriverLog log;
    EXPECT_EQ(codeOf([&] { zero.open(); }), Nox::Result::PortUnavailable);
    EXPECT_TRUE(log.contains("Не удалось найти устройство (0000:0000)"));
    const int blank = usb.addDevice(4, "1", 0, 0);
    usb.addInterface(blank, 0, 0xFF, {0x82, 0x01});
    EXPECT_EQ(zero.open(), 0);
    EXPECT_EQ(zero.epIn(), 0x82);
    EXPECT_EQ(zero.epOut(), 0x01);
}

// The port has to remember whether it detached a kernel driver itself, since release may restore
// only that. Interface 0 starts unbound and must end unbound, while interface 1 returns to the
// kernel.
TEST(LibUSBPort, DetachClaimAndReleaseReattachOnlyTheDetachedInterface)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    usb.setKernelDriver(device, 1, true);   // the interface we want, held by the kernel
    usb.setKernelDriver(device, 0, false);  // unbound by someone else: must stay so
    ProbePort port;
    Settings s = usb.settings(L"USB$1-2");
    s.set(L"Interface", 1);
    port.init(s);
    ASSERT_EQ(port.open(), 0);
    EXPECT_FALSE(usb.kernelDriver(device, 1));
    EXPECT_EQ(port.epIn(), 0x81);
    EXPECT_EQ(port.epOut(), 0x02);
    EXPECT_EQ(port.interface(), 1);
    const std::vector<std::string> opened = usb.calls();
    EXPECT_EQ(callsStarting(opened, "detach"), std::vector<std::string>{"detach 1"});
    EXPECT_EQ(callsStarting(opened, "claim"), std::vector<std::string>{"claim 1"});
    // The configuration is needed only while open looks for the endpoints, so it is already freed
    // when open returns.
    EXPECT_EQ(callsStarting(opened, "free_config").size(), 1u);

    usb.clearCalls();
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.enabled());
    // The order matters: the kernel driver can take the interface only after it is released, both
    // steps need the open handle, and the context goes last because the handle and the list belong
    // to it.
    EXPECT_EQ(usb.calls(), (std::vector<std::string>{"release 1", "attach 1", "close " + std::to_string(device),
                                                      "free_device_list 0", "exit"}));
    EXPECT_TRUE(usb.kernelDriver(device, 1));
    EXPECT_FALSE(usb.kernelDriver(device, 0));
    EXPECT_EQ(usb.outstanding(), 0);

    // Without a kernel driver nothing is detached, and nothing attached on release.
    usb.setKernelDriver(device, 1, false);
    // The log still holds the calls of the first round, whose detach and attach would break the
    // two empty checks below.
    usb.clearCalls();
    port.open();
    port.close();
    EXPECT_TRUE(callsStarting(usb.calls(), "detach").empty());
    EXPECT_TRUE(callsStarting(usb.calls(), "attach").empty());
    EXPECT_FALSE(usb.kernelDriver(device, 1));
}

// Endpoints are read in order, bit 0x80 marking IN, until both directions are known. With {0x81,
// 0x83, 0x02} the second IN replaces the first because OUT is still missing, giving 0x83 and 0x02.
// With {0x02, 0x81, 0x83} the search ends after 0x81, so 0x83 is not considered.
TEST(LibUSBPort, EndpointChoice)
{
    const struct {
        const char *name;
        std::vector<uint8_t> endpoints;
        int interface;
        int in, out;  // -1: open raises -3
    } cases[] = {
        {"in then out", {0x81, 0x02}, 0, 0x81, 0x02},
        {"out first, the third never read", {0x02, 0x81, 0x83}, 0, 0x81, 0x02},
        {"a later IN replaces while OUT is missing", {0x81, 0x83, 0x02}, 0, 0x83, 0x02},
        {"only IN endpoints", {0x81, 0x82}, 0, -1, -1},
        {"no endpoints", {}, 0, -1, -1},
        {"interface beyond the configuration", {0x81, 0x02}, 5, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case leaves just one device on the bus, with exactly the endpoints
        // under test.
        FakeUsb usb;
        const int device = usb.addDevice(1, "1", 0x2912, 1);
        usb.addInterface(device, 0, 0xFF, c.endpoints);
        ProbePort port;
        Settings s = usb.settings(L"USB$1-1");
        s.set(L"Interface", c.interface);
        port.init(s);
        if (c.in < 0) {
            EXPECT_EQ(codeOf([&] { port.open(); }), Nox::Result::PortUnavailable);
            EXPECT_FALSE(port.enabled());
            const std::vector<std::string> calls = usb.calls();
            // The interface is claimed before its endpoints are examined, even number 5, which the
            // configuration does not have. The failure is found only afterwards, so open itself
            // has to release the claim before it raises.
            EXPECT_EQ(callsStarting(calls, "claim"), std::vector<std::string>{"claim " + std::to_string(c.interface)});
            EXPECT_EQ(callsStarting(calls, "release"),
                      std::vector<std::string>{"release " + std::to_string(c.interface)});
            EXPECT_EQ(usb.outstanding(), 0);
        } else {
            ASSERT_EQ(port.open(), 0);
            EXPECT_EQ(port.epIn(), c.in);
            EXPECT_EQ(port.epOut(), c.out);
        }
    }
}

// Each case stops open at a different step, so each has a different amount to undo. Failures to
// detach the kernel driver or claim the interface raise -14, the rest raise -3. The libusb result
// itself goes to the log, not into the exception.
TEST(LibUSBPort, FailuresOfOpenRaiseTheirCodeAndLeaveNothingBehind)
{
    const struct {
        const char *port;
        const char *entry;  // the failing call, or null
        int result;
        int code;
        const char *line;  // the level 2 line, or null
    } cases[] = {
        {"USB$1-2", "libusb_init", -99, -3, "Ошибка инициализации libusb [-99]"},
        {"USB$12", nullptr, 0, -3, nullptr},
        {"USB$", nullptr, 0, -3, nullptr},
        {"USB$1-7", nullptr, 0, -3, "Не удалось найти устройство (1-7)"},
        {"USB", nullptr, 0, -3, "Не удалось найти устройство (2912:0005)"},
        {"USB$1-2", "libusb_open", -3, -3, "Не удалось открыть устройство 1-2 (fake error -3)"},
        {"USB#", "libusb_open", -4, -3, "Не удалось открыть устройство 2912:0001 (fake error -4)"},
        {"USB$1-2", "libusb_detach_kernel_driver", -6, -14, "Не удалось отключить драйвер ядра [fake error -6]"},
        {"USB$1-2", "libusb_claim_interface", -6, -14,
         "Не удалось захватить интерфейс usb-устройства [fake error -6]"},
        {"USB$1-2", "libusb_get_active_config_descriptor", -5, -3,
         "Не удалось получить настройку usb-порта [fake error -5]"},
    };
    for (const auto &c : cases) {
        // A null entry means that no libusb call is made to fail, and the port setting alone
        // causes the error.
        SCOPED_TRACE(c.port + std::string(" ") + (c.entry ? c.entry : ""));
        FakeUsb usb;
        const int device = usb.addCdc(1, "2");
        // Interface 1 starts out held by the kernel, otherwise open would skip the detach call and
        // that case could not fail.
        usb.setKernelDriver(device, 1, true);
        if (c.entry)
            usb.fail(c.entry, c.result);
        ProbePort port;
        // "USB#" stands for the ids form with ids that exist.
        const bool byExistingIds = std::string(c.port) == "USB#";
        Settings s = usb.settings(byExistingIds ? L"USB" : widen(c.port));
        // The only device carries 2912:0001. Product id 5 therefore makes the plain "USB" case
        // find nothing, while "USB#" gets id 1 and reaches libusb_open.
        s.set(L"Interface", 1).set(L"Vid", 0x2912).set(L"Pid", byExistingIds ? 1 : 5);
        // The result is not checked: init already refuses "USB$" with -1, and open must still
        // raise its own error after that.
        port.init(s);
        const DriverLog log;
        try {
            port.open();
            ADD_FAILURE() << "open did not raise";
        } catch (const Nox::Exception &e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.param(), 0);
            // The text must equal the plain one for the code, so no detail of the failing call is
            // appended to it.
            EXPECT_EQ(e.codeDescription(), Nox::Exception(c.code, 0).codeDescription());
        }
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << ::testing::PrintToString(log.lines());
        }
        EXPECT_FALSE(port.enabled());
        EXPECT_EQ(usb.outstanding(), 0);
        // A failed open leaves no context, list or handle to release.
        usb.clearCalls();
        EXPECT_EQ(port.close(), 0);
        EXPECT_TRUE(usb.calls().empty());
    }
}

// Init accepts a word alone, or a word, a single "$" and a non-empty piece behind it. An empty
// setting, nothing behind the "$" or a second "$" gives -1 instead of an exception. The word
// itself is not compared, so COM passes like USB.
TEST(LibUSBPort, InitReadsThePortSetting)
{
    const struct {
        const wchar_t *port;
        int result;
    } cases[] = {{L"USB", 0}, {L"USB$1-2.3", 0}, {L"COM$1-2", 0}, {L"USB$", -1},
                 {L"", -1},   {L"USB$1$2", -1},  {L"$$1-2$", -1}};
    FakeUsb usb;
    for (const auto &c : cases) {
        ProbePort port;
        EXPECT_EQ(port.init(usb.settings(c.port)), c.result) << Nox::Utils::Encodings::wstr_to_utf8(c.port);
    }
}

TEST(LibUSBPort, TimeoutsReopenAndClose)
{
    FakeUsb usb;
    const int device = usb.addCdc(1, "2");
    ProbePort port;
    EXPECT_EQ(port.timeout(), 0);
    // The expected values fit the sum of the three arguments: 0 + 5 + 5 = 10 here, and 250 + 0 + 0
    // = 250 below.
    port.setTimeouts(0, 5, 5);
    EXPECT_EQ(port.timeout(), 10);
    port.setTimeouts(250, 0, 0);
    EXPECT_EQ(port.timeout(), 250);

    // Close of a port that never opened touches nothing.
    EXPECT_EQ(port.close(), 0);
    EXPECT_TRUE(usb.calls().empty());

    Settings s = usb.settings(L"USB$1-2");
    s.set(L"Interface", 1);
    port.init(s);
    ASSERT_EQ(port.open(), 0);
    usb.clearCalls();
    // A second open first gives back everything of the first.
    ASSERT_EQ(port.open(), 0);
    const std::vector<std::string> calls = usb.calls();
    // The range below takes the first five entries, so a shorter log has to end the test here
    // before the iterator runs past the end.
    ASSERT_GE(calls.size(), 5u);
    // The old context exits before the new one is created. No attach appears, because this device
    // had no kernel driver to detach.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              (std::vector<std::string>{"release 1", "close " + std::to_string(device), "free_device_list 0", "exit",
                                        "init"}));
    EXPECT_EQ(usb.outstanding(), 3);  // the new context, list and handle
    port.close();
    EXPECT_EQ(usb.outstanding(), 0);
}

// The flag and the handler work separately. Code -21 sets the flag with or without a handler,
// while -5 is passed to the handler but leaves the flag alone. The first -21 is not delivered
// later, so the handler sees just two codes.
TEST(LibUSBPort, LinkLossIsReportedAndClearedByOpen)
{
    FakeUsb usb;
    usb.addCdc(1, "2");
    ProbePort port;
    RecordingHandler handler;
    port.raiseError(-21);  // no handler yet: only the flag
    EXPECT_TRUE(port.isConnectionLost());
    port.setErrorHandler(&handler);
    port.raiseError(-5);
    port.raiseError(-21);
    EXPECT_EQ(handler.codes, (std::vector<int>{-5, -21}));

    // Even a failed open clears it.
    port.init(usb.settings(L"USB$9-9"));
    EXPECT_EQ(codeOf([&] { port.open(); }), Nox::Result::PortUnavailable);
    EXPECT_FALSE(port.isConnectionLost());
    port.raiseError(-5);
    EXPECT_FALSE(port.isConnectionLost());
}

// Reconnect is called on a port that is still open, so it also has to give back the old handle,
// list and context.
TEST(LibUSBPort, ReconnectOpensAgainUntilItsWindowEnds)
{
    FakeUsb usb;
    usb.addCdc(1, "2");
    ProbePort port;
    Settings s = usb.settings(L"USB$1-2");
    s.set(L"Interface", 1);
    port.init(s);
    ASSERT_EQ(port.open(), 0);
    port.raiseError(-21);
    // The loss flag is cleared because reconnecting goes through open.
    EXPECT_TRUE(port.reconnect());
    EXPECT_TRUE(port.enabled());
    EXPECT_FALSE(port.isConnectionLost());

    // The failure stays in force for every further attempt. Reconnect therefore uses up its whole
    // window, then returns false with the port disabled and nothing held.
    usb.fail("libusb_open", -4);
    EXPECT_FALSE(port.reconnect());
    EXPECT_FALSE(port.enabled());
    EXPECT_EQ(usb.outstanding(), 0);
}

}  // namespace
