// Pictures on the register: the line buffer, printing and the picture memory.
#include "devicetest.h"

#include "picture.h"
#include "propertyid.h"

#include <gtest/gtest.h>

using namespace Nox::Regn;
using Nox::Graphic::Picture;
using Nox::Regn::Ovra::OvraDrv;
namespace Result = Nox::Result;

namespace {

// A white picture; `black` lists dots as {x, row from the top}.
Picture picture(unsigned width, unsigned height, std::initializer_list<std::pair<unsigned, unsigned>> black = {})
{
    Picture p;
    p.init(width, height, true);
    // The picture counts rows from the bottom, so a row given from the top is turned over: with
    // height 2, top row 0 becomes row 1.
    for (const auto &dot : black)
        p.setDot(dot.first, height - 1 - dot.second, true);
    return p;
}

// Rows that differ from their neighbours: a dot walking along the row.
Picture stripes(unsigned width, unsigned height)
{
    Picture p = picture(width, height);
    // The dot wraps at the width, so in a picture 12 dots wide row 255 has its dot at 255 % 12 =
    // 3. With a width of 1 the rows would all be equal.
    for (unsigned row = 0; row < height; ++row)
        p.setDot(row % width, height - 1 - row, true);
    return p;
}

}  // namespace

// A row takes width / 8 + 1 bytes with the leftmost dot in the high bit, so a width divisible by 8
// still gets a spare zero byte: 16 dots give 3 bytes, not 2. The buffer holds the rows and one
// byte more, so 16 by 2 gives 2 * 3 + 1 = 7. Mode -1 takes all rows; mode 0 takes only the top
// one, and the dot in the bottom row is then absent.
TEST(PictureBuffer, RowsOfWidthOverEightPlusOneAndTopRowFirst)
{
    const struct {
        const char *name;
        Picture picture;
        int mode;
        int rowLength;
        Bytes buffer;
    } cases[] = {
        {"12 dots", picture(12, 1), -1, 2, {0, 0, 0}},
        {"16 dots", picture(16, 1), -1, 3, {0, 0, 0, 0}},
        {"16 by 2", picture(16, 2), -1, 3, Bytes(7, 0)},
        {"top-left dot", picture(12, 2, {{0, 0}}), -1, 2, {0x80, 0, 0, 0, 0}},
        {"leftmost dots and the ninth", picture(12, 1, {{0, 0}, {1, 0}, {8, 0}}), -1, 2, {0xC0, 0x80, 0}},
        {"bottom row second", picture(8, 2, {{7, 1}}), -1, 2, {0, 0, 0x01, 0, 0}},
        {"top row only", picture(8, 2, {{7, 1}}), 0, 2, {0, 0, 0}},
        {"no rows", Picture(), -1, 0, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CmdBuf buffer;
        // The row length is returned apart from the buffer because the buffer's size alone does
        // not tell it: without rows the length is 0, yet one byte is still there.
        EXPECT_EQ(OvraDrv::pictureToBuff(buffer, c.picture, c.mode), c.rowLength);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), c.buffer);
    }
}

class Pictures : public ::testing::TestWithParam<Wire>
{
};

INSTANTIATE_TEST_SUITE_P(Wires, Pictures, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

// Neighbouring rows with the same bytes are merged into one 0x8E command that carries their count,
// the offset passed by the caller and the row once.
TEST_P(Pictures, EqualRowsGoOnceWithTheirRepeatCount)
{
    DeviceRig rig(GetParam());
    rig.props[PropertyId::PixelLineLength] = 384;
    Picture equal = picture(16, 100, {});
    for (unsigned row = 0; row < 100; ++row)
        equal.setDot(3, row, true);
    ASSERT_EQ(rig.run([&] { rig.drv->printPicture(equal, 8, rig.props); }), 0);
    const std::vector<Asked> asked = rig.asked();
    ASSERT_EQ(asked.size(), 1u);
    // 100 is the repeat count and 0x08 the offset. The row is 16 / 8 + 1 = 3 bytes, and dot 3 is
    // 0x80 >> 3 = 0x10 in the first of them.
    EXPECT_EQ(asked[0].command, (Bytes{0x8E, 0x01, 0x00, 100, 0x00, 0x08, 0x10, 0x00, 0x00}));
    EXPECT_EQ(asked[0].flags, OvraDrv::kDefaultFlags);

    // Two runs: the first goes without waiting, the last brings the verdict.
    Picture two = picture(8, 5, {{0, 0}, {0, 1}, {0, 2}});
    ASSERT_EQ(rig.run([&] { rig.drv->printPicture(two, 0, rig.props); }), 0);
    const std::vector<Asked> runs = rig.asked();
    // Rows 0 to 2 hold the dot and rows 3 and 4 are blank, so the counts are 3 and 2. The list
    // starts afresh with each call of asked(), so the command of the first picture is not in it.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].command, (Bytes{0x8E, 0x01, 0x00, 3, 0, 0, 0x80, 0x00}));
    EXPECT_EQ(runs[0].flags, int(OvraDrv::RaiseError));
    EXPECT_EQ(runs[1].command, (Bytes{0x8E, 0x01, 0x00, 2, 0, 0, 0x00, 0x00}));
    EXPECT_EQ(runs[1].flags, OvraDrv::kDefaultFlags);
}

// The cut is made in whole bytes of the row: a printable width of 16 leaves 2 of the 6 bytes that
// 40 dots take. Dots 0 and 8 stay as 0x80 0x80, while dots 16 and 39 are lost without an error.
TEST_P(Pictures, RowsAreCutToThePrintableWidth)
{
    DeviceRig rig(GetParam());
    rig.props[PropertyId::PixelLineLength] = 16;
    Picture wide = picture(40, 1, {{0, 0}, {8, 0}, {16, 0}, {39, 0}});
    ASSERT_EQ(rig.run([&] { rig.drv->printPicture(wide, 0, rig.props); }), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x8E, 0x01, 0, 1, 0, 0, 0x80, 0x80}}));

    // A width of 0 is read from the register first; one still 0 prints nothing.
    rig.props[PropertyId::PixelLineLength] = 0;
    // The model must report zero widths too, or the driver would find a usable width in the
    // register and print.
    rig.model.setLineWidths(0, 0, 0);
    EXPECT_EQ(rig.run([&] { rig.drv->printPicture(wide, 0, rig.props); }), Result::BadValue);
    EXPECT_EQ(paramOf([&] { rig.drv->printPicture(wide, 0, rig.props); }), Nox::Param::Width);
    for (int code : rig.codes())
        EXPECT_EQ(code, Cmd::ReadRegister);
}

// Lines are loaded with 0x7E and printed with 0x7F. A print is forced when the next line would not
// fit the 8192 bytes or when 256 lines are loaded, whichever comes first, and once more at the
// end.
TEST_P(Pictures, BufferedLinesOnTheModelThatHasThem)
{
    DeviceRig rig(GetParam(), 76);
    rig.props[PropertyId::PixelLineLength] = 576;
    rig.props[PropertyId::Alignment] = 1;
    // 376 dots: rows of 48 bytes; 170 of them fill 8160 of the 8192 bytes.
    Picture tall = stripes(376, 300);
    ASSERT_EQ(rig.run([&] { rig.drv->printPicture(tall, 100, rig.props); }), 0);
    const std::vector<Bytes> sent = rig.commands();
    ASSERT_EQ(sent.size(), 302u);
    const struct {
        size_t at;
        Bytes start;
    } expected[] = {
        {0, {0x7E, 255, 0x80}},
        {1, {0x7E, 0, 0x40}},
        {169, {0x7E, 168}},
        {170, {0x7F, 0, 169, 2, 1}},
        {171, {0x7E, 255}},
        {300, {0x7E, 128}},
        {301, {0x7F, 0, 129, 2, 1}},
    };
    // The index byte of a line runs one behind its place in the buffer: the first line gets 255,
    // the second 0, the 170th 168. The print command names the last line without that shift, hence
    // 169 after index 168. Numbering starts again at 255 after a print.
    for (const auto &e : expected) {
        SCOPED_TRACE(e.at);
        EXPECT_EQ(Bytes(sent[e.at].begin(), sent[e.at].begin() + long(e.start.size())), e.start);
        if (sent[e.at][0] == 0x7E) {
            // The command byte, the index byte and the 48 bytes of the row.
            EXPECT_EQ(sent[e.at].size(), 2u + 48);
        }
    }
    // The model keeps adding to this list, so the later check repeats these two numbers before its
    // own.
    EXPECT_EQ(rig.model.state().bufferPrints, (std::vector<int>{170, 130}));

    // Narrow rows: the 256 lines the index byte numbers are printed before the bytes run out.
    Picture narrow = stripes(12, 300);
    ASSERT_EQ(rig.run([&] { rig.drv->printPicture(narrow, 0, rig.props); }), 0);
    const std::vector<Bytes> narrowSent = rig.commands();
    // Rows of 2 bytes would need only 600 bytes for all 300 lines, so here the line count sets the
    // limit: 256 lines, a print, 44 lines, a print.
    ASSERT_EQ(narrowSent.size(), 302u);
    EXPECT_EQ(narrowSent[255], (Bytes{0x7E, 254, 0x10, 0x00}));  // row 255: dot 3
    EXPECT_EQ(narrowSent[256], (Bytes{0x7F, 0, 255, 2, 1}));
    EXPECT_EQ(narrowSent[257][1], 255);
    EXPECT_EQ(narrowSent[301], (Bytes{0x7F, 0, 43, 2, 1}));
    EXPECT_EQ(rig.model.state().bufferPrints, (std::vector<int>{170, 130, 256, 44}));

    // No rows: the empty buffer is printed all the same, last line 255.
    Picture empty;
    ASSERT_EQ(rig.run([&] { rig.drv->printPicture(empty, 0, rig.props); }), 0);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x7F, 0, 255, 2, 1}}));
}

// An upload is opened by its first 0x8B line and closed by 0x9E, which turns the lines into a
// picture. One left open by somebody else must be closed first, or the new rows would be added to
// it.
TEST_P(Pictures, UploadClosesTheUploadLeftOpenAndStoresRowByRow)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    p[PropertyId::PixelLineLength] = 8;
    // A reference to the model's live state: changes made through it are seen by the next command,
    // and the effects of commands can be read back from it.
    regnemu::RegisterModel::State &s = rig.model.state();
    s.pictures.push_back({{0xFF}});
    s.pictureUpload = {{0x01}};
    s.pictureUploadOpen = true;

    int number = -1;
    // The dot at 9 lies in the second byte of its row, which the printable width of 8 cuts off, so
    // the last row is sent as 0x00.
    Picture small = picture(16, 3, {{0, 0}, {9, 2}});
    ASSERT_EQ(rig.run([&] { rig.drv->uploadPicture(small, number, p); }), 0);
    EXPECT_EQ(number, 3);  // the one left open became 2
    const std::vector<Asked> asked = rig.asked();
    // Called only to empty the command list, so that the codes checked below belong to the next
    // upload alone.
    rig.commands();
    std::vector<Bytes> sent;
    for (const Asked &a : asked)
        sent.push_back(a.command);
    // Rows of 3 bytes cut to the printable 1.
    EXPECT_EQ(sent, (std::vector<Bytes>{{0x8C}, {0x9E}, {0x8C}, {0x7D, 0x02}, {0x8B, 0x80}, {0x8B, 0x00}, {0x8B, 0x00}, {0x9E}}));
    // Index 4 is the first 0x8B, after two status requests, the close and the question about free
    // memory.
    EXPECT_EQ(asked[4].flags, int(OvraDrv::RaiseError));
    EXPECT_EQ(asked[4].timeout, 250);
    ASSERT_EQ(s.pictures.size(), 3u);
    EXPECT_EQ(s.pictures[2], (std::vector<Bytes>{{0x80}, {0x00}, {0x00}}));

    // The whole buffer (3 rows of 3 bytes and one) must fit the free memory.
    s.pictureFree = 9;
    // The check counts the uncut buffer, 3 * 3 + 1 = 10 bytes against 9 free, although only 3
    // bytes of rows would be sent. It fails before the first line, so no upload is left open.
    EXPECT_EQ(rig.run([&] { rig.drv->uploadPicture(small, number, p); }),
              Result::NotEnoughMemory);
    EXPECT_EQ(rig.codes(), (std::vector<int>{0x8C, 0x8C, 0x7D}));

    // A width still 0 after reading the register's sends no line at all.
    p[PropertyId::PixelLineLength] = L"none";
    rig.model.setLineWidths(0, 0, 0);
    EXPECT_EQ(paramOf([&] { rig.drv->uploadPicture(small, number, p); }),
              Nox::Param::Width);
    EXPECT_EQ(rig.codes(), (std::vector<int>{Cmd::ReadRegister}));
}

TEST_P(Pictures, MemoryStatusAndDelete)
{
    DeviceRig rig(GetParam());
    Properties &p = rig.props;
    regnemu::RegisterModel::State &s = rig.model.state();
    // More than 16 bits can hold, so the exact figure can only come from the 0x7D 02 answer.
    s.pictureFree = 100000;
    int count = -1, free = -1;
    PictureState state = PictureStateNone;
    ASSERT_EQ(rig.run([&] { rig.drv->pictureArrayStatus(count, state, free, p); }), 0);
    EXPECT_EQ(free, 100000);
    EXPECT_EQ(count, 0);

    // A register without the large memory refuses 0x7D 02 with -12: the 16-bit figure stays.
    s.largePictureMemory = false;
    s.pictureUploadOpen = true;
    ASSERT_EQ(rig.run([&] { rig.drv->pictureArrayStatus(count, state, free, p); }), 0);
    EXPECT_EQ(free, 0xFFFF);
    EXPECT_EQ(int(state), 1);
    // Any other refusal is raised.
    rig.model.failNext(0x7D, 0x01);
    EXPECT_NE(rig.run([&] { rig.drv->pictureArrayStatus(count, state, free, p); }), 0);
    s.pictureUploadOpen = false;
    rig.commands();

    // With a count of 0 the driver stops after asking the status. The delete command takes the
    // number of the last picture, and 0x8A with 0 is what clears the whole memory.
    EXPECT_EQ(rig.run([&] { rig.drv->deleteLastPicture(p); }), Result::BadPictureNumber);
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x8C}}));

    s.pictures = {{{0x01}}, {{0x02, 0x03}, {0x04}}};
    int width = 0, height = 0;
    ASSERT_EQ(rig.run([&] { rig.drv->pictureStatus(2, state, width, height, p); }), 0);
    // The width is known only in whole bytes: the 2 bytes of the first row make 16 dots.
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(int(state), 0);
    ASSERT_EQ(rig.run([&] { rig.drv->deleteLastPicture(p); }), 0);
    ASSERT_EQ(rig.run([&] { rig.drv->printPictureFromMemory(1, 300, p); }), 0);
    ASSERT_EQ(rig.run([&] { rig.drv->clearPictureArray(p); }), 0);
    // The count of 2 from 0x8C becomes the number to delete. In the print command the offset 300
    // goes high byte first, as 0x01 0x2C.
    EXPECT_EQ(rig.commands(),
              (std::vector<Bytes>{{0x90, 2}, {0x8C}, {0x8A, 2}, {0x8D, 1, 1, 0x01, 0x2C}, {0x8A, 0}}));
    EXPECT_TRUE(s.pictures.empty());

    // The picture number travels in one byte and the offset in two. 256 and 65536 are the first
    // values that do not fit, and they are refused before anything is sent.
    EXPECT_EQ(rig.run([&] { rig.drv->printPictureFromMemory(256, 0, p); }), Result::BadValue);
    EXPECT_EQ(rig.run([&] { rig.drv->printPictureFromMemory(1, 65536, p); }), Result::BadValue);
    EXPECT_TRUE(rig.commands().empty());
}

TEST_P(Pictures, DownloadRebuildsTheStoredDots)
{
    DeviceRig rig(GetParam());
    regnemu::RegisterModel::State &s = rig.model.state();
    s.pictures = {{{0x80, 0x01}, {0x00, 0x00}, {0x00, 0x81}}};
    // Starts with another size on purpose: a successful download must replace the size as well as
    // the dots.
    Picture read = picture(3, 3);
    ASSERT_EQ(rig.run([&] { rig.drv->downloadPicture(read, 1, rig.props); }), 0);
    ASSERT_EQ(read.width(), 16u);
    ASSERT_EQ(read.height(), 3u);
    auto black = [&](unsigned x, unsigned rowFromTop) { return !Nox::Graphic::isWhite(read.at(x, 2 - rowFromTop)); };
    // Counting all black dots catches extra ones that the four single checks would miss.
    int blackDots = 0;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 16; ++x)
            blackDots += black(x, y) ? 1 : 0;
    EXPECT_EQ(blackDots, 4);
    EXPECT_TRUE(black(0, 0));
    EXPECT_TRUE(black(15, 0));
    EXPECT_TRUE(black(8, 2));
    EXPECT_TRUE(black(15, 2));
    // 0x9F brings the width in bytes and the number of rows, then one 0x86 is sent for each row.
    EXPECT_EQ(rig.commands(), (std::vector<Bytes>{{0x9F, 1}, {0x86}, {0x86}, {0x86}}));

    // A line shorter than its width, or a size past the picture limits, is bad data;
    // the caller's picture stays as it was.
    const struct {
        const char *name;
        std::function<void()> arrange;
        size_t commands;
    } faults[] = {
        {"short line", [&] { rig.model.on(0x86, [](regnemu::RegisterModel &, const Bytes &) { return regnemu::Reply::ok({0x80}); }); }, 2},
        {"too tall", [&] { rig.model.on(0x9F, [](regnemu::RegisterModel &, const Bytes &) { return regnemu::Reply::ok({0x02, 0xFF, 0xFF}); }); }, 1},
        {"no width", [&] { rig.model.on(0x9F, [](regnemu::RegisterModel &, const Bytes &) { return regnemu::Reply::ok({0x00, 0x00, 0x03}); }); }, 1},
    };
    // The number of commands shows where reading stopped: a bad size is refused right after 0x9F,
    // a short line after the first 0x86, when 1 byte comes instead of 2.
    for (const auto &f : faults) {
        SCOPED_TRACE(f.name);
        f.arrange();
        EXPECT_EQ(rig.run([&] { rig.drv->downloadPicture(read, 1, rig.props); }), Result::BadDeviceData);
        EXPECT_EQ(rig.commands().size(), f.commands);
        EXPECT_EQ(read.width(), 16u);
    }
}
