// The display and input ports over a driver object connected to the register
// model: the raw-data path, what opening and closing each port does to the
// object, and the handles that stay the same across register drivers.
#include "commandtest.h"

#include "noxerror.h"
#include "operationslot.h"
#include "regnports.h"
#include "settings.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <mutex>
#include <type_traits>

namespace Result = Nox::Result;
using Nox::Regn::DisplayPort;
using Nox::Regn::InputPort;

namespace {

// Drives the display and input ports through their abstract interfaces and watches the effect on
// the driver object and on the commands the emulated register receives. The object hands out both
// ports as untyped pointers, which the fixture turns back into typed references. The display port
// opens and closes the whole device and writes through the raw-data command, while the input port
// switches the scanner mode alone. The last tests cover an object without settings, handles that
// outlive a change of register driver, and the layout of the virtual tables.
constexpr int kModel = 27;
constexpr uint8_t kRawData = 0x8F;

struct RecordingScanner : Nox::AbstractScannerEventHandler {
    int on_data_event(const unsigned char *data, int length) override
    {
        // The test polls got() while data may still be arriving, so both sides take the lock, and
        // got() returns a copy rather than a reference into the changing vector.
        std::lock_guard<std::mutex> lock(mutex);
        received.insert(received.end(), data, data + length);
        return 0;
    }
    Bytes got() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    mutable std::mutex mutex;
    Bytes received;
};

class Ports : public ::testing::Test
{
protected:
    IRegn &regn() { return rig.regn(); }
    DisplayPort &display()
    {
        void *port = nullptr;
        EXPECT_EQ(regn().get_ClsPtr(&port), 0);
        // The pointer is read back as the interface type first and cast down from there. Casting a
        // void pointer straight to the derived class is right only if both share one address.
        return *static_cast<DisplayPort *>(static_cast<AbstractDataDest *>(port));
    }
    InputPort &input()
    {
        void *port = nullptr;
        EXPECT_EQ(regn().get_ScannerPortHandler(&port), 0);
        return *static_cast<InputPort *>(static_cast<AbstractDeviceController *>(port));
    }
    bool enabled() { return intOf(regn(), &IRegn::get_DeviceEnabled) != 0; }
    CommandRig rig{kModel};
};

}  // namespace

TEST_F(Ports, DisplayWritesOnTheRawDataPathOfItsPort)
{
    ASSERT_TRUE(rig.reg.enabled);
    AbstractDataDest &port = display();
    const unsigned char escape[] = {0x1B, 0x40};

    Settings settings;
    settings.set(L"RegnPort", 2);
    EXPECT_EQ(port.init(settings), 0);
    EXPECT_EQ(port.write(escape, 2), 2) << outcomeOf(regn()).code;
    // The command is the code, the port number from the settings, then the bytes unchanged.
    EXPECT_EQ(rig.sent.fresh(kRawData), (std::vector<Bytes>{{kRawData, 0x02, 0x1B, 0x40}}));
    // A write goes by way of the object's own properties, so it replaces the SlotNumber and
    // CommandBuffer a caller had set.
    EXPECT_EQ(intOf(regn(), &IRegn::get_SlotNumber), 2);
    EXPECT_EQ(textOf(regn(), &IRegn::get_CommandBuffer), L"1B 40");

    // Nothing to send, or nothing sound to send: no command at all.
    EXPECT_EQ(port.write(escape, 0), 0);
    EXPECT_EQ(port.write(nullptr, 0), 0);
    // A null pointer is fine with length 0, as above, but not with length 2. A negative length is
    // refused even when the pointer is good.
    EXPECT_EQ(port.write(escape, -1), Result::BadValue);
    EXPECT_EQ(port.write(nullptr, 2), Result::BadValue);
    EXPECT_TRUE(rig.sent.fresh(kRawData).empty());

    // Without the setting the port is 0 again.
    EXPECT_EQ(port.init(Settings()), 0);
    // Applying settings without RegnPort resets the number; the 2 from the earlier init is not
    // kept.
    EXPECT_EQ(port.write(escape, 1), 1);
    EXPECT_EQ(rig.sent.fresh(kRawData), (std::vector<Bytes>{{kRawData, 0x00, 0x1B}}));
}

TEST_F(Ports, DisplayOpensAndClosesTheWholeDevice)
{
    ASSERT_TRUE(rig.reg.enabled);
    AbstractDataDest &port = display();
    const unsigned char byte = 0x0C;
    EXPECT_TRUE(port.enabled());
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(port.enabled());
    // Closing the display port disabled the object itself, so the write fails before any command
    // goes out.
    EXPECT_EQ(port.write(&byte, 1), Result::NotEnabled);
    EXPECT_TRUE(rig.sent.fresh(kRawData).empty());

    EXPECT_EQ(port.open(), 0) << outcomeOf(regn()).code;
    EXPECT_TRUE(enabled());
    EXPECT_EQ(port.write(&byte, 1), 1);
}

TEST_F(Ports, InputSwitchesOnlyTheScannerMode)
{
    ASSERT_TRUE(rig.reg.enabled);
    RecordingScanner scanner;
    // The handler lives on this test's stack while the object belongs to the fixture and outlives
    // it, which is why it is detached again at the end.
    ASSERT_EQ(regn().put_ScannerEventHandler(&scanner), 0);
    AbstractDeviceController &port = input();

    EXPECT_EQ(port.open(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(intOf(regn(), &IRegn::get_ScannerMode), 1);
    EXPECT_EQ(port.enabled(), 1);
    // Opening returns before the emulator necessarily has a task to answer on, so the push has to
    // wait for one.
    ASSERT_TRUE(waitUntil([&] { return rig.reg.emulator.asyncTask() >= 0; }));
    // The leading 0xFE does not reach the handler; the three bytes after it do.
    rig.reg.emulator.push({0xFE, '4', '6', '0'});
    EXPECT_TRUE(waitUntil([&] { return scanner.got() == Bytes{'4', '6', '0'}; }));

    EXPECT_EQ(port.close(), 0);
    EXPECT_EQ(intOf(regn(), &IRegn::get_ScannerMode), 0);
    // Unlike the display port, closing this one leaves the device enabled.
    EXPECT_TRUE(enabled());
    ASSERT_EQ(regn().put_ScannerEventHandler(nullptr), 0);
}

TEST(PortsWithoutSettings, OpeningFailsWithTheObjectsCode)
{
    // An object that never took settings still hands out both ports, and the failure comes from
    // the operations instead.
    Nox::Regn::Regn regn;
    void *display = nullptr, *input = nullptr;
    ASSERT_EQ(regn.get_ClsPtr(&display), 0);
    ASSERT_EQ(regn.get_ScannerPortHandler(&input), 0);
    EXPECT_EQ(static_cast<AbstractDataDest *>(display)->open(), Result::NotEnabled);
    EXPECT_EQ(static_cast<AbstractDeviceController *>(input)->open(), Result::NotEnabled);
    EXPECT_EQ(static_cast<AbstractDeviceController *>(input)->enabled(), 0);
    const unsigned char byte = 0x0C;
    EXPECT_EQ(static_cast<AbstractDataDest *>(display)->write(&byte, 1), Result::NotEnabled);
}

TEST_F(Ports, HandlesStayTheSameAcrossRegisterDrivers)
{
    ASSERT_TRUE(rig.reg.enabled);
    void *display = nullptr, *input = nullptr;
    ASSERT_EQ(regn().get_ClsPtr(&display), 0);
    ASSERT_EQ(regn().get_ScannerPortHandler(&input), 0);

    // The settings applied again make a new register driver.
    std::vector<wchar_t> text(size_t(regn().get_DeviceSettings(nullptr, 0)));
    regn().get_DeviceSettings(text.data(), int(text.size()));
    ASSERT_EQ(regn().put_DeviceSettings(text.data()), 0);
    ASSERT_NE(rig.reg.regn->testDriver(), nullptr);

    void *displayAfter = nullptr, *inputAfter = nullptr;
    ASSERT_EQ(regn().get_ClsPtr(&displayAfter), 0);
    ASSERT_EQ(regn().get_ScannerPortHandler(&inputAfter), 0);
    // A caller may therefore keep a port pointer across a change of settings and need not fetch it
    // again.
    EXPECT_EQ(displayAfter, display);
    EXPECT_EQ(inputAfter, input);
    EXPECT_EQ(regn().get_ClsPtr(nullptr), 0);
}

// Outside binaries call both ports through their slots: the operations first,
// in this order, the destructor after them.
TEST(PortSlots, OperationsInTheirSlots)
{
    // The first entry of a table is slot 0 here (no destructor before it).
    auto slot = [](auto member) { return operationSlot(member) + 2; };
    EXPECT_EQ(slot(&DisplayPort::write), 0);
    EXPECT_EQ(slot(&DisplayPort::init), 1);
    EXPECT_EQ(slot(&DisplayPort::open), 2);
    EXPECT_EQ(slot(&DisplayPort::close), 3);
    EXPECT_EQ(slot(&DisplayPort::enabled), 4);
    EXPECT_EQ(slot(&InputPort::open), 0);
    EXPECT_EQ(slot(&InputPort::close), 1);
    EXPECT_EQ(slot(&InputPort::enabled), 2);
    // With no virtual destructor in the interface, the derived class adds its own after the
    // inherited operations. Declaring one in the interface would move the slots checked above. It
    // also means an InputPort must not be deleted through an AbstractDeviceController pointer.
    static_assert(std::is_polymorphic<AbstractDeviceController>::value &&
                      !std::has_virtual_destructor<AbstractDeviceController>::value &&
                      std::has_virtual_destructor<InputPort>::value && std::has_virtual_destructor<DisplayPort>::value,
                  "destructors after the operations");
}
