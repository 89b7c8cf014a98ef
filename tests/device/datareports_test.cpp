// Device data reports read from the register, and the records they hand out.
#include "devicetest.h"

#include "encodings.h"
#include "ovradatareports.h"
#include "propertyid.h"
#include "reports.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Nox::Regn;
namespace Result = Nox::Result;
using Nox::Regn::Reports::AbstractReport;
using Nox::Regn::Reports::FormattedTextReportItem;
using RM = regnemu::RegisterModel;

namespace {

// The caller owns what beginReport returns, so it goes straight into a unique_ptr. With false as
// the last argument the records are read during this call: the register has executed the commands
// before a test first calls next().
std::unique_ptr<AbstractReport> begin(DeviceRig &rig, int type)
{
    return std::unique_ptr<AbstractReport>(rig.drv->beginReport(type, rig.props, false));
}

// Every record's Caption, in order.
std::vector<std::wstring> captions(AbstractReport &report, Properties &p)
{
    std::vector<std::wstring> out;
    // This uses the report up: next() gives null after the last record and on later calls too.
    // Each record overwrites Caption in p, so the text is copied out before the next turn.
    while (auto *item = report.next()) {
        item->toProperties(p);
        out.push_back(p[PropertyId::Caption]);
    }
    return out;
}

// A byte that the register's code page reads as this character.
uint8_t ovraByteOf(wchar_t c)
{
    for (int b = 0; b < 256; ++b)
        if (Nox::Utils::Encodings::CP866OvraTable[b] == c)
            return uint8_t(b);
    // The failure is recorded but does not stop the test, which goes on with byte 0.
    ADD_FAILURE() << "no byte for " << int(c);
    return 0;
}

}  // namespace

class DataReports : public ::testing::TestWithParam<Wire>
{
};
// wireTestName supplies the suffix because gtest takes only letters, digits and underscores there,
// and wireName has a dash.
INSTANTIATE_TEST_SUITE_P(Wires, DataReports, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

TEST_P(DataReports, FirmwareDumpInWholeBlocks)
{
    DeviceRig rig(GetParam());
    // 600 ends inside the third block, so that block is only partly firmware. The values wrap
    // after 255.
    Bytes firmware(600);
    for (size_t i = 0; i < firmware.size(); ++i)
        firmware[i] = uint8_t(i);
    rig.model.setFirmware(firmware);
    rig.props[PropertyId::UnitType] = -1;
    auto report = begin(rig, 19);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->type(), 19);
    // 258-byte answers: 255 bytes each (the last byte is not data), and the count
    // reaches 768 after the third.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x83}, {0x84}, {0x84}, {0x84}}));
    const std::vector<std::wstring> all = captions(*report, rig.props);
    ASSERT_EQ(all.size(), 3u);
    // Two digits for each byte and a space between bytes: 255 * 3 - 1 = 764 characters.
    for (const std::wstring &c : all)
        EXPECT_EQ(c.size(), 255u * 3 - 1);
    EXPECT_EQ(all[0].substr(0, 12), L"00 01 02 03 ");
    EXPECT_EQ(all[2].substr(all[2].size() - 5), L"FF FF");
    EXPECT_EQ(report->next(), nullptr);

    // A unit's firmware: its size in three bytes.
    rig.model.setFirmware(Bytes(300, 0x11));
    // The unit number goes out as the second byte of the 0x9C request. 300 bytes take two blocks,
    // as the count is 256 after the first and 512 after the second.
    rig.props[PropertyId::UnitType] = 2;
    report = begin(rig, 20);
    EXPECT_EQ(report->type(), 20);
    EXPECT_EQ(report->count(), 2u);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x9C, 0x02}, {0x84}, {0x84}}));
}

TEST_P(DataReports, BrokenFirmwareAnswersEndTheReport)
{
    DeviceRig rig(GetParam());
    rig.props[PropertyId::UnitType] = -1;
    rig.model.setFirmware(Bytes(600));
    // An answer with no data would never advance the count.
    rig.model.on(Cmd::FirmwareData, [](RM &, const Bytes &) { return regnemu::Reply::ok(); });
    EXPECT_EQ(rig.run([&] { begin(rig, 19); }), Result::BadDeviceData);
    // A single 0x84 shows that the driver gives up at the first empty answer instead of asking
    // again.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x83}, {0x84}}));
    // The end of the data before the size is reached is an error too.
    rig.model.on(Cmd::FirmwareData, [](RM &, const Bytes &) { return regnemu::Reply::error(RM::NoMoreItems); });
    // For journal lines the same code is the normal end of the report; here it reaches the caller.
    EXPECT_EQ(rig.run([&] { begin(rig, 19); }), Result::NoMoreItems);
}

TEST_P(DataReports, JournalLines)
{
    DeviceRig rig(GetParam());
    // The empty line in the middle must become a record and not end the report. The bytes CF F0 E8
    // are При in Windows-1251.
    rig.model.setStream(RM::JournalLines, {{'O', 'K'}, {}, {0xCF, 0xF0, 0xE8}});
    auto report = begin(rig, 41);
    EXPECT_EQ(report->type(), 41);
    EXPECT_EQ(captions(*report, rig.props), (std::vector<std::wstring>{L"OK", L"", L"При"}));
    // The second byte is 1 in the first request and 0 in the later ones. Three lines take four
    // requests, because only the "no more items" answer ends the reading.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0xC3, 0x01, 0x00, 0x00},
                                                  {0xC3, 0x00, 0x00, 0x00},
                                                  {0xC3, 0x00, 0x00, 0x00},
                                                  {0xC3, 0x00, 0x00, 0x00}}));
    // "No more items" at once: a report without records.
    report = begin(rig, 41);
    EXPECT_EQ(report->count(), 0u);
    EXPECT_EQ(report->next(), nullptr);
    // Any other failure ends BeginReport.
    rig.model.failNext(Cmd::JournalLine, 0x01);
    EXPECT_NE(rig.run([&] { begin(rig, 41); }), 0);
}

TEST_P(DataReports, LastDocumentLines)
{
    DeviceRig rig(GetParam());
    // The bytes that the table reads as U+040E and U+0457 must come out of the report as U+2261
    // and U+2660, so they are looked up in the table first.
    const uint8_t shortU = ovraByteOf(0x040E), yi = ovraByteOf(0x0457);
    // Font, size code, spacing, brightness at bytes 4 to 7; text from byte 13.
    auto line = [](uint8_t font, uint8_t size, Bytes text) {
        // Positions here are two lower than in the whole answer: the font is d[2] but byte 4
        // there, and text after these eleven bytes starts at byte 13.
        Bytes d{0x00, 0x00, font, size, 0x03, 0x0F, 0, 0, 0, 0, 0};
        d.insert(d.end(), text.begin(), text.end());
        return d;
    };
    // The size code sets both width and height: 5 gives double width and height 1, 4 gives double
    // width and height 0, 3 gives single width and height 2. Font byte 0x31 is reported as font 1.
    // The fourth answer stops right after the brightness, which is enough for a record.
    rig.model.setStream(RM::DocumentLines, {line(0x31, 0x05, {'A', shortU, yi}), line(0x02, 0x04, {'B'}),
                                            line(0x03, 0x03, {'C'}), {0x00, 0x00, 0x01, 0x04, 0x02, 0x04}});
    auto report = begin(rig, 46);
    EXPECT_EQ(report->type(), 46);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0xC3, 0x03, 0x00, 0x00},
                                                  {0xC3, 0x02, 0x00, 0x00},
                                                  {0xC3, 0x02, 0x00, 0x00},
                                                  {0xC3, 0x02, 0x00, 0x00},
                                                  {0xC3, 0x02, 0x00, 0x00}}));
    const struct {
        std::wstring text;
        bool doubleWidth;
        int font, height;
        // Worked out when the record is written to the properties: height 0 gives 2, heights 1 and
        // 2 give 1.
        int receiptFontHeight;
    } lines[] = {
        {L"A\u2261\u2660", true, 1, 1, 1},
        {L"B", true, 2, 0, 2},
        {L"C", false, 3, 2, 1},
        // Line properties without text.
        {L"", true, 1, 0, 2},
    };
    Properties &p = rig.props;
    for (const auto &l : lines) {
        // next() returns the base type, and the cast gives access to the line's attributes. The
        // assertion after it leaves the test before a null item is used.
        auto *item = dynamic_cast<FormattedTextReportItem *>(report->next());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->data(), l.text);
        EXPECT_EQ(item->doubleWidth(), l.doubleWidth);
        EXPECT_EQ(item->receiptProps().font, l.font);
        EXPECT_EQ(item->receiptProps().doubleHeight, l.height);
        item->toProperties(p);
        EXPECT_EQ(p[PropertyId::FontDblWidth].toInt(), l.doubleWidth ? 1 : 0);
        EXPECT_EQ(p[PropertyId::ReceiptFontHeight].toInt(), l.receiptFontHeight);
    }
    EXPECT_EQ(report->next(), nullptr);
    // The properties keep what the last record wrote: its spacing 2 and brightness 4, not the 3
    // and 15 of the lines before it.
    EXPECT_EQ(p[PropertyId::ReceiptLinespacing].toInt(), 2);
    EXPECT_EQ(p[PropertyId::ReceiptBrightness].toInt(), 4);

    // An answer without the line properties is refused.
    rig.model.setStream(RM::DocumentLines, {{0x00, 0x00, 0x01, 0x01, 0x02}});
    EXPECT_EQ(rig.run([&] { begin(rig, 46); }), Result::BadDeviceData);
}

TEST_P(DataReports, DocumentRecordStream)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    rig.model.withState([](RM::State &s) { s.documentType = 0x0103; });
    p[PropertyId::JournalAttributesType] = 1;
    p[PropertyId::DocNumber] = 1234;
    // The second record's length runs past the end.
    rig.model.setStream(RM::DocumentRecords, {{0x23, 0x04, 0x02, 0x00, 0x41}, {0x42, 0x35, 0x04, 0x05, 0x00, 0x10}});
    auto report = begin(rig, 52);
    EXPECT_EQ(report->type(), 52);
    // beginReport itself stores the document type, before the first next().
    EXPECT_EQ(p[PropertyId::JournalDocumentType].toInt(), 0x0103);
    EXPECT_EQ(captions(*report, p), std::vector<std::wstring>{L"23 04 02 00 41 42"});
    // The number goes out as packed decimal in five bytes: 1234 becomes 00 00 00 12 34, not
    // 0x04D2. The byte before it depends on the attributes type. Two answers take three 0xEF 0x02
    // requests, the last of which finds the end.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0xEF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x12, 0x34},
                                                  {0xEF, 0x02},
                                                  {0xEF, 0x02},
                                                  {0xEF, 0x02}}));

    // A trailing part shorter than a header is dropped; other attribute types send 0.
    p[PropertyId::JournalAttributesType] = 2;
    // Length 0 is valid and leaves a record of just its four header bytes. Tag 2 then takes the
    // single byte AA, and 07 is left over.
    rig.model.setStream(RM::DocumentRecords, {{0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0xAA, 0x07}});
    report = begin(rig, 52);
    EXPECT_EQ(captions(*report, p), (std::vector<std::wstring>{L"01 00 00 00", L"02 00 01 00 AA"}));
    EXPECT_EQ(rig.commands()[0], (Bytes{0xEF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34}));
}

TEST_P(DataReports, BeginReportKinds)
{
    DeviceRig rig(GetParam());
    // With true the type is only checked: a known one gives null, an unknown one raises the same
    // failure as with false.
    for (int type : {19, 20, 41, 46, 52})
        EXPECT_EQ(rig.drv->beginReport(type, rig.props, true), nullptr) << type;
    for (int type : {0, 7, 21, -1}) {
        EXPECT_EQ(failureOf([&] { rig.drv->beginReport(type, rig.props, true); }),
                  (Failure{Result::BadValue, Nox::Param::ReportType}))
            << type;
        EXPECT_EQ(failureOf([&] { begin(rig, type); }), (Failure{Result::BadValue, Nox::Param::ReportType}));
    }
    // This covers the calls with false as well: an unknown type is refused before anything is
    // sent.
    EXPECT_TRUE(rig.commands().empty());
}

TEST(ReportRecords, PropertiesEachRecordWrites)
{
    using namespace Nox::Regn::Reports;
    Properties p(kPropertyCount);
    TextReportItem(L"строка").toProperties(p);
    EXPECT_EQ(std::wstring(p[PropertyId::Caption]), L"строка");

    DumpReportItem({0x0A, 0xFF, 0x01}).toProperties(p);
    EXPECT_EQ(std::wstring(p[PropertyId::Caption]), L"0A FF 01");
    // Caption still holds the previous dump, so an empty dump has to overwrite it with an empty
    // string.
    DumpReportItem({}).toProperties(p);
    EXPECT_EQ(std::wstring(p[PropertyId::Caption]), L"");

    CmdBuf record(std::vector<unsigned char>{0x23, 0x04, 0x00, 0x00});
    record.set_timeout(77);
    TLVReportItem item(record);
    // The item holds its own copy of the bytes, so this change must not show in the caption.
    record[0] = 0x99;
    item.toProperties(p);
    EXPECT_EQ(std::wstring(p[PropertyId::Caption]), L"23 04 00 00");

    // Height 0 is the one that gives font height 2; both 1 and -1 give 1.
    const struct {
        bool doubleWidth;
        FormattedTextReportItem::LineProperties line;
        int fontHeight;
    } cases[] = {
        {false, {1, 0, 3, 4}, 2},
        {true, {2, 1, 5, 6}, 1},
        {false, {3, -1, 0, 0}, 1},
    };
    for (const auto &c : cases) {
        FormattedTextReportItem(L"x", c.doubleWidth, c.line).toProperties(p);
        EXPECT_EQ(std::wstring(p[PropertyId::Caption]), L"x");
        EXPECT_EQ(p[PropertyId::FontDblWidth].toInt(), c.doubleWidth ? 1 : 0);
        EXPECT_EQ(p[PropertyId::ReceiptFont].toInt(), c.line.font);
        EXPECT_EQ(p[PropertyId::ReceiptFontHeight].toInt(), c.fontHeight);
        EXPECT_EQ(p[PropertyId::ReceiptLinespacing].toInt(), c.line.linespacing);
        EXPECT_EQ(p[PropertyId::ReceiptBrightness].toInt(), c.line.brightness);
    }
}

TEST_P(DataReports, EndReleasesTheRecords)
{
    DeviceRig rig(GetParam());
    rig.model.setStream(RM::JournalLines, {{'a'}, {'b'}});
    auto report = begin(rig, 41);
    // One record is read and one is left when end() is called. The object stays usable and behaves
    // like an empty report.
    ASSERT_NE(report->next(), nullptr);
    report->end();
    EXPECT_EQ(report->count(), 0u);
    EXPECT_EQ(report->next(), nullptr);
}
