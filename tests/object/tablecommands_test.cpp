// Table fields, numbered values and captions through the interface, with the
// follow-ups of a value's change: the line widths, and the link speed over a
// pseudo-terminal.
#include "commandtest.h"

#include "factory.h"
#include "modeltypes.h"
#include "noxerror.h"
#include "ovra20protocol.h"
#include "ovradrv.h"
#include "v2emulator.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;

namespace {

// The fixtures of this file, apart from the second shipped model, run on this model number.
// LinkSpeed puts its own driver behind the same number.
constexpr int kModel = 27;
// A sent command starts with its code, so these values both pick commands out of rig.sent and
// stand first in the expected bytes.
enum : uint8_t { ReadField = 0x46, WriteField = 0x50 };
// The first three say where the test field lies. RawField is a field type, the one whose text is
// hexadecimal digits.
enum { Table = 2, Row = 3, Field = 4, RawField = 2 };
// Where model 27 keeps the tape width and the character spacing.
enum { LayoutTable = 25, TapeWidthField = 1, SpacingField = 13 };
// ... and its caption 0.
enum { CaptionTable = 6, kCaptionWidth = 38 };
// Must stay a number that the model's tables do not list, neither among the values nor among the
// captions.
constexpr int kUnknownNumber = 9999;

// Each test gets a fresh rig, so fields seeded in one test's register model are not seen by
// another.
class TableCommands : public ::testing::Test
{
protected:
    IRegn &regn() { return rig.regn(); }
    // Only sets the properties that GetTableField() and SetTableField() read. The caller must
    // still set the caption before writing.
    void address(int fieldType)
    {
        regn().put_Table(Table);
        regn().put_Row(Row);
        regn().put_Field(Field);
        regn().put_FieldType(fieldType);
    }
    CommandRig rig{kModel};
};

}  // namespace

TEST_F(TableCommands, RawFieldsAsPackedHexadecimal)
{
    ASSERT_TRUE(rig.reg.enabled);
    // The seed also fixes the field's width at two bytes, which the empty text below relies on.
    rig.reg.model.setField(Table, Row, Field, {0x00, 0x1F});
    address(RawField);
    ASSERT_EQ(regn().GetTableField(), 0) << outcomeOf(regn()).code;
    // Each byte gives two upper-case digits, zeros included: 00 1F reads as "001F", not "1F".
    EXPECT_EQ(textOf(regn(), &IRegn::get_Caption), L"001F");

    // Digits of either case are accepted, and two of them make one byte: "0a1B" becomes 0A 1B.
    regn().put_Caption(L"0a1B");
    ASSERT_EQ(regn().SetTableField(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(rig.reg.model.field(Table, Row, Field), (Bytes{0x0A, 0x1B}));

    // Drops what has been sent so far, so that the check after the loop sees only what the refused
    // texts caused.
    rig.sent.fresh();
    // Three and again three digits leave half a byte, the space is not skipped, and G is no
    // hexadecimal digit.
    for (const wchar_t *refused : {L"ABC", L"0A 1B", L"0A1", L"0G1B"}) {
        SCOPED_TRACE(utf8(refused));
        regn().put_Caption(refused);
        EXPECT_EQ(regn().SetTableField(), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
        EXPECT_EQ(outcomeOf(regn()).param, Param::Caption);
    }
    // The text is checked before anything is sent, so a refused one leaves the field with the
    // bytes of the last good write.
    EXPECT_TRUE(rig.sent.fresh().empty());
    EXPECT_EQ(rig.reg.model.field(Table, Row, Field), (Bytes{0x0A, 0x1B}));

    // An empty text carries no bytes: the register driver fills the field's width.
    regn().put_Caption(L"");
    ASSERT_EQ(regn().SetTableField(), 0) << outcomeOf(regn()).code;
    const std::vector<Bytes> writes = rig.sent.fresh(WriteField);
    ASSERT_EQ(writes.size(), 1u);
    // The whole command is 50 02 00 03 04 00 00. The last two bytes are the filling, one zero for
    // each byte of the field.
    EXPECT_EQ(writes[0], (Bytes{WriteField, Table, 0, Row, Field, 0x00, 0x00}));
}

TEST_F(TableCommands, OtherFieldTypesPassTheTextAsItIs)
{
    rig.reg.model.setField(Table, Row, Field, {0x00, 0x00, 0x00});
    address(0);
    // The same text that the raw type took as two bytes above; with type 0 it is not read as
    // hexadecimal.
    regn().put_Caption(L"0a1B");
    // Not a number for a packed decimal field: the register driver's refusal.
    EXPECT_EQ(regn().SetTableField(), -1);
    regn().put_Caption(L"123");
    ASSERT_EQ(regn().SetTableField(), 0) << outcomeOf(regn()).code;
    ASSERT_EQ(regn().GetTableField(), 0);
    // Three bytes have room for six decimal digits, yet the text comes back without leading zeros.
    EXPECT_EQ(textOf(regn(), &IRegn::get_Caption), L"123");
}

TEST_F(TableCommands, UnknownNumbersLeaveThePropertiesAsTheyWere)
{
    // A marker: a failed GetValue() that stored anything would replace it.
    regn().put_Value(7.5);
    regn().put_ValuePurpose(kUnknownNumber);
    EXPECT_EQ(regn().GetValue(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
    EXPECT_EQ(outcomeOf(regn()).param, Param::ValuePurpose);
    double value = 0;
    regn().get_Value(&value);
    EXPECT_EQ(value, 7.5);
    EXPECT_EQ(regn().SetValue(), -1);
    // Reading and writing must blame the same property, the purpose, and not the value that goes
    // with it.
    EXPECT_EQ(outcomeOf(regn()).param, Param::ValuePurpose);

    regn().put_Caption(L"kept");
    regn().put_CaptionPurpose(kUnknownNumber);
    EXPECT_EQ(regn().GetCaption(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
    EXPECT_EQ(outcomeOf(regn()).param, Param::CaptionPurpose);
    EXPECT_EQ(textOf(regn(), &IRegn::get_Caption), L"kept");
    EXPECT_EQ(regn().SetCaption(), -1);
    EXPECT_EQ(outcomeOf(regn()).param, Param::CaptionPurpose);
    // An unknown number is found out before the register is asked, so none of the four commands
    // put anything on the link.
    EXPECT_TRUE(rig.sent.fresh().empty());
}

TEST_F(TableCommands, ValueWrittenAndReadBack)
{
    // Value 200 is kept in this field. It starts at zero, so a 2 found there later can only come
    // from SetValue().
    rig.reg.model.setField(LayoutTable, 1, TapeWidthField, {0x00});
    regn().put_ValuePurpose(200);
    regn().put_Value(2);
    ASSERT_EQ(regn().SetValue(), 0) << outcomeOf(regn()).code;
    // Clears the property, so that the 2 checked below has to come from the register and not from
    // the earlier put_Value().
    regn().put_Value(0);
    ASSERT_EQ(regn().GetValue(), 0) << outcomeOf(regn()).code;
    double value = 0;
    regn().get_Value(&value);
    EXPECT_EQ(value, 2);
}

TEST_F(TableCommands, TapeWidthAndSpacingRefreshTheLineWidths)
{
    rig.reg.model.setField(LayoutTable, 1, TapeWidthField, {0x00});
    rig.reg.model.setField(LayoutTable, 1, SpacingField, {0x00});
    // Each pass uses another width, 36 and then 32, so a width kept from the pass before cannot
    // satisfy the check.
    int width = 36;
    // 200 is the tape width and 212 the character spacing; a change of either alters how many
    // characters fit on a line.
    for (int number : {200, 212}) {
        SCOPED_TRACE(number);
        // The register's widths change behind the driver's back here. The property can show them
        // only if SetValue() makes the driver ask again.
        rig.reg.model.setLineWidths(width, width, 0);
        regn().put_ValuePurpose(number);
        regn().put_Value(1);
        ASSERT_EQ(regn().SetValue(), 0) << outcomeOf(regn()).code;
        EXPECT_EQ(intOf(regn(), &IRegn::get_CharLineLength), width);
        width -= 4;
    }
}

TEST_F(TableCommands, CaptionWrittenAndReadBack)
{
    // The caption starts as 38 spaces, the full width of its field.
    rig.reg.model.setField(CaptionTable, 1, 1, Bytes(kCaptionWidth, 0x20));
    regn().put_CaptionPurpose(0);
    regn().put_Caption(L"Cashier");
    ASSERT_EQ(regn().SetCaption(), 0) << outcomeOf(regn()).code;
    regn().put_Caption(L"");
    ASSERT_EQ(regn().GetCaption(), 0) << outcomeOf(regn()).code;
    // The field is wider than the seven letters written, so only the beginning is compared and the
    // padding is left open.
    EXPECT_EQ(textOf(regn(), &IRegn::get_Caption).substr(0, 7), L"Cashier");
}

TEST_F(TableCommands, DisabledDevice)
{
    ASSERT_EQ(regn().put_DeviceEnabled(0), 0);
    // The six commands share one signature, so one loop covers them through member pointers. The
    // enabled check comes first: no purpose or caption has been set here.
    for (auto command : {&IRegn::GetTableField, &IRegn::SetTableField, &IRegn::GetValue, &IRegn::SetValue,
                         &IRegn::GetCaption, &IRegn::SetCaption}) {
        EXPECT_EQ((regn().*command)(), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::NotEnabled);
    }
}

namespace {

// A register on a pseudo-terminal whose value 34 names link speeds.
const Nox::Regn::ValueMapEntry kSpeeds[] = {{1, L"4800 бод"}, {2, L"9600 бод"}, {-1, nullptr}};
// Value 34 lies in table 2, row 34, field 4, and kSpeeds gives its codes a meaning: 1 is 4800 and
// 2 is 9600. An entry numbered -1 ends the list.
const Nox::Regn::Trfk kSpeedValues[] = {{34, Table, 34, Field, 19, 0, kSpeeds}, {-1, 0, 0, 0, 0, 0, nullptr}};
const Nox::Regn::Tables kSpeedTables{nullptr, nullptr, nullptr, kSpeedValues};
constexpr int kClassicFlags = 0x1D9;
// Must agree with the text of code 2 in kSpeeds, since the driver compares it with the BaudRate
// setting.
constexpr int kNewSpeed = 9600;

// The register's driver; when `refuseNewSpeed` is set, its port cannot be
// opened at the new speed.
class SpeedDriver : public Nox::Regn::Ovra::OvraDrv
{
public:
    // The flag is copied, so a driver that already exists does not notice a later change in the
    // fixture.
    SpeedDriver(int model, bool refuseNewSpeed)
        : OvraDrv(model, kClassicFlags, &kSpeedTables, new Nox::Regn::Ovra::Ovra20Protocol),
          refuseNewSpeed_(refuseNewSpeed)
    {
    }
    int setSettings(const Settings &settings) override
    {
        // Noted here because enable() is not told the speed. A missing or unreadable setting
        // counts as 0, which is never refused.
        speed_ = settings.value(L"BaudRate").toInt(0);
        return OvraDrv::setSettings(settings);
    }
    bool enable(int how) override
    {
        // Only switching on at 9600 fails. The first connection at 4800 and any call with `how` of
        // 0 or less go on to the real driver.
        if (how > 0 && refuseNewSpeed_ && speed_ == kNewSpeed)
            Nox::raiseError(Result::PortUnavailable, Param::None, L"");
        return OvraDrv::enable(how);
    }

private:
    bool refuseNewSpeed_;
    int speed_ = 0;
};

// A driver object of the model on the register of a pseudo-terminal, over
// link protocol version 2.
class PtyRegister
{
protected:
    // Configures the object at the speed and enables it.
    void connect(int modelNumber, int baud)
    {
        model.setStream(regnemu::Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        Settings settings;
        settings.set(L"Model", modelNumber).set(L"Protocol", 1).set(L"AccessPassword", 0).set(L"OfdPort", L"NONE");
        // The suffix is widened character by character, which is enough for a plain ASCII device
        // name.
        const std::string suffix = pty.ttySuffix();
        settings.set(L"Port", L"TTY").set(L"TTYSuffix", std::wstring(suffix.begin(), suffix.end()));
        settings.set(L"BaudRate", baud);
        ASSERT_EQ(regn->put_DeviceSettings(settingsText(settings).c_str()), 0);
        // The settings have to be in place before this. A failed ASSERT leaves only connect(), but
        // as SetUp() calls it, gtest then skips the test body.
        ASSERT_EQ(regn->put_DeviceEnabled(1), 0) << outcomeOf(*regn).code;
    }
    // Asks the object for its own setting, which tells whether the new speed was stored, not what
    // the line is using.
    std::wstring baudRate()
    {
        return textOf([&](wchar_t *b, int s) { return regn->get_DeviceSingleSetting(L"BaudRate", b, s); });
    }

    // The order matters: the emulator is built from the link and the model, and destruction runs
    // backwards, so the object goes first.
    regnemu::RegisterModel model;
    regnemu::PtyLink pty;
    regnemu::V2Emulator emulator{pty, model.responder()};
    std::unique_ptr<Nox::Regn::Regn> regn{new Nox::Regn::Regn};
};

class LinkSpeed : public ::testing::Test, protected PtyRegister
{
protected:
    void SetUp() override
    {
        // Installed before connect(), so that the object gets a SpeedDriver. The maker reads
        // refuseNewSpeed each time it runs, so a driver made by a reconnection gets the value of
        // that moment.
        Nox::Regn::Factory::setTestMaker(kModel, [this](int m, int) { return new SpeedDriver(m, refuseNewSpeed); });
        // Code 1 is 4800, the speed connect() uses on the next line.
        model.setField(Table, 34, Field, {0x01});
        connect(kModel, 4800);
    }
    void TearDown() override
    {
        // The object goes before the maker is removed, and both before the fixture ends, because
        // the maker holds `this`.
        regn.reset();
        Nox::Regn::Factory::setTestMaker(kModel, {});
    }
    // Reads the speed set on the terminal itself. The result is a termios constant such as B9600,
    // not a number of bauds.
    speed_t lineSpeed()
    {
        termios t{};
        EXPECT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
        return cfgetospeed(&t);
    }

    bool refuseNewSpeed = false;
};

}  // namespace

TEST_F(LinkSpeed, ChangedOnTheRegisterThenReconnectedAtIt)
{
    EXPECT_EQ(lineSpeed(), speed_t(B4800));
    regn->put_ValuePurpose(34);
    regn->put_Value(2);
    ASSERT_EQ(regn->SetValue(), 0) << outcomeOf(*regn).code;
    // The path of the change: the code reaches the register's field, its speed goes into the
    // settings, and the link is opened again at that speed.
    EXPECT_EQ(model.field(Table, 34, Field), Bytes{0x02});
    EXPECT_EQ(baudRate(), L"9600");
    EXPECT_EQ(lineSpeed(), speed_t(B9600));
    int enabled = 0;
    regn->get_DeviceEnabled(&enabled);
    // The reconnection happens inside SetValue(), so the caller still finds the device enabled.
    EXPECT_EQ(enabled, 1);
    // The new link answers.
    regn->put_Value(0);
    ASSERT_EQ(regn->GetValue(), 0) << outcomeOf(*regn).code;
    double value = 0;
    regn->get_Value(&value);
    EXPECT_EQ(value, 2);
}

TEST_F(LinkSpeed, AFailedReconnectionFailsTheCommand)
{
    // The register takes the value; its port then cannot be opened at the new speed.
    refuseNewSpeed = true;
    // The flag was raised after SetUp(), so it acts on the driver made for the reconnection, not
    // on the connected one.
    regn->put_ValuePurpose(34);
    regn->put_Value(2);
    EXPECT_EQ(regn->SetValue(), -1);
    EXPECT_EQ(outcomeOf(*regn).code, Result::PortUnavailable);
    EXPECT_EQ(model.field(Table, 34, Field), Bytes{0x02});
    // Nothing is rolled back: the register holds the new code and the settings the new speed,
    // although the command reports failure.
    EXPECT_EQ(baudRate(), L"9600");
}

namespace {

// The shipped model tables against the register on a pseudo-terminal that
// switches its port as the register does: answered only at its own speed.
enum { PortTable = 20, PortRow = 1, PortSpeedField = 35 };
// The codes the shipped tables use for value 34, unlike those of kSpeeds: here 3 is 9600 and 4 is
// 19200.
enum PortSpeedCode { Code9600 = 3, Code19200 = 4 };

// `kind` ends up in the test's name, so it may hold only letters, digits and underscores.
struct ShippedModel {
    int model;
    const char *kind;
};
// gtest finds this by the argument's type and prints it for the parameter instead of the raw bytes
// of the struct.
void PrintTo(const ShippedModel &m, std::ostream *out)
{
    *out << "model " << m.model;
}

// No test maker is installed here, so the object builds the driver and tables it has for the
// model.
class ShippedLinkSpeed : public ::testing::TestWithParam<ShippedModel>, protected PtyRegister
{
protected:
    void SetUp() override
    {
        model.setField(PortTable, PortRow, PortSpeedField, {Code9600});
        // Writing the speed field makes the register call this, which moves its end of the line.
        // From then on, a driver still at 9600 gets no answer.
        model.edit([this](RM::State &s) { s.portSpeed = [this](int baud) { pty.changeLineSpeed(baud); }; });
        // The field's code, the line and the settings must all start at 9600, or the first
        // connection fails.
        pty.setLineSpeed(9600);
        connect(GetParam().model, 9600);
    }
    void TearDown() override { regn.reset(); }
};

}  // namespace

TEST_P(ShippedLinkSpeed, TheNextCommandIsAnsweredAtTheNewSpeed)
{
    regn->put_ValuePurpose(34);
    // Shows that the link works at the old speed, so that a later failure points to the switch.
    ASSERT_EQ(regn->GetValue(), 0) << outcomeOf(*regn).code;
    regn->put_Value(Code19200);
    ASSERT_EQ(regn->SetValue(), 0) << outcomeOf(*regn).code;
    EXPECT_EQ(baudRate(), L"19200");

    regn->put_Value(0);
    ASSERT_EQ(regn->GetValue(), 0) << outcomeOf(*regn).code;
    double value = 0;
    regn->get_Value(&value);
    // This answer crossed the line after both ends had moved; the property was set to 0 before it
    // was read.
    EXPECT_EQ(value, Code19200);
    EXPECT_EQ(pty.lineSpeed(), 19200);
}

INSTANTIATE_TEST_SUITE_P(EveryModelList, ShippedLinkSpeed,
                         ::testing::Values(ShippedModel{27, "Classic"}, ShippedModel{61, "Storage"}),
                         [](const ::testing::TestParamInfo<ShippedModel> &info) { return info.param.kind; });
