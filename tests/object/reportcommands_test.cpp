// Printed reports and device data reports through the interface: the open
// report owned by the object, walked record by record.
#include "commandtest.h"

#include "noxerror.h"

#include <gtest/gtest.h>

namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;

namespace {

constexpr int kModel = 27;
enum ReportKind { XReport = 2, ByDepartments = 7, Firmware = 19, UnitFirmware = 20, Journal = 41, LastReceipt = 46 };

// A line of the last receipt: font, size code, spacing and brightness, then the text.
Bytes receiptLine(uint8_t font, uint8_t size, uint8_t spacing, uint8_t brightness, const std::string &text)
{
    Bytes d{0x00, 0x00, font, size, spacing, brightness, 0, 0, 0, 0, 0};
    for (char c : text)
        d.push_back(uint8_t(c));
    return d;
}

class ReportCommands : public ::testing::Test
{
protected:
    IRegn &regn() { return rig.regn(); }
    std::wstring caption() { return textOf(regn(), &IRegn::get_Caption); }
    int begin(int kind)
    {
        regn().put_ReportType(kind);
        return regn().BeginReport();
    }
    void journal(const std::vector<std::string> &lines)
    {
        std::vector<Bytes> answers;
        for (const std::string &l : lines)
            answers.emplace_back(l.begin(), l.end());
        rig.reg.model.setStream(RM::JournalLines, answers);
    }
    CommandRig rig{kModel};
};

}  // namespace

TEST_F(ReportCommands, NoReportOpen)
{
    ASSERT_TRUE(rig.reg.enabled);
    EXPECT_EQ(regn().GetRecord(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::NoMoreItems);
    EXPECT_EQ(regn().EndReport(), 0);
    EXPECT_EQ(regn().GetRecord(), -1);
    EXPECT_TRUE(rig.sent.fresh().empty());
}

TEST_F(ReportCommands, LastReceiptWalkedWithItsFonts)
{
    rig.reg.model.setStream(RM::DocumentLines, {receiptLine(0x31, 0x05, 3, 15, "AB"), receiptLine(0x02, 0x04, 1, 7, "C")});
    ASSERT_EQ(begin(LastReceipt), 0) << outcomeOf(regn()).code;
    const struct {
        std::wstring text;
        int doubleWidth, font, fontHeight, linespacing, brightness;
    } records[] = {
        {L"AB", 1, 1, 1, 3, 15},
        {L"C", 1, 2, 2, 1, 7},
    };
    for (const auto &r : records) {
        SCOPED_TRACE(utf8(r.text));
        ASSERT_EQ(regn().GetRecord(), 0);
        EXPECT_EQ(caption(), r.text);
        EXPECT_EQ(intOf(regn(), &IRegn::get_FontDblWidth), r.doubleWidth);
        EXPECT_EQ(intOf(regn(), &IRegn::get_ReceiptFont), r.font);
        EXPECT_EQ(intOf(regn(), &IRegn::get_ReceiptFontHeight), r.fontHeight);
        EXPECT_EQ(intOf(regn(), &IRegn::get_ReceiptLinespacing), r.linespacing);
        EXPECT_EQ(intOf(regn(), &IRegn::get_ReceiptBrightness), r.brightness);
    }
    // After the last record, and again: the last record stays in the properties.
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(regn().GetRecord(), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::NoMoreItems);
        EXPECT_EQ(caption(), L"C");
    }
    EXPECT_EQ(regn().EndReport(), 0);
    EXPECT_EQ(regn().GetRecord(), -1);
}

TEST_F(ReportCommands, FirmwareDumpsAndTheirUnit)
{
    rig.reg.model.setFirmware(Bytes(10, 0xA5));
    regn().put_UnitType(3);
    ASSERT_EQ(begin(Firmware), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(intOf(regn(), &IRegn::get_UnitType), -1);
    ASSERT_EQ(regn().GetRecord(), 0);
    EXPECT_EQ(caption().substr(0, 6), L"A5 A5 ");

    // The unit's dump needs its unit: refused before the register is asked,
    // the open report still walked.
    rig.sent.fresh();
    EXPECT_EQ(begin(UnitFirmware), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
    EXPECT_EQ(outcomeOf(regn()).param, Param::UnitType);
    EXPECT_TRUE(rig.sent.fresh().empty());

    regn().put_UnitType(2);
    ASSERT_EQ(begin(UnitFirmware), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(rig.sent.fresh().front(), (Bytes{0x9C, 0x02}));
}

TEST_F(ReportCommands, ASecondReportReplacesTheFirst)
{
    journal({"one", "two"});
    ASSERT_EQ(begin(Journal), 0);
    ASSERT_EQ(regn().GetRecord(), 0);
    EXPECT_EQ(caption(), L"one");
    journal({"new"});
    ASSERT_EQ(begin(Journal), 0);
    ASSERT_EQ(regn().GetRecord(), 0);
    EXPECT_EQ(caption(), L"new");
    EXPECT_EQ(regn().GetRecord(), -1);
}

TEST_F(ReportCommands, AFailedBeginKeepsTheOpenReport)
{
    journal({"one", "two"});
    ASSERT_EQ(begin(Journal), 0);
    ASSERT_EQ(regn().GetRecord(), 0);
    for (int kind : {int(XReport), 0, 99}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(begin(kind), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
        EXPECT_EQ(outcomeOf(regn()).param, Param::ReportType);
    }
    // A failure while reading the register.
    rig.reg.model.failNext(regnemu::Cmd::JournalLine, RM::BadFormat);
    EXPECT_EQ(begin(Journal), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadFormat);
    ASSERT_EQ(regn().GetRecord(), 0);
    EXPECT_EQ(caption(), L"two");
}

TEST_F(ReportCommands, PrintedReportsReachTheRegister)
{
    const struct {
        int kind;
        Bytes sent;
    } cases[] = {
        {XReport, {0x67, 0x01}},
        {ByDepartments, {0x67, 0x02}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        regn().put_ReportType(c.kind);
        ASSERT_EQ(regn().Report(), 0) << outcomeOf(regn()).code;
        bool found = false;
        for (const Bytes &command : rig.sent.fresh())
            found = found || command == c.sent;
        EXPECT_TRUE(found);
    }
}

TEST_F(ReportCommands, DisabledDevice)
{
    journal({"one"});
    ASSERT_EQ(begin(Journal), 0);
    ASSERT_EQ(regn().put_DeviceEnabled(0), 0);
    for (auto command : {&IRegn::BeginReport, &IRegn::GetRecord, &IRegn::EndReport}) {
        EXPECT_EQ((regn().*command)(), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::NotEnabled);
    }
    // The report stays open: it holds no connection of its own.
    ASSERT_EQ(regn().put_DeviceEnabled(1), 0);
    ASSERT_EQ(regn().GetRecord(), 0);
    EXPECT_EQ(caption(), L"one");
    // A printed report is handed to the register driver, which finds no link.
    ASSERT_EQ(regn().put_DeviceEnabled(0), 0);
    regn().put_ReportType(XReport);
    EXPECT_EQ(regn().Report(), -1);
    EXPECT_NE(outcomeOf(regn()).code, 0);
}

// The two commands that make no enabled test of their own still fail when no
// register driver could be made, as every other command then does; the result
// code then names the missing driver.
TEST(WithoutARegisterDriver, ReportAndSetValueFail)
{
    constexpr int kUnknownModel = 999;
    Nox::Regn::Regn regn;
    configure(regn, kUnknownModel);
    ASSERT_EQ(regn.testDriver(), nullptr);
    regn.put_ReportType(XReport);
    regn.put_ValuePurpose(200);
    for (auto command : {&IRegn::Report, &IRegn::SetValue, &IRegn::GetValue}) {
        EXPECT_EQ((regn.*command)(), -1);
        EXPECT_EQ(outcomeOf(regn).code, Result::InitFailed);
    }
}
