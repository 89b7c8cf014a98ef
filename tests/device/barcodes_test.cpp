// Barcodes on the register: the barcode command and its continuations, the
// barcode memory, and barcodes drawn here and printed as pictures.
#include "devicetest.h"

#include "picture.h"
#include "propertyid.h"

#include <gtest/gtest.h>

using namespace Nox::Regn;
using Nox::Graphic::Picture;
namespace Result = Nox::Result;
namespace Param = Nox::Param;
using Stored = regnemu::RegisterModel::State::Barcode;

namespace {
// A model that accepts the barcode commands; the models listed in RefusalsSendNothing refuse them.
constexpr int kBarcodeModel = 52;

// The digits 0 to 9 repeated up to count characters, so the character at index i is i modulo 10.
// digitBytes() yields the same sequence as bytes from any starting index, and so gives the
// expected content of one piece of a long text.
std::wstring digits(int count)
{
    std::wstring s;
    for (int i = 0; i < count; ++i)
        s.push_back(wchar_t(L'0' + i % 10));
    return s;
}

Bytes digitBytes(int from, int count)
{
    Bytes b;
    for (int i = from; i < from + count; ++i)
        b.push_back(uint8_t('0' + i % 10));
    return b;
}

// Copies count bytes starting at pos. There is no bounds check, so pos + count must not exceed the
// size of c.
Bytes field(const Bytes &c, size_t pos, size_t count)
{
    return Bytes(c.begin() + long(pos), c.begin() + long(pos + count));
}
}  // namespace

class Barcodes : public ::testing::TestWithParam<Wire>
{
};

// Runs every Barcodes test once for each wire from bothWires(), with the wire's name in the test
// name, so the commands must be the same on both.
INSTANTIATE_TEST_SUITE_P(Wires, Barcodes, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

TEST_P(Barcodes, LongTextGoesInContinuations)
{
    DeviceRig rig(GetParam(), kBarcodeModel);
    // 250 characters split as 100 + 100 + 50: one barcode command and two continuations.
    ASSERT_EQ(rig.run([&] { rig.drv->printBarcode(digits(250), BarcodeQr, rig.props); }), 0);
    const std::vector<Bytes> sent = rig.commands();
    ASSERT_EQ(sent.size(), 3u);
    // 1 command byte, 14 parameter bytes and 100 text bytes make 115, so the text starts at offset
    // 15. Bit 0x80 of byte 1 says that more text follows.
    ASSERT_EQ(sent[0].size(), 115u);
    EXPECT_EQ(sent[0][0], 0xC1);
    EXPECT_EQ(sent[0][1], 0x80);
    EXPECT_EQ(field(sent[0], 15, 100), digitBytes(0, 100));
    ASSERT_EQ(sent[1].size(), 102u);
    EXPECT_EQ(field(sent[1], 0, 2), (Bytes{0xC2, 0x80}));
    EXPECT_EQ(field(sent[1], 2, 100), digitBytes(100, 100));
    // The last piece keeps the full 102 bytes: command, a flag byte now 0x00 because nothing
    // follows, 50 digits and 50 zeros of padding. The register model joins the pieces and gets
    // back the 250 digits without the padding.
    ASSERT_EQ(sent[2].size(), 102u);
    EXPECT_EQ(field(sent[2], 0, 2), (Bytes{0xC2, 0x00}));
    EXPECT_EQ(field(sent[2], 2, 50), digitBytes(200, 50));
    EXPECT_EQ(field(sent[2], 52, 50), Bytes(50, 0));
    ASSERT_EQ(rig.model.state().printedBarcodes.size(), 1u);
    EXPECT_EQ(rig.model.state().printedBarcodes[0].text, digitBytes(0, 250));

    // The two edges of the single command: exactly 100 characters need no continuation, and an
    // empty text still sends a full block of zeros. One command is expected each time because
    // commands() returns only what was sent since it was last called.
    for (int length : {100, 0}) {
        SCOPED_TRACE(length);
        ASSERT_EQ(rig.run([&] { rig.drv->printBarcode(digits(length), BarcodeQr, rig.props); }), 0);
        const std::vector<Bytes> one = rig.commands();
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0][1], 0x00);
        EXPECT_EQ(field(one[0], 15, 100), length ? digitBytes(0, 100) : Bytes(100, 0));
    }
}

TEST_P(Barcodes, ParameterBlockByKind)
{
    const struct {
        const char *name;
        BarcodeType type;
        std::vector<std::pair<unsigned, Value>> set;
        bool store;
        // Byte 1 holds the type in its low bits (0 QR, 1 PDF417, 2 EAN-13) plus 0x10 overlay, 0x20
        // deferred and 0x40 stored, so a stored deferred QR is 0x60. Byte 2 is the alignment plus
        // one. Byte 3 is the scale in whole hundreds, at least 1: 250 gives 2, 50 gives 1. Byte 8
        // is the correction, sent as 0 when QR gets 5. Two-byte values go low byte first: version
        // 7 is 07 00, pixel proportions 300 are 2C 01.
        Bytes block;  // bytes 1 to 14
    } cases[] = {
        {"QR",
         BarcodeQr,
         {{PropertyId::BarcodeEncodingMode, 2}, {PropertyId::BarcodeEncoding, 1}, {PropertyId::BarcodeCorrection, 3},
          {PropertyId::BarcodeVersion, 7}, {PropertyId::Scale, 250}, {PropertyId::Alignment, 1}},
         false,
         {0x00, 2, 2, 0x07, 0x00, 0x01, 0x02, 3, 0, 0, 0, 0, 0, 0}},
        {"QR stored, correction out of its range, deferred",
         BarcodeQr,
         {{PropertyId::BarcodeCorrection, 5}, {PropertyId::Scale, 50}, {PropertyId::Alignment, 2},
          {PropertyId::BarcodeDeferredPrint, 1}},
         true,
         {0x60, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"PDF417",
         BarcodePdf417,
         {{PropertyId::BarcodeUseProportions, 0}, {PropertyId::BarcodeUseColumns, 0}, {PropertyId::BarcodeUseRows, 0},
          {PropertyId::BarcodeUseCorrection, 0}, {PropertyId::BarcodeInvert, 1}, {PropertyId::BarcodeCorrection, 4},
          {PropertyId::BarcodeRows, 10}, {PropertyId::BarcodeColumns, 6}, {PropertyId::BarcodeProportions, 0x0102},
          {PropertyId::BarcodePixelProportions, 300}, {PropertyId::BarcodePackingMode, 3}, {PropertyId::Alignment, 0},
          {PropertyId::BarcodeOverlay, 1}},
         false,
         {0x11, 1, 1, 0, 0, 0x81, 0x03, 4, 10, 6, 0x02, 0x01, 0x2C, 0x01}},
        {"EAN-13",
         BarcodeEan13,
         {{PropertyId::BarcodeControlCode, 0}, {PropertyId::PrintBarcodeText, 1}},
         false,
         {0x02, 1, 1, 0, 0, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since properties set for one kind would otherwise remain and
        // change the next block.
        DeviceRig fresh(GetParam(), kBarcodeModel);
        for (const auto &s : c.set)
            fresh.props[s.first] = s.second;
        ASSERT_EQ(fresh.run([&] {
            if (c.store)
                fresh.drv->uploadBarcode(L"4601234567893", c.type, fresh.props);
            else
                fresh.drv->printBarcode(L"4601234567893", c.type, fresh.props);
        }), 0);
        const std::vector<Bytes> sent = fresh.commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(field(sent[0], 1, 14), c.block);
    }
}

TEST_P(Barcodes, RefusalsSendNothing)
{
    DeviceRig rig(GetParam(), kBarcodeModel);
    Properties &p = rig.props;
    // The cases share one rig and one property set, so values stay from case to case and order
    // matters. "rows over 255" puts the scale back to 100 first, or the 25600 left by the case
    // before it would be refused instead. That scale fails because 25600 / 100 = 256 does not fit
    // a byte; version 70000 exceeds 65535.
    const struct {
        const char *name;
        std::function<void()> run;
        int code;
        int param;
    } cases[] = {
        {"type the register does not draw", [&] { rig.drv->printBarcode(L"1", BarcodeCode128, p); }, Result::BadValue,
         Param::BarcodeType},
        {"text outside Windows-1251", [&] { rig.drv->printBarcode(L"\u4e2d", BarcodeQr, p); }, Result::BadValue,
         Param::Barcode},
        {"scale over 255", [&] { p[PropertyId::Scale] = 25600; rig.drv->printBarcode(L"1", BarcodeQr, p); },
         Result::BadValue, Param::Scale},
        {"rows over 255", [&] { p[PropertyId::Scale] = 100; p[PropertyId::BarcodeRows] = 256; rig.drv->printBarcode(L"1", BarcodePdf417, p); },
         Result::BadValue, Param::None},
        {"version over 16 bits", [&] { p[PropertyId::BarcodeVersion] = 70000; rig.drv->printBarcode(L"1", BarcodeQr, p); },
         Result::BadValue, Param::None},
        {"print purpose 3", [&] { p[PropertyId::PrintPurpose] = 3; rig.drv->printBarcodeFromMemory(1, p); },
         Result::BadValue, Param::PrintPurpose},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The action runs twice, here for the result code and again in paramOf() for the parameter
        // blamed, so each lambda must give the same outcome when repeated. The check for no
        // commands covers both runs.
        EXPECT_EQ(rig.run(c.run), c.code);
        EXPECT_EQ(paramOf(c.run), c.param);
        EXPECT_TRUE(rig.commands().empty());
    }

    // These models refuse both printing and storing a barcode, and asked() must stay empty: the
    // refusal comes before any request is made.
    for (int model : {14, 15, 24, 27, 30, 31, 32, 35}) {
        DeviceRig without(GetParam(), model);
        EXPECT_EQ(without.run([&] { without.drv->printBarcode(L"1", BarcodeQr, without.props); }), Result::NotSupported)
            << "model " << model;
        EXPECT_EQ(without.run([&] { without.drv->uploadBarcode(L"1", BarcodeQr, without.props); }), Result::NotSupported);
        EXPECT_TRUE(without.asked().empty()) << "model " << model;
    }
}

TEST_P(Barcodes, MemoryRoundTrip)
{
    DeviceRig rig(GetParam(), kBarcodeModel);
    Properties &p = rig.props;
    // A reference into the register model, used both to plant barcodes directly in its memory and
    // to see what the driver's commands did to it.
    regnemu::RegisterModel::State &s = rig.model.state();
    // The last barcode is found by asking for the array status (7D 01). With nothing stored, the
    // call ends there with an error and no delete command follows.
    EXPECT_EQ(rig.run([&] { rig.drv->deleteLastBarcode(p); }), Result::BadPictureNumber);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x7D, 0x01}}));

    s.barcodes.push_back(Stored{{0x00, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {'Q'}});
    // A PDF417 block: alignment 3, scale 2, flags 0x0002, correction 5, rows 7,
    // columns 9, proportions 0x0203, pixel proportions 0x0405; text "A" and a
    // Cyrillic a (0x80) in the register's character set.
    s.barcodes.push_back(Stored{{0x01, 3, 2, 0, 0, 0x02, 0x00, 5, 7, 9, 0x03, 0x02, 0x05, 0x04}, {'A', 0x80}});
    int count = 0, free = 0;
    ASSERT_EQ(rig.run([&] { rig.drv->barcodeArrayStatus(count, free, p); }), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(free, 30000);

    std::wstring text;
    // Barcodes are numbered from 1, so 2 is the PDF417 block planted second. The call returns the
    // text and fills the properties from the parameter block.
    ASSERT_EQ(rig.run([&] { rig.drv->downloadBarcode(text, 2, p); }), 0);
    // Reading back converts from the register's character set, where 0x80 is the Cyrillic a. The
    // upload at the end of this test goes the other way in Windows-1251, so the two directions use
    // different tables.
    EXPECT_EQ(text, L"A\u0430");
    const std::pair<unsigned, int> expected[] = {
        {PropertyId::BarcodeType, BarcodePdf417},   {PropertyId::Alignment, 3},
        {PropertyId::Scale, 2},                     {PropertyId::BarcodeUseProportions, 1},
        {PropertyId::BarcodeUseColumns, 1},         {PropertyId::BarcodeUseRows, 0},
        {PropertyId::BarcodeUseCorrection, 0},      {PropertyId::BarcodeInvert, 0},
        {PropertyId::BarcodePackingMode, 0},        {PropertyId::BarcodeCorrection, 5},
        {PropertyId::BarcodeRows, 7},               {PropertyId::BarcodeColumns, 9},
        {PropertyId::BarcodeProportions, 0x0203},   {PropertyId::BarcodePixelProportions, 0x0405},
    };
    for (const auto &e : expected)
        EXPECT_EQ(p[e.first].toInt(), e.second) << "property " << e.first;

    p[PropertyId::PrintPurpose] = 2;
    ASSERT_EQ(rig.run([&] { rig.drv->printBarcodeFromMemory(1, p); }), 0);
    ASSERT_EQ(rig.run([&] { rig.drv->deleteLastBarcode(p); }), 0);
    ASSERT_EQ(rig.run([&] { rig.drv->clearBarcodeArray(p); }), 0);
    // Everything since the previous commands() call, in order: 7D 01 for the status; 79 02 and 7A
    // to download number 2; 7C 03 01 to print number 1 with purpose 2; 7D 01 and 7B 02 to look up
    // the count and delete the last; 7B 00 to clear the rest.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x7D, 0x01}, {0x79, 2}, {0x7A}, {0x7C, 3, 1}, {0x7D, 0x01}, {0x7B, 2}, {0x7B, 0}}));
    EXPECT_TRUE(s.barcodes.empty());
    ASSERT_EQ(s.printedBarcodes.size(), 1u);
    EXPECT_EQ(s.printedBarcodes[0].text, Bytes{'Q'});

    // Stored with bit 6, the text in Windows-1251.
    ASSERT_EQ(rig.run([&] { rig.drv->uploadBarcode(L"Ж", BarcodeQr, p); }), 0);
    // The array was cleared just above, so the single entry is this upload.
    ASSERT_EQ(s.barcodes.size(), 1u);
    EXPECT_EQ(s.barcodes[0].text, Bytes{0xC6});
}

TEST_P(Barcodes, SoftBarcodeIsPlacedByTheAlignment)
{
    const struct {
        int alignment;
        int scale;
        // Offsets follow from a 384-dot line and a 200-dot picture: centred (384 - 200) / 2 = 92,
        // right 384 - 200 = 184, left 0. An unknown alignment such as 7 is treated as left. At
        // scale 150 the picture is 300 dots wide, so centring gives (384 - 300) / 2 = 42.
        int offset;
    } cases[] = {{1, 100, 92}, {0, 100, 0}, {2, 100, 184}, {7, 100, 0}, {1, 150, 42}};
    for (const auto &c : cases) {
        // Packs both inputs into one number for the failure trace: alignment 1 at scale 150 shows
        // as 1150.
        SCOPED_TRACE(c.alignment * 1000 + c.scale);
        DeviceRig rig(GetParam());
        rig.props[PropertyId::PixelLineLength] = 384;
        rig.props[PropertyId::Alignment] = c.alignment;
        rig.props[PropertyId::Scale] = c.scale;
        Picture drawn;
        drawn.init(200, 4, true);
        ASSERT_EQ(rig.run([&] { rig.drv->printSoftBarcode(drawn, rig.props); }), 0);
        const std::vector<Bytes> sent = rig.commands();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(field(sent[0], 0, 2), (Bytes{0x8E, 0x01}));
        // The offset goes high byte first, unlike the two-byte values in the barcode parameter
        // block: 184 is 00 B8.
        EXPECT_EQ(field(sent[0], 4, 2), (Bytes{uint8_t(c.offset >> 8), uint8_t(c.offset)}));
    }

    DeviceRig rig(GetParam());
    rig.props[PropertyId::PixelLineLength] = 384;
    Picture wide;
    // One dot wider than the line is already refused, and nothing may be sent, so no part of the
    // picture gets printed.
    wide.init(385, 4, true);
    EXPECT_EQ(rig.run([&] { rig.drv->printSoftBarcode(wide, rig.props); }), Result::PictureTooBig);
    EXPECT_TRUE(rig.commands().empty());
}
