// Fiscal properties through the interface: compound tags formed inside the
// object, properties written to and read from the register's fiscal storage,
// commands passed through to it.
#include "commandtest.h"

#include "abstractregndriver.h"
#include "noxerror.h"
#include "propertyid.h"

#include <gtest/gtest.h>

#include <functional>

namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;

namespace {

// Models 57 and 27 stand for the two sides of the split tested here: under 57 the property and
// storage commands are carried out, under 27 the same calls end in NotSupported while forming goes
// on working.
constexpr int kStorageModel = 57;
constexpr int kClassicModel = 27;
enum : uint8_t { WriteProperty = 0xE8, StorageCommand = 0xA4 };
// The register holding the fiscal document format, and a format that takes
// the newer registration commands.
enum { kFormatRegister = 54, kFormatVersion = 2 };

// Two member records end to end, each a tag and a length of two bytes, low byte first, then the
// value. 06 04 is 0x0406 = 1030 with length 3 and "abc"; 37 04 is 0x0437 = 1079 with length 4 and
// 100 = 0x64. Together 7 + 8 = 15 bytes.
const wchar_t kCompound[] = L"06 04 03 00 61 62 63 37 04 04 00 64 00 00 00";

// Only sets the three properties a fiscal command works from. They stay set after the command, so
// a test may describe a tag once and run several commands on it.
void describe(IRegn &regn, int number, int type, const wchar_t *value)
{
    regn.put_FiscalPropertyNumber(number);
    regn.put_FiscalPropertyType(type);
    regn.put_FiscalPropertyValue(value);
}

// What the result means depends on the state: between Begin and End the tag joins the object's
// list, otherwise it goes to the register driver. While forming, 0 does not vouch for the member,
// since a bad type comes to light only at the end.
int add(IRegn &regn, int number, int type, const wchar_t *value)
{
    describe(regn, number, type, value);
    return regn.AddFiscalProperty();
}

// Every test gets a rig of its own, so neither a forming list nor a stored property carries over
// from one test to the next.
class FiscalCommands : public ::testing::Test
{
protected:
    IRegn &regn() { return rig.regn(); }
    std::wstring value() { return textOf(regn(), &IRegn::get_FiscalPropertyValue); }
    CommandRig rig{kStorageModel};
};

}  // namespace

TEST_F(FiscalCommands, CompoundTagIsFormedWrittenAndReadBack)
{
    ASSERT_TRUE(rig.reg.enabled);
    ASSERT_EQ(regn().BeginFormFiscalProperty(), 0);
    ASSERT_EQ(add(regn(), 1030, 5, L"abc"), 0);
    ASSERT_EQ(add(regn(), 1079, 3, L"100"), 0);
    ASSERT_EQ(regn().EndFormFiscalProperty(), 0);
    EXPECT_EQ(value(), kCompound);
    // Forming asks nothing of the register.
    EXPECT_TRUE(rig.sent.fresh().empty());

    // EndFormFiscalProperty left its text in FiscalPropertyValue, so only number and type change
    // before the write. Type 0 takes the value as hex bytes, which is the form that text already
    // has.
    regn().put_FiscalPropertyNumber(1059);
    regn().put_FiscalPropertyType(0);
    ASSERT_EQ(regn().WriteFiscalProperty(), 0) << outcomeOf(regn()).code;
    // The outer record has the layout of its members: 1059 = 0x0423 gives 23 04, the length 15
    // gives 0F 00, and the fifteen bytes of kCompound follow unchanged.
    const Bytes record{0x23, 0x04, 0x0F, 0x00, 0x06, 0x04, 0x03, 0x00, 0x61, 0x62,
                       0x63, 0x37, 0x04, 0x04, 0x00, 0x64, 0x00, 0x00, 0x00};
    const std::vector<Bytes> written = rig.sent.fresh(WriteProperty);
    ASSERT_EQ(written.size(), 1u);
    // The record starts at the fifth byte of the command; the four bytes before it are not
    // compared.
    EXPECT_EQ(Bytes(written[0].begin() + 4, written[0].end()), record);
    // The emulated register keeps the whole record under its tag, header included.
    rig.reg.model.edit([&](RM::State &s) { EXPECT_EQ(s.fiscalProperties[1059], record); });

    // Emptied first, so that the text compared below can only come from the register. Number and
    // type are still those of the write.
    regn().put_FiscalPropertyValue(L"");
    ASSERT_EQ(regn().ReadFiscalProperty(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(value(), kCompound);
}

TEST_F(FiscalCommands, CompoundTagAddedGoesOutWithTheNextRegistration)
{
    ASSERT_EQ(regn().BeginFormFiscalProperty(), 0);
    ASSERT_EQ(add(regn(), 1030, 5, L"abc"), 0);
    ASSERT_EQ(add(regn(), 1079, 3, L"100"), 0);
    ASSERT_EQ(regn().EndFormFiscalProperty(), 0);
    regn().put_FiscalPropertyNumber(1059);
    regn().put_FiscalPropertyType(0);
    // Forming has ended, so this add goes to the register driver. It succeeds without sending
    // anything: the tag waits there for the next registration.
    ASSERT_EQ(regn().AddFiscalProperty(), 0) << outcomeOf(regn()).code;
    EXPECT_TRUE(rig.sent.fresh().empty());

    // The registration itself belongs to the receipt commands: run it on the
    // register driver the object holds.
    rig.reg.model.setRegister(kFormatRegister, {kFormatVersion, 0, 0, 0x20, 0x03, 0x17});
    Properties &p = rig.reg.regn->testProperties();
    p(Nox::Regn::PropertyId::SummPointPosition) = 2;
    p(Nox::Regn::PropertyId::Summ) = L"10.00";
    p(Nox::Regn::PropertyId::PositionSum) = L"10.00";
    p(Nox::Regn::PropertyId::Name) = L"Хлеб";
    // The driver is called past the interface, so the check is for an exception and not for a
    // result of -1.
    ASSERT_NO_THROW(rig.reg.regn->testDriver()->registration(Nox::Regn::RegSale, 1000, 1000, p));
    // One write, although two members were added: they travel inside the compound record, which is
    // byte for byte the one WriteFiscalProperty sends in the test above.
    const std::vector<Bytes> written = rig.sent.fresh(WriteProperty);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(Bytes(written[0].begin() + 4, written[0].end()),
              (Bytes{0x23, 0x04, 0x0F, 0x00, 0x06, 0x04, 0x03, 0x00, 0x61, 0x62, 0x63, 0x37, 0x04, 0x04, 0x00, 0x64,
                     0x00, 0x00, 0x00}));
}

// Each row: the steps from a new object, then the value text that
// EndFormFiscalProperty leaves (its result 0) or its failure.
TEST_F(FiscalCommands, FormingStates)
{
    using Step = std::function<int(IRegn &)>;
    const Step begin = [](IRegn &r) { return r.BeginFormFiscalProperty(); };
    const Step addA = [](IRegn &r) { return add(r, 1021, 5, L"abc"); };
    const Step addB = [](IRegn &r) { return add(r, 1055, 1, L"2"); };
    // Type 7 is none the encoding takes, yet the add itself returns 0; the row that uses this step
    // expects the failure from the end.
    const Step addBadType = [](IRegn &r) { return add(r, 1055, 7, L"2"); };
    // The sum is 0 when both calls return 0, which is what the loop asks of a step.
    const Step disableEnable = [](IRegn &r) { return r.put_DeviceEnabled(0) + r.put_DeviceEnabled(1); };
    // Turns an expected refusal into a passing step: it gives 0 only if Begin returned -1 while
    // the device was disabled. The device is enabled again before the next step.
    const Step beginDisabled = [](IRegn &r) {
        r.put_DeviceEnabled(0);
        const int result = r.BeginFormFiscalProperty();
        r.put_DeviceEnabled(1);
        return result == -1 ? 0 : 1;
    };
    // The texts the two good members encode to: 1021 = 0x03FD with "abc", and 1055 = 0x041F with
    // the single byte 2.
    const wchar_t *a = L"FD 03 03 00 61 62 63";
    const wchar_t *b = L"1F 04 01 00 02";
    // An endCode of 0 expects the result 0 and endValue as the formed text. Any other endCode
    // expects the result -1, that code as the outcome, and the value left as it was.
    const struct {
        const char *name;
        std::vector<Step> steps;
        int endCode;
        std::wstring endValue;
    } cases[] = {
        {"end without begin", {}, 0, L""},
        {"add outside forming goes to the register", {addA}, 0, L""},
        {"members in order", {begin, addB, addA}, 0, std::wstring(b) + L" " + a},
        {"a tag twice stays twice", {begin, addA, addA}, 0, std::wstring(a) + L" " + a},
        {"begin again starts over", {begin, addA, begin, addB}, 0, b},
        {"forming outlives disabling", {begin, addA, disableEnable}, 0, a},
        {"begin refused while disabled keeps the list", {begin, addA, beginDisabled}, 0, a},
        {"a bad member fails the end", {begin, addA, addBadType}, Result::BadValue, L"kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object and register for each row, because a list left by one row would change the
        // next one's result.
        CommandRig fresh(kStorageModel);
        IRegn &r = fresh.regn();
        ASSERT_TRUE(fresh.reg.enabled);
        for (const Step &step : c.steps)
            ASSERT_EQ(step(r), 0) << outcomeOf(r).code;
        // Set just before the end, so the two kinds of result can be told apart: an end with no
        // members succeeds and empties the value, a failed end leaves "kept".
        r.put_FiscalPropertyValue(L"kept");
        EXPECT_EQ(r.EndFormFiscalProperty(), c.endCode == 0 ? 0 : -1);
        EXPECT_EQ(outcomeOf(r).code, c.endCode);
        EXPECT_EQ(textOf(r, &IRegn::get_FiscalPropertyValue), c.endValue);
        // Holds for the row that adds outside forming too: the driver took the tag, but no
        // property write goes out without a registration.
        EXPECT_TRUE(fresh.sent.fresh(WriteProperty).empty());
    }
}

// The end encodes the whole list on each call and leaves the forming state only when it succeeds.
// A bad member cannot be taken out singly; a new Begin is the way out shown here.
TEST_F(FiscalCommands, FailedEndKeepsTheListAndTheFlag)
{
    ASSERT_EQ(regn().BeginFormFiscalProperty(), 0);
    ASSERT_EQ(add(regn(), 1021, 5, L"abc"), 0);
    ASSERT_EQ(add(regn(), 1055, 7, L"2"), 0);
    regn().put_FiscalPropertyValue(L"before");
    // The second attempt would return 0 with an empty value if the first had dropped the list, so
    // failing twice alike proves that it was kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(regn().EndFormFiscalProperty(), -1);
        const Outcome o = outcomeOf(regn());
        EXPECT_EQ(o.code, Result::BadValue);
        // The outcome names no property, although the bad type once came in through
        // FiscalPropertyType.
        EXPECT_EQ(o.param, Param::None);
        EXPECT_EQ(value(), L"before");
    }
    // Still forming: a further member joins the list, not the register.
    ASSERT_EQ(add(regn(), 1055, 1, L"2"), 0);
    // The good member now stands behind the one of type 7, which is still in the list, so the end
    // fails again.
    EXPECT_EQ(regn().EndFormFiscalProperty(), -1);
    // Begin is allowed while still forming and empties the list. The text below therefore holds
    // tag 1055 alone, without the "abc" member added at the start.
    EXPECT_EQ(regn().BeginFormFiscalProperty(), 0);
    EXPECT_EQ(add(regn(), 1055, 1, L"2"), 0);
    EXPECT_EQ(regn().EndFormFiscalProperty(), 0);
    EXPECT_EQ(value(), L"1F 04 01 00 02");
}

// The text of CommandBuffer becomes the bytes after the command byte, and the bytes of the answer
// come back as hex text in AnswerBuffer.
TEST_F(FiscalCommands, PassedThroughToTheFiscalStorage)
{
    rig.reg.model.setStream(StorageCommand, {{0x01, 0xAB}});
    // Two spaces on purpose: a run of them separates the pieces just as one does, so the bytes
    // sent are 30 and 01.
    regn().put_CommandBuffer(L"30  01");
    ASSERT_EQ(regn().RunFNCommand(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(rig.sent.fresh(StorageCommand), (std::vector<Bytes>{{StorageCommand, 0x30, 0x01}}));
    EXPECT_EQ(textOf(regn(), &IRegn::get_AnswerBuffer), L"01 AB");

    // A piece of one digit: refused before anything is sent, no answer left.
    regn().put_CommandBuffer(L"30 1");
    EXPECT_EQ(regn().RunFNCommand(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
    EXPECT_EQ(outcomeOf(regn()).param, Param::CommandBuffer);
    // The "01 AB" of the exchange before must be gone, so that a caller cannot take an old answer
    // for the result of a failed command.
    EXPECT_EQ(textOf(regn(), &IRegn::get_AnswerBuffer), L"");
    EXPECT_TRUE(rig.sent.fresh().empty());

    // The register's refusal fails the exchange with its code.
    rig.reg.model.failNext(StorageCommand, RM::BadFormat);
    regn().put_CommandBuffer(L"30 01");
    // The buffer is well formed this time, so the command does go out and the code reported is the
    // register's own.
    EXPECT_EQ(regn().RunFNCommand(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadFormat);
    EXPECT_EQ(textOf(regn(), &IRegn::get_AnswerBuffer), L"");
}

// Forming needs nothing from the driver, so it works under a model whose driver refuses the fiscal
// commands.
TEST(FiscalCommandsOfOlderModels, RefusedByTheRegisterDriverWhileFormingWorks)
{
    CommandRig rig(kClassicModel);
    IRegn &regn = rig.regn();
    ASSERT_TRUE(rig.reg.enabled);
    // Set once for the whole test: the refused commands leave these properties alone, and the
    // successful add at the end still uses them.
    describe(regn, 1021, 5, L"abc");
    // A well-formed buffer, so that NotSupported cannot be mistaken for a complaint about the
    // text.
    regn.put_CommandBuffer(L"30");
    const struct {
        const char *name;
        int (IRegn::*command)();
    } refused[] = {
        {"AddFiscalProperty", &IRegn::AddFiscalProperty},     {"WriteFiscalProperty", &IRegn::WriteFiscalProperty},
        {"ReadFiscalProperty", &IRegn::ReadFiscalProperty},   {"ResetFiscalProperties", &IRegn::ResetFiscalProperties},
        {"RunFNCommand", &IRegn::RunFNCommand},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((regn.*c.command)(), -1);
        EXPECT_EQ(outcomeOf(regn).code, Result::NotSupported);
    }
    EXPECT_TRUE(rig.sent.fresh().empty());

    ASSERT_EQ(regn.BeginFormFiscalProperty(), 0);
    // The same call was refused in the loop above. Now that forming has begun, the tag goes to the
    // object's list and the driver is not asked.
    ASSERT_EQ(regn.AddFiscalProperty(), 0);
    ASSERT_EQ(regn.EndFormFiscalProperty(), 0);
    EXPECT_EQ(textOf(regn, &IRegn::get_FiscalPropertyValue), L"FD 03 03 00 61 62 63");
}

// A member in the list and an answer in the buffer are prepared while the device is enabled, so
// that a refused command which touched either would show.
TEST(FiscalCommandsDisabled, EveryCommandFailsAndChangesNothing)
{
    CommandRig rig(kStorageModel);
    IRegn &regn = rig.regn();
    ASSERT_EQ(regn.BeginFormFiscalProperty(), 0);
    ASSERT_EQ(add(regn, 1021, 5, L"abc"), 0);
    rig.reg.model.setStream(StorageCommand, {{0x01, 0xAB}});
    regn.put_CommandBuffer(L"30");
    ASSERT_EQ(regn.RunFNCommand(), 0);
    ASSERT_EQ(regn.put_DeviceEnabled(0), 0);
    // Drops what was sent so far, so that the check after the loop covers the refused commands
    // alone.
    rig.sent.fresh();
    // Property setters work while the device is disabled; only the commands are refused.
    regn.put_FiscalPropertyValue(L"kept");
    // Begin and End are the ones to watch here: a refused Begin must not empty the list, and a
    // refused End must neither form the value nor leave the forming state.
    for (auto command : {&IRegn::AddFiscalProperty, &IRegn::BeginFormFiscalProperty, &IRegn::EndFormFiscalProperty,
                         &IRegn::WriteFiscalProperty, &IRegn::ReadFiscalProperty, &IRegn::ResetFiscalProperties,
                         &IRegn::RunFNCommand}) {
        EXPECT_EQ((regn.*command)(), -1);
        EXPECT_EQ(outcomeOf(regn).code, Result::NotEnabled);
    }
    EXPECT_EQ(textOf(regn, &IRegn::get_FiscalPropertyValue), L"kept");
    // Unlike a malformed buffer or a refusal by the register, a disabled device leaves the former
    // answer in place.
    EXPECT_EQ(textOf(regn, &IRegn::get_AnswerBuffer), L"01 AB");
    EXPECT_TRUE(rig.sent.fresh().empty());
    ASSERT_EQ(regn.put_DeviceEnabled(1), 0);
    // Both the member and the forming state outlived the refused commands and the disabling.
    ASSERT_EQ(regn.EndFormFiscalProperty(), 0);
    EXPECT_EQ(textOf(regn, &IRegn::get_FiscalPropertyValue), L"FD 03 03 00 61 62 63");
}
