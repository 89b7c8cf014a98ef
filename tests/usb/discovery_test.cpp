// Port discovery: the USB lists over the fake libusb, the serial and tty lists
// over fake /sys/class/tty trees, and one run over the real tree.
#include "discovery.h"
#include "encodings.h"
#include "usbport.h"
#include "usbtest.h"

#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using Nox::Utils::System::TtyTree;

namespace {

using UsbList = std::map<std::wstring, std::wstring>;

TEST(UsbDiscovery, KnownRegistersAreListedUnderTheirPortKeys)
{
    FakeUsb usb;
    usb.addDevice(1, "", 0x1d6b, 0x0002);        // root hub: key "1", unknown id
    usb.addCdc(1, "2.3", 0x2912, 0x0001);        // any product of vendor 0x2912
    usb.addFtdi(1, "4", 0x6001);                 // the family's FTDI converter
    usb.addFtdi(1, "5", 0x6015);                 // another FTDI product: skipped
    usb.addDevice(2, "1", 0xFFFF, 0x0005);
    usb.addDevice(2, "2", 0xFFFF, 0x0006);       // skipped
    usb.addDevice(2, "3", 0x0D3A, 0x0001);       // a receipt printer
    // The list starts with an entry under a key the search will find, whose text must be replaced,
    // and one of another kind, which must stay.
    UsbList ports{{L"USB$1-2.3", L"old"}, {L"COM1", L"kept"}};
    const DriverLog log;
    Nox::Utils::usbEcrOvraList(ports, widen(usb.folder()));
    EXPECT_EQ(ports, (UsbList{{L"COM1", L"kept"},
                              {L"USB$1-2.3", L"USB: 1-2.3"},
                              {L"USB$1-4", L"USB: 1-4"},
                              {L"USB$2-1", L"USB: 2-1"}}));
    for (const char *line : {"Найдено USB-устройств - 7", "Проверяется устройство 1", "Проверяется устройство 1-2.3",
                             "idVendor = 2912, idProduct = 0001", "Добавляется устройство 2912:0001",
                             "Пропускается устройство с неизвестными idVendor[0403] и idProduct[6015]",
                             "Пропускается устройство с неизвестными idVendor[FFFF] и idProduct[0006]"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(usb.outstanding(), 0);
    // Listing gets by with port numbers and descriptors, so it also works for devices that the
    // user has no right to open.
    EXPECT_EQ(callsStarting(usb.calls(), "open"), std::vector<std::string>{});  // no device is opened

    UsbList printers;
    Nox::Utils::usbPrinterPorvisList(printers, widen(usb.folder()));
    EXPECT_EQ(printers, (UsbList{{L"USB$2-3", L"USB: 2-3"}}));

    // A key of the list is a value of setting Port.
    class Port : public Nox::Ports::LibUSBPort
    {
    public:
        int read(void *, int) override { return 0; }
        int write(const void *, int) override { return 0; }
    } port;
    // The key goes back into the settings unchanged, and the port finds the same device by it: bus
    // 1, port path 2.3, vendor 0x2912.
    Settings s = usb.settings(L"USB$1-2.3");
    s.set(L"Interface", 1);
    ASSERT_EQ(port.init(s), 0);
    ASSERT_EQ(port.open(), 0);
    EXPECT_EQ(port.vid(), 0x2912);
}

TEST(UsbDiscovery, DevicesThatCannotBeReadAreSkippedAndFailuresLeaveTheList)
{
    {
        FakeUsb usb;
        usb.addCdc(1, "2");
        UsbList ports;
        const DriverLog log;
        // A failure set on the fake stays until it is set back to 0. Each one is cleared before
        // the next is set, so that every run stops at the step whose log line is checked. None of
        // the runs may add an entry or keep a libusb object.
        usb.fail("libusb_get_port_numbers", -1);
        Nox::Utils::usbEcrOvraList(ports, widen(usb.folder()));
        EXPECT_TRUE(log.contains("Не удалось получить адрес устройства [-1]"));
        usb.fail("libusb_get_port_numbers", 0);
        usb.fail("libusb_get_device_descriptor", -5);
        Nox::Utils::usbEcrOvraList(ports, widen(usb.folder()));
        EXPECT_TRUE(log.contains("Не удалось получить дескриптор устройства [-5]"));
        usb.fail("libusb_get_device_descriptor", 0);
        usb.fail("libusb_init", -99);
        Nox::Utils::usbEcrOvraList(ports, widen(usb.folder()));
        EXPECT_TRUE(log.contains("Ошибка инициализации libusb [-99]"));
        EXPECT_TRUE(ports.empty());
        EXPECT_EQ(usb.outstanding(), 0);
    }
    // Drops the library that is already loaded, so that the next call has to look in the empty
    // folder.
    Nox::Utils::UdevLibrary::instance().unload();
    const TempFolder empty;
    UsbList ports{{L"USB$1-2", L"USB: 1-2"}};
    const DriverLog log;
    Nox::Utils::usbEcrOvraList(ports, widen(empty.path()));
    EXPECT_TRUE(log.contains("Не удалось загрузить libusb " + empty.path()));
    EXPECT_EQ(ports, (UsbList{{L"USB$1-2", L"USB: 1-2"}}));
}

// A /sys/class/tty of our own: entries with or without a kernel driver link.
class FakeTtyTree
{
public:
    FakeTtyTree()
    {
        fs::create_directories(root() + "/tty");
        fs::create_directories(root() + "/dev");
        tree.sysClassTty = root() + "/tty";
        tree.dev = root() + "/dev";
        // A plain function pointer cannot carry the tree with it, so the UART types sit in a
        // static map. That map outlives each tree and is emptied here for the next test.
        tree.uartType = &uartOf;
        uarts().clear();
    }
    std::string root() const { return folder.path(); }
    // Builds what the kernel shows: tty/NAME/device/driver is a link to the driver's folder, and
    // the last part of its target is the driver's name. Without a driver the device folder exists
    // but has no link. Several entries may share one driver.
    void add(const std::string &name, const char *driver = nullptr)
    {
        fs::create_directories(root() + "/tty/" + name + "/device");
        if (driver) {
            fs::create_directories(root() + "/drivers/" + driver);
            fs::create_directory_symlink(root() + "/drivers/" + driver, root() + "/tty/" + name + "/device/driver");
        }
    }
    // The UART type the driver reports for a device node (-1: cannot be asked).
    static std::map<std::string, int> &uarts()
    {
        static std::map<std::string, int> types;
        return types;
    }
    static int uartOf(const std::string &path)
    {
        // Cuts the path down to the node name, so a path ending in /dev/ttyS0 is looked up as
        // ttyS0. Names without an entry give -1, the same as a node that cannot be asked.
        const auto found = uarts().find(path.substr(path.rfind('/') + 1));
        return found == uarts().end() ? -1 : found->second;
    }

    TempFolder folder;
    TtyTree tree;
};

TEST(SerialDiscovery, PresentSerialPortsAndTheHundredNames)
{
    FakeTtyTree t;
    for (const char *name : {"ttyS0", "ttyS1", "ttyS2", "ttyS3"})
        t.add(name, "serial8250");
    // Under serial8250 a port counts only if its UART type is above 0, so ttyS1 to ttyS3 drop out,
    // whether the type is 0 or cannot be asked. ttyS100 has no entry here and would give -1, yet
    // it is listed, because its driver is not put to this test.
    t.uarts() = {{"ttyS0", 4}, {"ttyS1", 0}, {"ttyS2", 0}, {"ttyS3", -1}};  // one real UART
    t.add("ttyS5");                  // no driver link
    t.add("ttyS100", "dw-apb-uart"); // another driver: no UART test
    t.add("ttyUSB0", "ftdi_sio");

    std::map<int, std::wstring> present;
    Nox::Utils::System::existedSerialPortsList(present, t.tree);
    EXPECT_EQ(present, (std::map<int, std::wstring>{{0, L"COM0: serial8250"}, {100, L"COM100: dw-apb-uart"}}));

    // The full list is rebuilt from scratch, so the stale 500 goes. It holds the numbers 0 to 99,
    // with the driver added to the text of ports that are present; COM100 is present but out of
    // range.
    std::map<int, std::wstring> all{{500, L"stale"}};
    Nox::Utils::System::serialPortsList(all, t.tree);
    // This must come before the lookups below, since operator[] would insert a missing number and
    // change the size.
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all[0], L"COM0: serial8250");
    EXPECT_EQ(all[1], L"COM1");
    EXPECT_EQ(all[99], L"COM99");
    EXPECT_EQ(all.count(100), 0u);

    // No tree at all: nothing present, still the hundred names.
    TtyTree none = t.tree;
    // Only the path differs from the first tree. present still holds two entries at this point, so
    // the empty result shows that the list is cleared even when the folder cannot be read.
    none.sysClassTty = t.root() + "/absent";
    Nox::Utils::System::existedSerialPortsList(present, none);
    EXPECT_TRUE(present.empty());
    Nox::Utils::System::serialPortsList(all, none);
    EXPECT_EQ(all.size(), 100u);
    EXPECT_EQ(all[0], L"COM0");
}

TEST(SerialDiscovery, OtherTtyDevicesLeaveOutConsolesAndSerialPorts)
{
    FakeTtyTree t;
    t.add("ttyUSB0", "ftdi_sio");
    t.add("ttyACM0", "cdc_acm");
    t.add("rfcomm0");                 // Bluetooth serial link: no driver needed
    t.add("tty0");
    t.add("tty1", "vt");              // a console even with a driver
    t.add("console");
    t.add("ptmx");
    t.add("ttyS0", "serial8250");
    t.add("ttyAMA0", "serial8250");  // a standard UART driver with no UART
    t.add("ttyMFD0", "serial8250");
    t.add("ttyprintk");
    // ttyAMA0 and ttyMFD0 have the same driver and differ only in the type: 0 leaves the first
    // out, 4 keeps the second. ttyS0 has a UART too, but it belongs to the serial port list and
    // must not appear twice.
    t.uarts() = {{"ttyS0", 4}, {"ttyAMA0", 0}, {"ttyMFD0", 4}};
    std::map<std::wstring, std::wstring> devices{{L"old", L"old"}};
    Nox::Utils::System::existedTtyDevicesList(devices, t.tree);
    EXPECT_EQ(devices, (std::map<std::wstring, std::wstring>{{L"rfcomm0", L"rfcomm0"},
                                                              {L"ttyACM0", L"ttyACM0"},
                                                              {L"ttyMFD0", L"ttyMFD0"},
                                                              {L"ttyUSB0", L"ttyUSB0"}}));
}

TEST(SerialDiscovery, TheUartProbeAsksTheDeviceNodeAndSkipsWhatItCannotAsk)
{
    // A pseudo-terminal stands in for the node: it answers no serial request.
    int master = -1, slave = -1;
    char name[256] = {};
    // Both ends stay open until the checks are done, because the node behind name goes away with
    // the master.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    FakeTtyTree t;
    // Puts the real probe in place of the map, so the nodes under the tree's dev folder are really
    // opened and asked.
    t.tree.uartType = &TtyTree::probeUart;
    t.add("ttyS0", "serial8250");
    t.add("ttyS1", "serial8250");  // no node at all
    fs::create_symlink(name, t.tree.dev + "/ttyS0");
    EXPECT_EQ(TtyTree::probeUart(t.tree.dev + "/ttyS0"), -1);
    EXPECT_EQ(TtyTree::probeUart(t.tree.dev + "/ttyS1"), -1);
    std::map<int, std::wstring> present;
    Nox::Utils::System::existedSerialPortsList(present, t.tree);
    // An unanswered probe counts as no UART, so neither serial8250 port is listed.
    EXPECT_TRUE(present.empty());
    ::close(slave);
    ::close(master);
}

TEST(SerialDiscovery, TheRealTreeGivesWellFormedLists)
{
    // The system's /sys/class/tty, but device nodes from an empty folder, so that
    // no real serial device is ever opened.
    const TempFolder noNodes;
    TtyTree real;
    real.dev = noNodes.path();
    std::map<int, std::wstring> all;
    Nox::Utils::System::serialPortsList(all, real);
    ASSERT_EQ(all.size(), 100u);
    const std::wregex text(L"COM([0-9]+)(: .+)?");
    for (const auto &entry : all) {
        std::wsmatch m;
        ASSERT_TRUE(std::regex_match(entry.second, m, text)) << entry.first;
        // The number in the text must be the key itself: COM7 stands under 7.
        EXPECT_EQ(std::stoi(m[1].str()), entry.first);
    }
    std::map<std::wstring, std::wstring> devices;
    Nox::Utils::System::existedTtyDevicesList(devices, real);
    for (const auto &entry : devices) {
        const std::string name = Nox::Utils::Encodings::wstr_to_utf8(entry.first);
        EXPECT_EQ(entry.first, entry.second);
        EXPECT_TRUE(fs::exists("/sys/class/tty/" + name)) << name;
        // Virtual consoles such as tty1 and serial ports such as ttyS0 have no place in this list.
        EXPECT_FALSE(std::regex_search(name, std::regex("^ttyS?[0-9]"))) << name;
        EXPECT_NE(name, "console");
        EXPECT_NE(name, "ptmx");
        // Bluetooth serial links are listed without a driver, so the link is asked only of the
        // other names.
        if (name.rfind("rfcomm", 0) != 0) {
            EXPECT_TRUE(fs::is_symlink("/sys/class/tty/" + name + "/device/driver")) << name;
        }
    }
}

}  // namespace
