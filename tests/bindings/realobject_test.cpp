// The C functions over the real driver object, called from C: versions, the
// text copy rule, stored results, and scanner data from an emulated register
// reaching the C caller's functions.
#include "cclient.h"
#include "driverlog.h"
#include "emulatorprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string logFolder = logIntoTempFolder(3);

class RealObject : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(cclient_open(REGN_LIBRARY), 0) << cclient_error(); }
    void SetUp() override
    {
        handle = cclient_create(15);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { cclient_release(&handle); }

    int call(const char *name, CClientKind kind, const CClientArguments &a)
    {
        int found = 0;
        const int result = cclient_call(name, kind, handle, &a, &found);
        EXPECT_TRUE(found) << name;
        return result;
    }
    int intOf(const char *getter)
    {
        int value = 12345;
        CClientArguments a{};
        a.intOuts[0] = &value;
        EXPECT_EQ(call(getter, CCLIENT_INT_GETTER, a), 0) << getter;
        return value;
    }
    int command(const char *name) { return call(name, CCLIENT_COMMAND, CClientArguments{}); }
    int putSetting(const wchar_t *name, int value)
    {
        CClientArguments a{};
        a.name = name;
        a.ints[0] = value;
        return call("put_DeviceSingleSettingAsInt", CCLIENT_SETTING_INT_PUTTER, a);
    }
    int putSetting(const wchar_t *name, const wchar_t *value)
    {
        CClientArguments a{};
        a.name = name;
        a.text = value;
        return call("put_DeviceSingleSettingAsBuff", CCLIENT_SETTING_TEXT_PUTTER, a);
    }

    void *handle = nullptr;
};

TEST_F(RealObject, InterfaceVersionsAndRelease)
{
    EXPECT_EQ(cclient_create(14), nullptr);
    void *any = cclient_create(-1);
    EXPECT_NE(any, nullptr);
    cclient_release(&any);
    EXPECT_EQ(any, nullptr);
}

// The release empties the caller's handle, so releasing through it again, or
// through no handle at all, does nothing.
TEST_F(RealObject, ReleasedTwiceThroughItsHandle)
{
    void *object = cclient_create(15);
    ASSERT_NE(object, nullptr);
    cclient_release(&object);
    EXPECT_EQ(object, nullptr);
    cclient_release(&object);
    EXPECT_EQ(object, nullptr);
    cclient_release(nullptr);
}

TEST_F(RealObject, VersionTextFollowsTheCopyRule)
{
    const std::wstring version = L"9.12.3.6332";
    const int n = int(version.size()) + 1;
    CClientArguments a{};
    EXPECT_EQ(call("get_Version", CCLIENT_TEXT_GETTER, a), n);

    std::wstring buffer(size_t(n + 2), L'#');
    a.buffer = &buffer[0];
    a.size = n;
    EXPECT_EQ(call("get_Version", CCLIENT_TEXT_GETTER, a), n);
    EXPECT_EQ(buffer, version + L'\0' + L"##");

    buffer.assign(size_t(n), L'#');
    a.size = 3;
    EXPECT_EQ(call("get_Version", CCLIENT_TEXT_GETTER, a), n);
    EXPECT_EQ(buffer.substr(0, 4), std::wstring(L"9.") + L'\0' + L'#');
}

TEST_F(RealObject, ResultCodeOfTheLastApplication)
{
    // A new object has a register driver for the default model.
    EXPECT_EQ(intOf("get_ResultCode"), 0);
    // A model without a register driver: the object is left without one.
    EXPECT_EQ(putSetting(L"Model", 66), 0);
    command("ApplySingleSettings");
    EXPECT_EQ(intOf("get_ResultCode"), -23);
}

TEST_F(RealObject, RefusedDateLeavesItsResultAndBadParameter)
{
    CClientArguments a{};
    a.ints[0] = 1;
    a.ints[1] = 1;
    a.ints[2] = 1997;
    EXPECT_EQ(call("put_Date", CCLIENT_DATETIME_PUTTER, a), -1);
    EXPECT_EQ(intOf("get_ResultCode"), -6);
    EXPECT_EQ(intOf("get_BadParam"), -17);
}

std::string scanned(int scanner)
{
    unsigned char bytes[256];
    const int n = cclient_scanned(scanner, bytes, sizeof bytes);
    return std::string(reinterpret_cast<char *>(bytes), size_t(n));
}

// A register on loopback TCP (protocol version 2) whose scanner sends data in
// front of a command's answer; the C caller's functions follow the handle.
class ScannerData : public RealObject
{
protected:
    void SetUp() override
    {
        RealObject::SetUp();
        ASSERT_TRUE(emulator.started());
        ASSERT_EQ(putSetting(L"Model", 27), 0);
        ASSERT_EQ(putSetting(L"Protocol", 1), 0);
        ASSERT_EQ(putSetting(L"AccessPassword", 0), 0);
        ASSERT_EQ(putSetting(L"Port", L"TCPIP"), 0);
        ASSERT_EQ(putSetting(L"IPAddress", L"127.0.0.1"), 0);
        ASSERT_EQ(putSetting(L"IPPort", emulator.port()), 0);
        ASSERT_EQ(command("ApplySingleSettings"), 0) << intOf("get_ResultCode");
        CClientArguments on{};
        on.ints[0] = 1;
        ASSERT_EQ(call("put_DeviceEnabled", CCLIENT_INT_PUTTER, on), 0) << intOf("get_ResultCode");
        ASSERT_EQ(call("put_ScannerMode", CCLIENT_INT_PUTTER, on), 0) << intOf("get_ResultCode");
        cclient_forget_scans();
    }
    void TearDown() override
    {
        // The driver goes before the register it talks to.
        RealObject::TearDown();
    }

    int useScanner(int scanner)
    {
        CClientArguments a{};
        a.scanner = scanner;
        return call("put_ScannerEventHandlerFunc", CCLIENT_SCANNER_FUNCTION, a);
    }
    // The scanner's bytes come in front of a mode read's answer; the driver
    // hands them over before the read returns. The read's own result does not
    // matter here.
    void scanDuringACommand(const std::string &hexBytes)
    {
        ASSERT_EQ(emulator.control("scanner " + hexBytes), "ok scanner");
        command("GetCurrentMode");
    }

    EmulatorProcess emulator{{REGN_EMULATOR, "--tcp", "--protocol", "2", "--log", logFolder + "/emulator.log"}};
};

TEST_F(ScannerData, ReachTheFunctionOfTheLatestCall)
{
    ASSERT_EQ(useScanner(1), 0);
    scanDuringACommand("34 32");
    EXPECT_EQ(scanned(1), "42");

    // The second function takes over the same handler: only it hears from now on.
    ASSERT_EQ(useScanner(2), 0);
    scanDuringACommand("35");
    EXPECT_EQ(scanned(1), "42");
    EXPECT_EQ(scanned(2), "5");

    // No function: the data are dropped.
    ASSERT_EQ(useScanner(0), 0);
    scanDuringACommand("36");
    EXPECT_EQ(cclient_scans(1) + cclient_scans(2), 2);
}

TEST_F(ScannerData, HandlerTakenAwayIsHandedOverAgain)
{
    ASSERT_EQ(useScanner(2), 0);
    // The driver lets go of the handler: its function stays set but hears nothing.
    CClientArguments none{};
    EXPECT_EQ(call("put_ScannerEventHandler", CCLIENT_SCANNER_HANDLER, none), 0);
    scanDuringACommand("37");
    EXPECT_EQ(cclient_scans(2), 0);

    ASSERT_EQ(useScanner(1), 0);
    scanDuringACommand("38");
    EXPECT_EQ(scanned(1), "8");
    EXPECT_EQ(cclient_scans(2), 0);
}

}  // namespace
