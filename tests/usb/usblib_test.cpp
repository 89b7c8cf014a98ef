// Loading libudev and libusb at run time, and the wrapper's own errors.
#include "usblib.h"
#include "usbport.h"
#include "usbtest.h"

#include <cstring>

using Nox::Utils::UdevLibrary;
using Nox::Utils::USBLibrary;

namespace {

// Turns the outcome of load into one comparable pair: the exception's code and text, or {0, L""}
// when nothing was raised.
std::pair<int, std::wstring> loading(const std::string &searchList)
{
    try {
        USBLibrary::instance().load(widen(searchList));
        return {0, L""};
    } catch (const Nox::Exception &e) {
        return {e.code(), e.codeDescription()};
    }
}

// The complete texts expected when a library cannot be loaded. The case of a missing entry point
// appends the method name to kUsbText.
const std::wstring kUsbText = L"Не удалось загрузить библиотеку libusb-1.0.so.0";
const std::wstring kUdevText = L"Не удалось загрузить библиотеку libudev.so.0";

TEST(USBLibrary, LoadFailuresAndTheirCodes)
{
    const TempFolder empty;
    // Both wrappers are single instances shared by the whole process, and a loaded one ignores a
    // new folder, so a library left from an earlier test would hide the failures below.
    USBLibrary::instance().unload();
    UdevLibrary::instance().unload();
    const struct {
        std::string folder;
        int code;
        std::wstring text;
    } cases[] = {
        {empty.path(), -13, kUdevText},
        {fakeFolder("udev-only"), -13, kUsbText},
        {fakeFolder("usb-missing"), -5012, kUsbText + L" (не найден метод \"libusb_get_device_descriptor\")"},
    };
    // The cases fail one step later each time: no libudev at all, libudev but no libusb, then a
    // libusb that opens but lacks a required method. The last one alone gives -5012 instead of
    // -13.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        // libudev is tried under both names before libusb.
        const DriverLog log;
        EXPECT_EQ(loading(c.folder), (std::pair<int, std::wstring>{c.code, c.text}));
        EXPECT_FALSE(USBLibrary::instance().isLoaded());
        if (c.folder == empty.path()) {
            EXPECT_EQ(log.starting("Ошибка загрузки библиотеки " + empty.path() + "/libudev.so.0: ").size(), 1u);
            EXPECT_EQ(log.starting("Ошибка загрузки библиотеки " + empty.path() + "/libudev.so.1: ").size(), 1u);
        }
        // A case can get past libudev before libusb fails, so it is unloaded here to make the next
        // folder supply both libraries.
        UdevLibrary::instance().unload();
    }
    // A failed load is tried again on the next use.
    EXPECT_EQ(loading(fakeFolder("usb")), (std::pair<int, std::wstring>{0, L""}));
    EXPECT_TRUE(USBLibrary::instance().isLoaded());
    EXPECT_TRUE(UdevLibrary::instance().isLoaded());
    USBLibrary::instance().unload();
}

TEST(USBLibrary, OperationsOfAnUnloadedWrapperRaise13)
{
    USBLibrary &usb = USBLibrary::instance();
    usb.unload();
    libusb_context *context = nullptr;
    try {
        usb.init(&context);
        ADD_FAILURE() << "no raise";
    } catch (const Nox::Exception &e) {
        EXPECT_EQ(e.code(), -13);
        EXPECT_EQ(e.codeDescription(), kUsbText);
    }
    // Methods that have no result code to return raise as well, and do so before the null device
    // matters.
    EXPECT_EQ(codeOf([&] { usb.strError(-1); }), Nox::Result::LibraryMissing);
    EXPECT_EQ(codeOf([&] { usb.busNumber(nullptr); }), Nox::Result::LibraryMissing);
}

TEST(USBLibrary, WithoutStrerrorTheCLibraryTextsStandIn)
{
    FakeUsb fake("usb-nostrerror");
    USBLibrary &usb = USBLibrary::instance();
    ASSERT_EQ(loading(fake.folder()).first, 0);
    // The number goes to strerror with its sign unchanged: 5 here, and -3 for the open failure
    // below.
    EXPECT_EQ(usb.strError(5), std::strerror(5));

    // The texts of the open failures come from there too.
    fake.addCdc(1, "2");
    fake.fail("libusb_open", -3);
    EXPECT_EQ(loading(fakeFolder("usb")).first, 0);  // already loaded: the folder is not changed
    class Port : public Nox::Ports::LibUSBPort
    {
    public:
        int read(void *, int) override { return 0; }
        int write(const void *, int) override { return 0; }
    } port;
    port.init(fake.settings(L"USB$1-2"));
    const DriverLog log;
    EXPECT_EQ(codeOf([&] { port.open(); }), Nox::Result::PortUnavailable);
    EXPECT_TRUE(log.contains("Не удалось открыть устройство 1-2 (" + std::string(std::strerror(-3)) + ")"))
        << ::testing::PrintToString(log.lines());
}

TEST(USBLibrary, PortNumbersAndChainText)
{
    FakeUsb fake;
    const int hub = fake.addDevice(1, "", 0x1d6b, 2);
    const int deep = fake.addDevice(1, "1.2.3.4.5.6.7", 0x2912, 1);
    (void)hub;
    (void)deep;
    USBLibrary &usb = USBLibrary::instance();
    ASSERT_EQ(loading(fake.folder()).first, 0);
    libusb_context *context = nullptr;
    ASSERT_EQ(usb.init(&context), 0);
    libusb_device **list = nullptr;
    ASSERT_EQ(usb.deviceList(context, &list), 2);
    // Filled with two stray values so that the empty result for the hub proves devicePath clears
    // the vector rather than appending to it.
    std::vector<uint8_t> ports{9, 9};
    EXPECT_EQ(usb.devicePath(list[0], ports), 0);
    EXPECT_TRUE(ports.empty());
    EXPECT_EQ(usb.devicePath(list[1], ports), 7);
    EXPECT_EQ(USBLibrary::chainText(ports), L"1.2.3.4.5.6.7");
    // The 0 tells libusb to leave the devices' references alone. The list is given back before its
    // context ends.
    usb.freeDeviceList(list, 0);
    usb.exit(context);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(fake.outstanding(), 0);
}

}  // namespace
