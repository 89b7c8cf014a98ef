// The integer setters of layout, barcodes, channels, receipts and reports, in
// process: every row of the setter table, and the members that differ.
#include "driverlog.h"
#include "noxerror.h"
#include "objecttest.h"
#include "propertyid.h"
#include "regnsetters_int.h"
#include "scripteddriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using Nox::Regn::IRegn;
using Nox::Regn::PropertyId;
using Nox::Regn::Regn;

namespace {

// Initialised at namespace scope, so the call has run before the first test body starts.
const std::string logFolder = logIntoTempFolder(3);

// The number the scripted model is registered under; configure() with it gives the object a
// register driver that records its calls in the script.
constexpr int kScripted = 27;
// A number with no register driver behind it: after configure() with it, testDriver() returns
// null.
constexpr int kUnknownModel = 66;

typedef int (IRegn::*Setter)(int);
typedef int (IRegn::*Getter)(int *);

// The table test skips DoubleHeight, whose stored value differs from the argument. It checks Plain
// and Forwarded rows alike.
enum class Form { Plain, DoubleHeight, Forwarded };

// The interface's getter of a member, where it has one.
#define REGN_TEST_GETTER_OF(member, id, form) \
    template <class R> \
    auto getterOf_##member(int)->decltype(&R::get_##member) \
    { \
        return &R::get_##member; \
    } \
    template <class R> \
    Getter getterOf_##member(long) \
    { \
        return nullptr; \
    }
// Two overloads per member, both called with the int 0. Where the interface has the getter, the
// int overload is an exact match and wins. Where it has not, the decltype drops that overload and
// the long one, reached by conversion, returns null.
REGN_INT_SETTERS(REGN_TEST_GETTER_OF)
#undef REGN_TEST_GETTER_OF

struct Row {
    const char *member;
    Setter put;
    // Null when the interface has no such getter; the test then ends its check at the stored
    // property.
    Getter get;
    PropertyId::Id id;
    Form form;
};

// Built from the same macro list as the getter lookups above, so a setter added to that list is
// tested with no change here.
const Row rows[] = {
#define REGN_TEST_ROW(member, id, form) \
    {#member, &IRegn::put_##member, getterOf_##member<IRegn>(0), PropertyId::id, Form::form},
    REGN_INT_SETTERS(REGN_TEST_ROW)
#undef REGN_TEST_ROW
};

// Members whose getters are built with the other flag and mode accessors: read
// back through the property table until then.
const std::set<std::string> readThroughTable{"WiFiMode", "WiFiConnectionType", "WiFiPort", "FiscalPropertyUser"};

int resultCode(IRegn &regn)
{
    int code = 0;
    regn.get_ResultCode(&code);
    return code;
}

class IntSetters : public ::testing::Test
{
protected:
    IntSetters() : model(script, kScripted), regn(new Regn) {}

    // Reads the stored value past the interface, so a setter is checked even where it has no
    // getter.
    Value &property(PropertyId::Id id) { return regn->testProperties()(id); }
    // Leaves a failure in the error record: a command on a device not enabled.
    void failACommand()
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(regn->Beep(), -1);
        ASSERT_EQ(resultCode(*regn), Nox::Result::NotEnabled);
    }

    // The order of these members matters. They are destroyed in reverse, so the object and its
    // driver go first, while the script that the driver writes to still exists.
    Script script;
    ScriptedModel model;
    std::unique_ptr<Regn> regn;
};

// Each pass starts from a failure in the error record, so a result code of 0 afterwards shows that
// the setter cleared it, not that the record was empty all along.
TEST_F(IntSetters, EveryMemberStoresItsValueAsGiven)
{
    configure(*regn, kScripted);
    const DriverLog log;
    for (const Row &row : rows) {
        if (row.form == Form::DoubleHeight)
            continue;
        // Negative and large values pass through unchanged, with no range check. The 0 comes after
        // 71, so a setter that ignored 0 would leave 71 and fail.
        for (int value : {7, -1, 12, 71, 0}) {
            SCOPED_TRACE(std::string(row.member) + " " + std::to_string(value));
            failACommand();
            EXPECT_EQ((regn.get()->*row.put)(value), 0);
            EXPECT_EQ(resultCode(*regn), 0);
            EXPECT_EQ(property(row.id).toWString(), std::to_wstring(value));
            EXPECT_TRUE(log.contains(">> put_" + std::string(row.member) + "() " + std::to_string(value)));
            if (!row.get || readThroughTable.count(row.member))
                continue;
            // A number that is not among the tested values, so a getter that leaves its argument
            // untouched is noticed.
            int read = 12345;
            EXPECT_EQ((regn.get()->*row.get)(&read), 0);
            EXPECT_EQ(read, value);
        }
    }
}

// The setter stores a height and not its argument: a nonzero value becomes 1 and zero becomes 2,
// so 5 is stored as "1" and 0 as "2". The object is not configured here, so the setter has to work
// without a driver.
TEST_F(IntSetters, FontDoubleHeightWritesTheReceiptFontHeight)
{
    const DriverLog log;
    const struct {
        int value;
        const wchar_t *stored;
    } cases[] = {{1, L"1"}, {5, L"1"}, {-1, L"1"}, {0, L"2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        failACommand();
        EXPECT_EQ(regn->put_FontDblHeight(c.value), 0);
        EXPECT_EQ(resultCode(*regn), 0);
        EXPECT_EQ(property(PropertyId::ReceiptFontHeight).toWString(), std::wstring(c.stored));
        EXPECT_TRUE(log.contains(">> put_FontDblHeight() " + std::to_string(c.value)));
    }
    // One property for both setters: the last call wins.
    regn->put_FontDblHeight(1);
    // This setter stores its argument as given, so 0 stays 0 here, while the same 0 passed to
    // put_FontDblHeight below is stored as 2.
    regn->put_ReceiptFontHeight(0);
    EXPECT_EQ(property(PropertyId::ReceiptFontHeight).toWString(), std::wstring(L"0"));
    regn->put_FontDblHeight(0);
    EXPECT_EQ(property(PropertyId::ReceiptFontHeight).toWString(), std::wstring(L"2"));
}

// The four modes and the register-driver operation each reaches.
const struct Forwarder {
    const char *member;
    Setter put;
    PropertyId::Id id;
    // The operation's name as the script records it; the call's entry is this name, a space and
    // the value, such as "setModemMode 2".
    const char *handOver;
} forwarders[] = {
    {"ScannerMode", &IRegn::put_ScannerMode, PropertyId::ScannerMode, "setScannerMode"},
    {"PinPadMode", &IRegn::put_PinPadMode, PropertyId::PinPadMode, "setPinPadMode"},
    {"ModemMode", &IRegn::put_ModemMode, PropertyId::ModemMode, "setModemMode"},
    {"WiFiMode", &IRegn::put_WiFiMode, PropertyId::WiFiMode, "setWiFiMode"},
};

TEST_F(IntSetters, ModesReachTheRegisterDriver)
{
    configure(*regn, kScripted);
    for (const Forwarder &f : forwarders) {
        SCOPED_TRACE(f.member);
        // configure() itself hands the modes over, and each round adds a call. Without the
        // clearing, the comparison with a single entry would fail.
        script.calls.clear();
        EXPECT_EQ((regn.get()->*f.put)(2), 0);
        EXPECT_EQ(property(f.id).toWString(), std::wstring(L"2"));
        EXPECT_EQ(script.calls, std::vector<std::string>{std::string(f.handOver) + " 2"});
    }
}

TEST_F(IntSetters, ARefusedModeStaysStoredWithTheFailure)
{
    configure(*regn, kScripted);
    // Set once and left in place, so each of the four setters in the loop meets the failure.
    script.failMode = [] { Nox::raiseError(Nox::Result::NoLink, Nox::Param::None, L""); };
    const DriverLog log;
    for (const Forwarder &f : forwarders) {
        SCOPED_TRACE(f.member);
        EXPECT_EQ((regn.get()->*f.put)(1), -1);
        const Outcome o = outcomeOf(*regn);
        EXPECT_EQ(o.code, Nox::Result::NoLink);
        EXPECT_EQ(o.description, L"Нет связи");
        // The value is kept although the driver refused it: the setter returns -1, yet the
        // property reads 1.
        EXPECT_EQ(property(f.id).toWString(), std::wstring(L"1"));
    }
    EXPECT_TRUE(log.contains("Объекту (" + addressText(regn.get()) + ") присвоен код ошибки -1 (Нет связи)"))
        << log.text();
}

TEST_F(IntSetters, WithoutARegisterDriverValuesWaitForTheNextOne)
{
    configure(*regn, kUnknownModel);
    ASSERT_EQ(regn->testDriver(), nullptr);
    // Scanner 1, pin pad 2, modem 0, Wi-Fi 2.
    const int values[] = {1, 2, 0, 2};
    // Walks in step with the forwarders, so the values must stand in the same order and number as
    // that table.
    const int *value = values;
    for (const Forwarder &f : forwarders) {
        SCOPED_TRACE(f.member);
        EXPECT_EQ((regn.get()->*f.put)(*value), 0);
        EXPECT_EQ(property(f.id).toWString(), std::to_wstring(*value));
        ++value;
    }
    // Guarded by the register driver once, it stores all the same.
    EXPECT_EQ(regn->put_DiscountType(1), 0);
    EXPECT_EQ(property(PropertyId::DiscountType).toWString(), std::wstring(L"1"));
    // The setter returned 0, yet the record reads InitFailed while the object has no register
    // driver. The return value and the record need not agree.
    EXPECT_EQ(resultCode(*regn), Nox::Result::InitFailed);

    script.calls.clear();
    // Applying a known model creates a driver, which is then given the values stored while there
    // was none.
    configure(*regn, kScripted);
    ASSERT_NE(regn->testDriver(), nullptr);
    // The hand-over has its own order, whatever the order of the setter calls: modem comes before
    // pin pad, though the pin pad was set first.
    const std::vector<std::string> handOver{"setScannerMode 1", "setScannerEventHandler", "setModemMode 0",
                                            "setPinPadMode 2", "setWiFiMode 2"};
    ASSERT_GE(script.calls.size(), handOver.size());
    // Only the tail is compared, since other calls may come before the hand-over. The size check
    // above keeps the iterator arithmetic inside the vector.
    EXPECT_EQ(std::vector<std::string>(script.calls.end() - long(handOver.size()), script.calls.end()), handOver);
}

}  // namespace
