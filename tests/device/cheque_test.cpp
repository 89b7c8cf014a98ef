// Receipts and documents, byte for byte on the wire.
#include "devicetest.h"

#include "propertyid.h"

#include <gtest/gtest.h>

using namespace Nox::Regn;
using Nox::Regn::Ovra::OvraDrv;
namespace Result = Nox::Result;
using RM = regnemu::RegisterModel;

// Holds nothing between tests; an open receipt, properties and line widths live in the rig that
// each test creates.
class Cheque : public ::testing::TestWithParam<Wire>
{
};

INSTANTIATE_TEST_SUITE_P(Wires, Cheque, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

TEST_P(Cheque, SimpleCommands)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    // Numbers such as dates, sums and tax numbers go as packed decimal, two digits a byte: 12345
    // in five bytes is 00 00 01 23 45, and 2019 keeps its last two digits. The graphic line is
    // different: 300 goes in binary, high byte first, as 01 2C. Some arguments are shifted by one:
    // payment type 3 closes as 04 and alignment 2 prints as 03, while the unknown alignment 5
    // falls back to 00.
    const struct {
        const char *name;
        std::function<void()> run;
        std::vector<Bytes> sent;
    } cases[] = {
        {"header", [&] { rig.drv->printHeader(p); }, {{0x6C}}},
        {"footer", [&] { rig.drv->printFooter(p); }, {{0x73}}},
        {"cancel", [&] { rig.drv->cancelCheque(p); }, {{0x59}}},
        {"reset discount", [&] { rig.drv->resetLastDiscount(p); }, {{0x78}}},
        {"begin document", [&] { rig.drv->beginDocument(p); }, {{0xB0, 0x00, 0x04}}},
        {"point position", [&] { rig.drv->setPointPosition(2, p); }, {{0x69, 0x02}}},
        {"date", [&] { rig.drv->setDate(31, 12, 2019, p); }, {{0x64, 0x31, 0x12, 0x19}}},
        {"time", [&] { rig.drv->setTime(23, 59, 7, p); }, {{0x4B, 0x23, 0x59, 0x07}}},
        {"open sale", [&] { rig.drv->openCheque(1, ChequeSale, p); }, {{0x92, 0x01, 0x01}}},
        {"close", [&] { rig.drv->closeCheque(0, 3, p); }, {{0x4A, 0x00, 0x04, 0, 0, 0, 0, 0}}},
        {"tax", [&] { rig.drv->summTax(12345, DestinationPosition, 2, p); },
         {{0xB8, 0x00, 0x01, 0x02, 0x00, 0x00, 0x01, 0x23, 0x45}}},
        {"storno tax", [&] { rig.drv->stornoTax(99, 12, p); }, {{0xB9, 0x00, 0x12, 0, 0, 0, 0, 0x99}}},
        {"graphic line", [&] { rig.drv->doPrintLine(bytes({0xF0, 0x0F}), 300, 2, true); },
         {{0x8E, 0x01, 0x01, 0x2C, 0x00, 0x02, 0xF0, 0x0F}}},
        {"load line", [&] { rig.drv->doLoadLine(bytes({0xAA}), 7); }, {{0x7E, 0x07, 0xAA}}},
        {"print buffer", [&] { rig.drv->doPrintBuffer(1, 9, 2); }, {{0x7F, 0x01, 0x09, 0x03, 0x01}}},
        {"print buffer, unknown alignment", [&] { rig.drv->doPrintBuffer(1, 9, 5); }, {{0x7F, 0x01, 0x09, 0x00, 0x01}}},
        {"raw data", [&] {
             // The sent list of this row stays empty because the loop recognises the row by its
             // name and checks the blocks there.
             const std::vector<unsigned char> data(100, 0xAB);
             EXPECT_EQ(rig.drv->writeRawData(data.data(), 100, p), 100);
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        const std::vector<Bytes> sent = rig.commands();
        // 100 bytes are split into 38, 38 and 24, each behind its own two-byte prefix, so the
        // caller's length is not bound to one command.
        if (std::string(c.name) == "raw data") {
            ASSERT_EQ(sent.size(), 3u);
            EXPECT_EQ(sent[0].size(), 2u + 38);
            EXPECT_EQ(sent[1].size(), 2u + 38);
            EXPECT_EQ(sent[2].size(), 2u + 24);
            EXPECT_EQ((Bytes{sent[2][0], sent[2][1], sent[2][2]}), (Bytes{0x8F, 0x01, 0xAB}));
        } else {
            EXPECT_EQ(sent, c.sent);
        }
    }
    // A receipt that is not to be printed.
    p[PropertyId::PrintCheck] = false;
    // With the first argument 0, the 04 in the second byte comes from PrintCheck; the sale in the
    // table, with the first argument 1, had 01 there.
    rig.drv->openCheque(0, ChequeReturn, p);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x92, 0x04, 0x02}}));
    // A null pointer with length 0 is accepted as nothing to do.
    EXPECT_EQ(rig.drv->writeRawData(nullptr, 0, p), 0);
    EXPECT_TRUE(rig.commands().empty());
}

TEST_P(Cheque, NumbersThatDoNotFitAreRefusedAndNothingIsSent)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    long long remainder = 0, change = 0;
    // Each value is just past what its field can carry. Sums have five bytes, ten digits, so
    // 10000000000 with its eleven digits is refused; a percentage has three bytes, so 1000000 is
    // one digit too long; day 123 and tax number 100 do not fit two digits; and -1 has no packed
    // form.
    const struct {
        const char *name;
        std::function<void()> run;
        int param;
    } cases[] = {
        {"day", [&] { rig.drv->setDate(123, 1, 2020, p); }, -15},
        {"price", [&] { rig.drv->registration(RegSale, 10000000000LL, 1000, p); }, Nox::Param::Price},
        {"quantity", [&] { rig.drv->registration(RegSale, 100, -1, p); }, Nox::Param::Quantity},
        {"payment", [&] { rig.drv->payment(0, 0, 10000000000LL, remainder, change, p); }, Nox::Param::Summ},
        {"tax number", [&] { rig.drv->summTax(1, DestinationCheque, 100, p); }, Nox::Param::TaxNumber},
        {"destination", [&] { rig.drv->summTax(1, DestinationType(2), 1, p); }, Nox::Param::Destination},
        {"percent", [&] { rig.drv->discount(0, 0, 1000000, DestinationCheque, DiscountPercent, p); },
         Nox::Param::Summ},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            // ADD_FAILURE records the miss without leaving the test, so the remaining rows still
            // run.
            ADD_FAILURE() << "accepted";
        } catch (const Nox::Exception &e) {
            EXPECT_EQ(e.code(), Result::BadValue);
            EXPECT_EQ(e.param(), c.param);
        }
        EXPECT_TRUE(rig.commands().empty());
    }
    // The department is the last byte of a sale, two digits, so 100 cannot be carried. It is a
    // property here and not an argument, and is checked before sending all the same.
    p[PropertyId::Department] = 100;
    EXPECT_EQ(rig.run([&] { rig.drv->registration(RegSale, 100, 1000, p); }), Result::BadValue);
    EXPECT_TRUE(rig.commands().empty());
}

TEST_P(Cheque, Discounts)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    // The calls below pass no destination, so it is taken from this property and shows up as the
    // third byte of each command.
    p[PropertyId::Destination] = 1;
    rig.drv->discount(1, DiscountSumm, 1, 500, p);
    rig.drv->discount(0, DiscountPercent, 0, 1250, p);
    // The field length follows the kind of discount: the sum 500 takes five bytes, while the
    // percentage 1250 takes three, 00 12 50.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x43, 0x01, 0x01, 0x01, 0x01, 0, 0, 0, 0x05, 0x00},
                                                  {0x43, 0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x50}}));
    EXPECT_EQ(rig.run([&] { rig.drv->discount(0, DiscountType(2), 0, 1, p); }), Result::BadValue);
    // A set DiscountNumber switches the same call to another command, 0xBA, which carries the
    // number after the destination. The comparison below also shows that the refused type above
    // sent nothing.
    p[PropertyId::DiscountNumber] = 3;
    rig.drv->discount(0, DiscountSumm, 0, 700, p);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0xBA, 0x00, 0x01, 0x03, 0, 0, 0, 0x07, 0x00}}));
    // Both are refused with the number named as the cause, whereas 3 went through above.
    for (int number : {0, 17}) {
        try {
            rig.drv->discountByType(0, 700, number, DestinationCheque, p);
            ADD_FAILURE() << number;
        } catch (const Nox::Exception &e) {
            EXPECT_EQ(e.code(), Result::BadValue);
            EXPECT_EQ(e.param(), Nox::Param::DiscountNumber);
        }
    }
    EXPECT_TRUE(rig.commands().empty());
}

TEST_P(Cheque, FormattedTextFieldAndItsChecksInOrder)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    // Pairs share a byte, the receipt's value in the low half and the journal's in the high half:
    // spacings 4 and 5 give 54, brightness 6 and 7 give 76. The purpose goes out one higher, 1 as
    // 02.
    rig.drv->doPrintFormattedText(L"AB", 1, false, 1, 2, 3, 1, 2, 4, 5, 6, 7, true, false, true);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x87, 0x01, 0x02, 0x32, 0x31, 0x54, 0x76, 1, 1, 0x05, 0, 0, 'A', 'B'}}));
    p[PropertyId::FontDblWidth] = 1;
    rig.drv->printFormattedText(L"AB", p);
    rig.drv->printFormattedText(L"", p);
    const std::vector<Bytes> doubled = rig.commands();
    ASSERT_EQ(doubled.size(), 2u);
    // Double width is made by putting 0x09 in front of each character, after the 12 bytes of
    // settings.
    EXPECT_EQ(Bytes(doubled[0].begin() + 12, doubled[0].end()), (Bytes{0x09, 'A', 0x09, 'B'}));
    // Empty text is still sent, as the settings alone.
    EXPECT_EQ(doubled[1].size(), 12u);

    // The first bad argument decides.
    const struct {
        // The later columns hold bad values too, so a changed order of checks would name another
        // parameter. Height is checked for the receipt first, but line spacing and brightness for
        // the journal first. 16 is the smallest value that no longer fits half a byte.
        int purpose, receiptHeight, journalHeight, receiptSpacing, journalSpacing, receiptBright, journalBright;
        int param;
    } cases[] = {
        {3, 9, 9, 99, 99, 99, 99, Nox::Param::PrintPurpose},
        {0, 3, 9, 99, 99, 99, 99, Nox::Param::ReceiptFontHeight},
        {0, 0, 3, 99, 99, 99, 99, Nox::Param::JournalFontHeight},
        {0, 0, 0, 99, 16, 99, 99, Nox::Param::JournalLinespacing},
        {0, 0, 0, 16, 0, 99, 99, Nox::Param::ReceiptLinespacing},
        {0, 0, 0, 0, 0, 99, 16, Nox::Param::JournalBrightness},
        {0, 0, 0, 0, 0, 16, 0, Nox::Param::ReceiptBrightness},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.param);
        try {
            rig.drv->doPrintFormattedText(L"x", 0, false, c.purpose, 0, 0, c.receiptHeight, c.journalHeight,
                                          c.receiptSpacing, c.journalSpacing, c.receiptBright, c.journalBright,
                                          false, false, false);
            ADD_FAILURE() << "accepted";
        } catch (const Nox::Exception &e) {
            EXPECT_EQ(e.param(), c.param);
        }
    }
    EXPECT_TRUE(rig.commands().empty());
}

TEST_P(Cheque, TextLinesReadTheLineWidthFirstAndAreCutToIt)
{
    DeviceRig rig(GetParam());
    // Three different widths, so that a mix-up between receipt, journal and slip would be seen in
    // the properties.
    rig.model.setLineWidths(5, 6, 7);
    rig.drv->printText(L"", rig.props);
    rig.drv->printText(L"abcdefgh", rig.props);
    // Register 24 is read once: the first print stores the widths in the properties and the second
    // uses them. Empty text is printed as one space, and the eight letters are cut to five.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x91, 24, 0, 0}, {0x4C, ' '}, {0x4C, 'a', 'b', 'c', 'd', 'e'}}));
    EXPECT_EQ(rig.model.printed(), (std::vector<std::string>{" ", "abcde"}));
    EXPECT_EQ(rig.props[PropertyId::CharLineLength].toInt(), 5);
    EXPECT_EQ(rig.props[PropertyId::JrnCharLineLength].toInt(), 6);
    EXPECT_EQ(rig.props[PropertyId::SlipCharLineLength].toInt(), 7);
    EXPECT_EQ(rig.props[PropertyId::PixelLineLength].toInt(), 60);
    rig.props[PropertyId::FontBold] = 1;
    rig.props[PropertyId::FontNegative] = 1;
    // The formatted command cuts to the same stored width without reading it again; bold and
    // negative together give the 05.
    rig.drv->addTextField(L"abcdefgh", rig.props);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x87, 0, 3, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 'a', 'b', 'c', 'd', 'e'}}));
}

TEST_P(Cheque, RefusedTextReportsTheRegistersCode)
{
    DeviceRig rig(GetParam());
    // Reading the widths beforehand leaves the text line as the single command printText has to
    // send.
    rig.drv->updateChequeLineWidth(rig.props);
    rig.model.failNext(Cmd::PrintLine, 103);
    EXPECT_EQ(rig.run([&] { rig.drv->printText(L"no paper", rig.props); }), Result::NoPaper);
}

TEST_P(Cheque, CashSummAndPayments)
{
    DeviceRig rig(GetParam());
    rig.model.setCashSumm(123456789);
    long long sum = 0;
    rig.drv->summ(sum, rig.props);
    EXPECT_EQ(sum, 123456789);
    // Replaces the model's answer with one that breaks off inside the sum; it must be refused
    // rather than read as a small amount.
    rig.model.on(Cmd::CashSumm, [](RM &, const Bytes &) {
        regnemu::Reply r;
        r.bytes = {'M', 0x00, 0x01};
        return r;
    });
    EXPECT_EQ(rig.run([&] { rig.drv->summ(sum, rig.props); }), Result::BadDeviceData);

    rig.drv->openCheque(0, ChequeSale, rig.props);
    // The quantity has three decimals, so 2000 means 2.000 pieces at 1000 each, a total of 2000.
    rig.drv->registration(RegSale, 1000, 2000, rig.props);
    // Starting at -1 makes an output that was never written stand out.
    long long remainder = -1, change = -1;
    rig.drv->payment(0, 0, 500, remainder, change, rig.props);
    EXPECT_EQ(remainder, 1500);
    EXPECT_EQ(change, 0);
    // 1500 was still due, so paying 2000 leaves nothing to pay and 500 in change.
    rig.drv->payment(0, 1, 2000, remainder, change, rig.props);
    EXPECT_EQ(remainder, 0);
    EXPECT_EQ(change, 500);
    // Throws away what has been sent so far, so that the comparison below sees the storno alone.
    rig.commands();
    rig.drv->stornoPayment(0, 1, 100, remainder, change, rig.props);
    // Payment type 1 is sent as 02, one higher, as in closing a receipt.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x9B, 0x00, 0x02, 0, 0, 0, 0x01, 0x00}}));
}

TEST(ChequePayment, ModelWithoutPaymentResultLeavesRemainderAndChange)
{
    DeviceRig rig(Wire::V3Tcp, 77);
    long long remainder = -1, change = -1;
    rig.drv->payment(0, 0, 500, remainder, change, rig.props);
    // For this model the outputs are left as the caller set them; a caller must not take them for
    // zero.
    EXPECT_EQ(remainder, -1);
    EXPECT_EQ(change, -1);
    const std::vector<Asked> asked = rig.asked();
    ASSERT_EQ(asked.size(), 1u);
    // The payment goes out with flags 1, unlike the 5 that a plain query uses by default.
    EXPECT_EQ(asked[0].flags, 1);
}

TEST_P(Cheque, RegistrationChecksThenPrintsTheNameThenRegisters)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    rig.model.setLineWidths(10, 10, 0);
    p[PropertyId::Department] = 2;
    // These flags are kept in both passes: the check goes out as 03, the flag plus the check bit,
    // and the real registration as 02.
    p[PropertyId::ModeFlags] = 2;
    p[PropertyId::Name] = L"Хлеб";
    rig.drv->registration(RegSale, 5000, 1000, p);
    const std::vector<Bytes> sent = rig.commands();
    ASSERT_EQ(sent.size(), 4u);
    // The check comes before the name, so a sale the register refuses leaves no stray name on the
    // receipt.
    EXPECT_EQ(sent[0], (Bytes{0x52, 0x03, 0, 0, 0, 0x50, 0x00, 0, 0, 0, 0x10, 0x00, 0x02}));
    EXPECT_EQ(sent[1], (Bytes{0x91, 24, 0, 0}));
    EXPECT_EQ(sent[2][0], 0x4C);
    // The code and one byte for each of the four Cyrillic letters, well inside the width of 10.
    EXPECT_EQ(sent[2].size(), 5u);
    EXPECT_EQ(sent[3], (Bytes{0x52, 0x02, 0, 0, 0, 0x50, 0x00, 0, 0, 0, 0x10, 0x00, 0x02}));

    // Without a name neither the width nor a text line is needed, which leaves the check and the
    // registration. An annulment also carries no department byte.
    p[PropertyId::Name] = L"";
    rig.drv->registration(RegAnnulate, 5000, 1000, p);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x41, 0x03, 0, 0, 0, 0x50, 0x00, 0, 0, 0, 0x10, 0x00},
                                                  {0x41, 0x02, 0, 0, 0, 0x50, 0x00, 0, 0, 0, 0x10, 0x00}}));
    p[PropertyId::Name] = L"x";
    // The name "x" is set on purpose: an unknown type has to be refused before anything is
    // printed.
    EXPECT_EQ(rig.run([&] { rig.drv->registration(RegistrationType(11), 1, 1, p); }), Result::BadValue);
    EXPECT_TRUE(rig.commands().empty());
}

TEST_P(Cheque, ReturnIsNeverBookedAsASale)
{
    // The booking itself, check bit clear: price 100 as 01 00 and quantity 1000 as 10 00, both in
    // five packed bytes.
    const Bytes returnPosition{0x57, 0x00, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0x10, 0x00};
    const struct {
        const char *name;
        int registerState;  // the receipt the register has open
        bool stateKnown;
        std::vector<Bytes> sent;
    } cases[] = {
        // The sale check succeeds and the open receipt is this return: the register takes it as 0x52.
        {"return receipt, state read", 2, false,
         {{0x52, 0x01, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0x10, 0x00, 0x00},
          {0x91, 19, 0, 0},
          {0x52, 0x00, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0x10, 0x00, 0x00}}},
        // The sale check succeeds in a sale receipt: the return goes as a return.
        {"sale receipt", 1, true,
         {{0x52, 0x01, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0x10, 0x00, 0x00}, returnPosition}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig(GetParam());
        // Makes the sale check succeed whatever receipt is open, so its success alone cannot tell
        // the driver what to book; the receipt state has to decide.
        rig.model.on(Cmd::Sale, [](RM &, const Bytes &) { return regnemu::Reply::ok(); });
        rig.model.setChequeState(c.registerState);
        // A state already in the properties is used as it is. Left unset, the driver reads it from
        // register 19, the extra command in the first row.
        if (c.stateKnown)
            rig.props[PropertyId::CheckState] = c.registerState;
        rig.drv->registration(RegReturn, 100, 1000, rig.props);
        EXPECT_EQ(rig.commands(), c.sent);
    }
    // The register refuses the sale check in its return receipt: checked and booked as a return.
    DeviceRig rig(GetParam());
    // Here the model answers the sale check itself and refuses it in state 2, so the driver goes
    // over to 0x57, first as a check and then for real.
    rig.model.setChequeState(2);
    rig.drv->registration(RegReturn, 100, 1000, rig.props);
    EXPECT_EQ(rig.commands(),
              (std::vector<Bytes>{{0x52, 0x01, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0x10, 0x00, 0x00},
                                  {0x57, 0x01, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0x10, 0x00},
                                  returnPosition}));
    // The test-only variant also begins with the sale check.
    rig.drv->registrationTest(RegBuyReturn, 100, 1000, rig.props);
    EXPECT_EQ(rig.commands()[0][0], 0x52);
}

TEST_P(Cheque, PointPositionAndChequeCopy)
{
    DeviceRig rig(GetParam());
    rig.drv->updatePointPosition(rig.props);
    EXPECT_EQ(rig.props[PropertyId::SummPointPosition].toInt(), 2);
    EXPECT_EQ(rig.props[PropertyId::QuantityPointPosition].toInt(), 3);
    rig.commands();
    rig.drv->printLastChequeCopy(rig.props);
    // The status is asked before the copy and again after it, to see that the printing has ended.
    EXPECT_EQ(rig.codes(), (std::vector<int>{Cmd::ShortStatus, Cmd::ChequeCopy, Cmd::ShortStatus}));
    // The model keeps showing a running print for 1000 readings, longer than the driver waits, so
    // the copy is reported as interrupted and not as done.
    rig.model.holdModeByte(0x22, 1000);
    EXPECT_EQ(rig.run([&] { rig.drv->printLastChequeCopy(rig.props); }), Result::ReportInterrupted);
}
