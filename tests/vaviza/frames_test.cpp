/*
 * Pins down, byte for byte, the frames that QVavizaCommands builds, with no port or register
 * involved. The envelope tests check start byte, length, check byte, the largest body and the
 * masked log text on hand-made input. The parameterised suite then takes one FrameCase at a time,
 * runs its builder on a fixture that already holds both passwords, and compares the result with
 * the expected body wrapped by framed(). Rows therefore spell out command, password and data,
 * while the envelope is added in one place.
 */
#include <gtest/gtest.h>

#include <functional>

#include "vaviza/qvavizacommands.h"
#include "testframes.h"

namespace {

// Operator password 30 (1e 00 00 00), administrator 0x01020304 (04 03 02 01).
const char *const Op = "1e000000";
const char *const Adm = "04030201";

// fromHex skips characters that are not hex digits, which is what lets callers space the bytes
// out. A mistyped letter is skipped as well, so it shortens the expected bytes instead of raising
// an error.
QByteArray hex(const QString &spaced)
{
    return QByteArray::fromHex(spaced.toLatin1());
}

// Text fields are filled up with spaces, not zeros. The count is the field width less the text, as
// in "ab" + blanks(38) for a 40-byte line.
QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

// One row of the builder suite. The body starts at the command code and leaves out start byte,
// length and check byte, because the test adds them through framed().
struct FrameCase {
    const char *name;
    // Called from the test body, once the fixture has its passwords. The parameter is a const
    // reference, so a row can use const builders only, and auto & in its lambda deduces to the
    // const type.
    std::function<QByteArray(const QVavizaCommands &)> build;
    QByteArray body;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameCase. Without it a failing row would be shown as a dump of the struct's raw bytes.
void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

class Frames : public ::testing::TestWithParam<FrameCase>
{
protected:
    // A new fixture is constructed for each row, so no row sees passwords changed by another. The
    // two values differ, which makes a builder that inserts the wrong one fail its comparison.
    Frames()
    {
        commands.setUserPassword(30);
        commands.setAdminPassword(0x01020304);
    }
    QVavizaCommands commands;
};

TEST(FrameEnvelope, LengthCheckByteAndStartByteAreExact)
{
    QVavizaCommands commands;
    commands.setUserPassword(30);
    // Beep: LEN 5, check byte 05^13^1e = 08.
    EXPECT_EQ(commands.Beep().toHex(' ').toStdString(), "02 05 13 1e 00 00 00 08");

    // compileCommand works in place: the body goes in and the whole frame comes out of the same
    // array. Three bytes are added, start byte and length in front and the check byte behind, so
    // 40 becomes 43 and the check byte lands at index 42.
    QByteArray body(40, '\x11');
    QVavizaCommands::compileCommand(body);
    ASSERT_EQ(body.size(), 43);
    EXPECT_EQ(body.at(1), 40);
    EXPECT_EQ(body.at(42), char(40)); // forty 0x11 bytes cancel out

    // The check byte is an XOR, so with no input nothing is folded in and the result is 0.
    EXPECT_EQ(QVavizaCommands::calcCRC(QByteArray()), 0);
}

TEST(FrameEnvelope, BodyTheLengthByteCannotHoldIsRefused)
{
    QVavizaCommands commands;
    // 255 is the highest value one length byte can hold. The frame is then 255 + 3 = 258 bytes.
    QByteArray limit(255, 'a');
    QVavizaCommands::compileCommand(limit);
    EXPECT_EQ(limit.size(), 258);
    // A length of 256 would wrap to 0 in one byte. An empty array is how the refusal is reported,
    // so callers have to test for it before sending.
    QByteArray over(256, 'a');
    QVavizaCommands::compileCommand(over);
    EXPECT_TRUE(over.isEmpty());
    // Texts and data are sent whole, so either can overflow.
    EXPECT_TRUE(commands.PrintTextLine(QByteArray(250, 'x'), 0).isEmpty());
    // Command, four password bytes and the document byte take 6, so 249 characters make exactly
    // 255 and one more is too many.
    EXPECT_FALSE(commands.PrintTextLine(QByteArray(249, 'x'), 0).isEmpty());
    EXPECT_TRUE(commands.LoadImageLine(1, QByteArray(250, '\x01')).isEmpty());
    EXPECT_TRUE(commands.SetTLV(1, 5, QByteArray(250, 'x')).isEmpty());
    // The overhead is larger here: two command bytes, four of password, two of tag and two of
    // length make 10, and 10 + 245 = 255.
    EXPECT_FALSE(commands.SetTLV(1, 5, QByteArray(245, 'x')).isEmpty());
}

TEST(FrameEnvelope, LogDumpMasksThePassword)
{
    QVavizaCommands commands;
    // Both passwords get the same value because Beep carries the operator's and LastFdId the
    // administrator's. One search pattern then serves for either.
    commands.setUserPassword(0xA1B2C3D4);
    commands.setAdminPassword(0xA1B2C3D4);
    const QByteArray plain = QVavizaCommands::maskedHex(commands.Beep());
    EXPECT_EQ(plain.left(6), "020513");
    // The dump has two digits per byte and no separators. Start byte, length and command fill
    // digits 0 to 5, so the four password bytes are digits 6 to 13.
    EXPECT_EQ(plain.mid(6, 8), "********");
    EXPECT_FALSE(plain.contains("d4c3b2a1"));
    const QByteArray extended = QVavizaCommands::maskedHex(commands.LastFdId());
    // A two-byte command moves the password one byte along, to digit 8. Masking at a fixed offset
    // would expose its last byte here.
    EXPECT_EQ(extended.mid(4, 4), "ff01");
    EXPECT_EQ(extended.mid(8, 8), "********");
}

TEST_P(Frames, BuilderGivesTheExactFrame)
{
    const FrameCase &c = GetParam();
    // Both sides are turned into spaced hex so that a mismatch prints as readable bytes.
    EXPECT_EQ(c.build(commands).toHex(' ').toStdString(), framed(c.body).toHex(' ').toStdString());
}

// Swaps the password placeholders for their digits before decoding: b("1a OP 2c") gives 1a 1e 00
// 00 00 2c. The order matters, since fromHex would otherwise take the A and D of ADM as data and
// drop the M. Hex digits in the rows are lower case, so they cannot match a placeholder.
QByteArray b(const QString &h)
{
    return hex(QString(h).replace("OP", Op).replace("ADM", Adm).remove(' '));
}

// Five bytes more than the 40-byte line. Namespace scope lets lambdas without captures use it.
const QByteArray text45 = QByteArray(45, 'x');

// Numbers go out low byte first and negative ones in two's complement: -500 in two bytes is 0c fe,
// and 1500000 (0x16e360) in six is 60 e3 16 00 00 00. Document kinds are mapped, not copied:
// OpenCheck turns 4, 5, 6, 7 into 0, 2, 1, 3 and kind 2 into 0. SetTLV reads its text as hex for
// types 0 to 3, so "ABC" becomes 0a bc, while type 5 sends it raw. Row names must stay distinct
// after caseName, because googletest rejects duplicate test names.
INSTANTIATE_TEST_SUITE_P(
    Builders, Frames,
    ::testing::Values(
        FrameCase{"GetStatus", [](auto &c) { return c.GetStatus(); }, b("11 OP")},
        FrameCase{"PrintTextLine empty", [](auto &c) { return c.PrintTextLine("", 0); },
                  b("17 OP 02") + blanks(40)},
        // A text longer than its field is sent whole: the frame grows.
        FrameCase{"PrintTextLine 45 bytes", [](auto &c) { return c.PrintTextLine(text45, 1); },
                  b("17 OP 01") + text45},
        FrameCase{"PrintTextLineBold 25 bytes",
                  [](auto &c) { return c.PrintTextLineBold(QByteArray(25, 'y'), 0); },
                  b("12 OP 02") + QByteArray(25, 'y')},
        FrameCase{"CloseCheck 50-byte text",
                  [](auto &c) { return c.CloseCheck(QByteArray(50, 'z'), 0, 100, 0, 0, 0, 0, 0, 0, 0); },
                  b("85 OP 64 00 00 00 00") + QByteArray(15, '\0') + b("00 00 00 00 00 00")
                      + QByteArray(50, 'z')},
        FrameCase{"PrintTextLine control bytes",
                  [](auto &c) { return c.PrintTextLine("a\x02\x15\nb", 2); },
                  b("17 OP 04") + "ab" + blanks(38)},
        FrameCase{"PrintTextLine doc 7", [](auto &c) { return c.PrintTextLine("", 7); },
                  b("17 OP 01") + blanks(40)},
        FrameCase{"PrintTextLineBold empty", [](auto &c) { return c.PrintTextLineBold("", 0); },
                  b("12 OP 02") + blanks(20)},
        FrameCase{"PrintTextLineFont", [](auto &c) { return c.PrintTextLineFont("\xc0\xc1", 0, 3); },
                  b("2f OP 02 03 c0 c1") + blanks(38)},
        FrameCase{"getMoneyReg 300 sends its low byte", [](auto &c) { return c.getMoneyReg(300); },
                  b("1a OP 2c")},
        FrameCase{"getOperReg 144", [](auto &c) { return c.getOperReg(144); }, b("1b OP 90")},
        FrameCase{"setParam", [](auto &c) { return c.setParam(2, 30, 2, "ab"); },
                  b("1e ADM 02 1e 00 02 61 62")},
        FrameCase{"CutCheck full", [](auto &c) { return c.CutCheck(true); }, b("25 OP 01")},
        FrameCase{"CutCheck partial", [](auto &c) { return c.CutCheck(false); }, b("25 OP 00")},
        FrameCase{"OpenCashBox", [](auto &c) { return c.OpenCashBox(2); }, b("28 OP 02")},
        FrameCase{"FeedDocument 0 feeds 1", [](auto &c) { return c.FeedDocument(0, 2); },
                  b("29 OP 04 01")},
        FrameCase{"FeedDocument -5 feeds 1", [](auto &c) { return c.FeedDocument(-5, 0); },
                  b("29 OP 02 01")},
        FrameCase{"FeedDocument 7", [](auto &c) { return c.FeedDocument(7, 1); }, b("29 OP 01 07")},
        FrameCase{"XReport", [](auto &c) { return c.XReport(); }, b("40 OP")},
        FrameCase{"ZReport", [](auto &c) { return c.ZReport(); }, b("41 OP")},
        FrameCase{"SectionReport", [](auto &c) { return c.SectionReport(); }, b("42 OP")},
        FrameCase{"CashIn", [](auto &c) { return c.CashIn(0x0102030405LL); }, b("50 OP 05 04 03 02 01")},
        FrameCase{"CashOut negative is two's complement",
                  [](auto &c) { return c.CashOut(-2); }, b("51 OP fe ff ff ff ff")},
        FrameCase{"PrintClishe", [](auto &c) { return c.PrintClishe(); }, b("52 OP")},
        FrameCase{"PrintReklama", [](auto &c) { return c.PrintReklama(); }, b("54 OP")},
        FrameCase{"GetNotClearedSumma", [](auto &c) { return c.GetNotClearedSumma(); }, b("62 OP 00")},
        FrameCase{"CloseCheck", [](auto &c) { return c.CloseCheck("t", -500, 100, 200, 0, 1, 1, 2, 3, 4); },
                  b("85 OP 64 00 00 00 00 c8 00 00 00 00 00 00 00 00 00 01 00 00 00 00 0c fe 01 02 03 04 74") +
                      blanks(39)},
        FrameCase{"DiscountCheck", [](auto &c) { return c.DiscountCheck(250, "", 0, 1, 0, -1); },
                  b("86 OP fa 00 00 00 00 00 01 00 ff") + blanks(40)},
        FrameCase{"ChancelCheck", [](auto &c) { return c.ChancelCheck(); }, b("88 OP")},
        FrameCase{"SubTotal", [](auto &c) { return c.SubTotal(); }, b("89 OP")},
        FrameCase{"RepeatDocument", [](auto &c) { return c.RepeatDocument(); }, b("8c OP")},
        FrameCase{"OpenCheck sale", [](auto &c) { return c.OpenCheck(4); }, b("8d OP 00")},
        FrameCase{"OpenCheck return of sale", [](auto &c) { return c.OpenCheck(5); }, b("8d OP 02")},
        FrameCase{"OpenCheck buy", [](auto &c) { return c.OpenCheck(6); }, b("8d OP 01")},
        FrameCase{"OpenCheck return of buy", [](auto &c) { return c.OpenCheck(7); }, b("8d OP 03")},
        FrameCase{"OpenCheck correction kind", [](auto &c) { return c.OpenCheck(2); }, b("8d OP 00")},
        FrameCase{"ContinuePrint", [](auto &c) { return c.ContinuePrint(); }, b("b0 OP")},
        FrameCase{"LoadImageLine pads with zeros", [](auto &c) { return c.LoadImageLine(5, "\xff\x81"); },
                  b("c0 OP 05 ff 81") + QByteArray(38, '\0')},
        FrameCase{"LoadImageLine long row whole", [](auto &c) { return c.LoadImageLine(0, QByteArray(41, 'a')); },
                  b("c0 OP 00") + QByteArray(41, 'a')},
        FrameCase{"PrintImage", [](auto &c) { return c.PrintImage(1, 200); }, b("c1 OP 01 c8")},
        FrameCase{"OpenSession", [](auto &c) { return c.OpenSession(); }, b("e0 OP")},
        FrameCase{"LastFdId", [](auto &c) { return c.LastFdId(); }, b("ff 01 ADM")},
        FrameCase{"FindInfoByID", [](auto &c) { return c.FindInfoByID(57); }, b("ff 0a ADM 39 00 00 00")},
        FrameCase{"OpenSessionFN", [](auto &c) { return c.OpenSessionFN(); }, b("ff 0b OP")},
        FrameCase{"SetTLV hex", [](auto &c) { return c.SetTLV(1008, 0, "ABC"); },
                  b("ff 0c OP f0 03 02 00 0a bc")},
        FrameCase{"SetTLV byte of empty data", [](auto &c) { return c.SetTLV(1, 1, ""); },
                  b("ff 0c OP 01 00 01 00 00")},
        FrameCase{"SetTLV two bytes in written order", [](auto &c) { return c.SetTLV(2, 2, "0102"); },
                  b("ff 0c OP 02 00 02 00 01 02")},
        FrameCase{"SetTLV four bytes padded left", [](auto &c) { return c.SetTLV(3, 3, "1A2B"); },
                  b("ff 0c OP 03 00 04 00 00 00 1a 2b")},
        FrameCase{"SetTLV four bytes from the first 8 digits", [](auto &c) { return c.SetTLV(3, 3, "0102030405"); },
                  b("ff 0c OP 03 00 04 00 01 02 03 04")},
        FrameCase{"SetTLV no value", [](auto &c) { return c.SetTLV(4, 4, "1234"); }, b("ff 0c OP 04 00 00 00")},
        FrameCase{"SetTLV raw", [](auto &c) { return c.SetTLV(5, 5, "ab"); }, b("ff 0c OP 05 00 02 00 61 62")},
        FrameCase{"SetTLV unknown type", [](auto &c) { return c.SetTLV(6, 9, "ab"); }, b("ff 0c OP 06 00 00 00")},
        FrameCase{"StartDoCorrectionCheck", [](auto &c) { return c.StartDoCorrectionCheck(); }, b("ff 35 ADM")},
        FrameCase{"CorrectionCheck docIn", [](auto &c) { return c.CorrectionCheck(1, 0); },
                  b("ff 36 ADM 01 00 00 00 00 01")},
        FrameCase{"CorrectionCheck docRetIn", [](auto &c) { return c.CorrectionCheck(1, 1); },
                  b("ff 36 ADM 01 00 00 00 00 02")},
        FrameCase{"CorrectionCheck docOut", [](auto &c) { return c.CorrectionCheck(1, 2); },
                  b("ff 36 ADM 01 00 00 00 00 03")},
        FrameCase{"CorrectionCheck docRetOut", [](auto &c) { return c.CorrectionCheck(1, 3); },
                  b("ff 36 ADM 01 00 00 00 00 04")},
        FrameCase{"CorrectionCheck other kind", [](auto &c) { return c.CorrectionCheck(1, 6); },
                  b("ff 36 ADM 01 00 00 00 00 01")},
        FrameCase{"CloseCheckV2",
                  [](auto &c) { return c.CloseCheckV2("", 2, 0, 1, 2, 14, 15, 16); },
                  b("ff 45 OP 01 00 00 00 00 02 00 00 00 00") + QByteArray(55, '\0') +
                      b("0e 00 00 00 00 0f 00 00 00 00 10 00 00 00 00 00") + QByteArray(30, '\0') +
                      b("02") + blanks(64)},
        FrameCase{"OperationFNv2",
                  [](auto &c) { return c.OperationFNv2(2, 1500000, 12345, 1, 2, 3, 4, "Tea"); },
                  b("ff 46 OP 02 60 e3 16 00 00 00 39 30 00 00 00 ff ff ff ff ff ff ff ff ff ff 02 01 03 04") +
                      "Tea"},
        FrameCase{"OperationFNv2 name cut to 128",
                  [](auto &c) { return c.OperationFNv2(1, 0, 0, 0, 0, 0, 0, QByteArray(200, 'n')); },
                  b("ff 46 OP 01 00 00 00 00 00 00 00 00 00 00 00 ff ff ff ff ff ff ff ff ff ff 00 00 00 00") +
                      QByteArray(128, 'n')}),
    [](const ::testing::TestParamInfo<FrameCase> &info) { return caseName(info.param.name); });

} // namespace
