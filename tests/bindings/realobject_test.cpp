// The C functions over the real driver object, called from C: versions, the
// text copy rule, stored results, and scanner data from an emulated register
// reaching the C caller's functions.
#include "cclient.h"
#include "driverlog.h"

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

}  // namespace
