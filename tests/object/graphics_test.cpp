// Pictures and barcodes through the driver object, checked on the picture
// lines, pictures and barcodes that reach the emulated register.
#include "driverlog.h"
#include "emulatedregn.h"
#include "factory.h"
#include "objecttest.h"
#include "picture.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using Nox::Graphic::Picture;
using Nox::Regn::Factory;
using Nox::Regn::IRegn;
using regnemu::Bytes;
using PictureLine = regnemu::RegisterModel::State::PictureLine;

namespace {

// Set along with the program's other statics, so the log is redirected before the first test
// creates a driver object.
const std::string logFolder = logIntoTempFolder(3);

// 48 characters of 12 dots: a receipt line of 576 dots.
constexpr int kLineChars = 48;
constexpr int kLineDots = 576;
// The command that the fallback test makes the register refuse, to see what the object does next.
constexpr uint8_t kBarcodeCommand = 0xC1;
// Barcodes, but no graphics.
constexpr int kBarcodesOnly = 0x15D;

// A black picture file of the size, written by the runtime's own writer.
std::wstring blackPicture(const TempFolder &folder, const std::string &name, unsigned width, unsigned height,
                          int type = Nox::Graphic::BmpPictureFile)
{
    // Writing the same name again replaces the file, so the loops below can reuse "p.bmp" for each
    // row. The path is widened character by character, which is right for ASCII paths.
    Picture p;
    p.init(width, height, false);
    const std::string path = folder.file(name);
    EXPECT_EQ(p.saveFile(std::wstring(path.begin(), path.end()), type), 0);
    return std::wstring(path.begin(), path.end());
}

// The dots of one printed row, as the register gets them: a byte per eight
// dots and one more.
Bytes blackRow(unsigned width)
{
    // For 300 dots this is 300 / 8 + 1 = 38 bytes: 37 full ones and four dots, 0xF0. A width
    // divisible by eight still gets the extra byte, which then stays 0.
    Bytes row(width / 8 + 1, 0);
    // The leftmost dot is the highest bit of its byte, so x = 0 sets 0x80 and x = 9 sets 0x40 in
    // the second byte.
    for (unsigned x = 0; x < width; ++x)
        row[x / 8] |= uint8_t(0x80 >> (x % 8));
    return row;
}

// One picture line can stand for several equal rows, so the height is the sum of the repeats and
// not the number of lines.
int rowsOf(const std::vector<PictureLine> &lines)
{
    int rows = 0;
    for (const PictureLine &l : lines)
        rows += l.repeat;
    return rows;
}

// The constructor prepares the register but does not enable the device. Tests call enable()
// themselves, which leaves room for those about a disabled device.
class Graphics : public ::testing::Test
{
protected:
    explicit Graphics(int model = EmulatedRegn::kModel, int flags = EmulatedRegn::kTableFlags) : reg(model, flags)
    {
        // Done before enable(), so the line is already 576 dots wide when the object first talks
        // to the register.
        reg.model.setLineWidths(kLineChars, kLineChars, 0);
    }
    void enable() { ASSERT_EQ(reg.enable(), 0); }
    Outcome outcome() { return outcomeOf(*reg.regn); }

    EmulatedRegn reg;
    TempFolder folder;
};

// A register that draws barcodes itself but prints no graphics.
class BarcodesOnly : public Graphics
{
protected:
    // The model stays the same and only the table flags change, so a different result comes from
    // the flags.
    BarcodesOnly() : Graphics(EmulatedRegn::kModel, kBarcodesOnly) {}
};

TEST_F(Graphics, PrintPictureScalesMarginsAndPlaces)
{
    // The numbers follow from the line of 576 dots. 600 dots at 50 percent are 300, and 10 rows
    // become 5. Centred, 101 dots start at (576 - 101) / 2 = 237, rounded down; to the right they
    // start at 576 - 101 = 475. A margin is no offset but white columns in the picture itself: 10
    // + 101 = 111 dots, printed from 0.
    const struct {
        const char *name;
        unsigned width;
        double scale;
        int margin, alignment;
        int offset;
        Bytes row;
        int rows;
    } cases[] = {
        {"600 dots at half size", 600, 50, 0, 0, 0, blackRow(300), 5},
        {"centred", 101, 100, 0, 1, 237, blackRow(101), 10},
        {"right", 101, 100, 0, 2, 475, blackRow(101), 10},
        // Ten white columns: the first byte and two bits of the second stay white.
        {"margin", 101, 100, 10, 0, 0, [] {
             // Starts from a fully black row of the widened picture and clears the ten margin
             // columns: eight in the first byte, and two in the second, which leaves 0x3F.
             Bytes r = blackRow(111);
             r[0] = 0x00;
             r[1] = 0x3F;
             return r;
         }(), 10},
    };
    enable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(reg.regn->put_FileName(blackPicture(folder, "p.bmp", c.width, 10).c_str()), 0);
        // Scale, margin and alignment keep their values between commands, so each row sets them
        // all.
        ASSERT_EQ(reg.regn->put_Scale(c.scale), 0);
        ASSERT_EQ(reg.regn->put_LeftMargin(c.margin), 0);
        ASSERT_EQ(reg.regn->put_Alignment(c.alignment), 0);
        EXPECT_EQ(reg.regn->PrintPicture(), 0) << utf8(outcome().description);
        // Gives the lines printed since the last call, so the first one belongs to this row's
        // picture.
        const std::vector<PictureLine> lines = reg.pictureLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].offset, c.offset);
        // One line is enough to compare, as the rows of a black picture are all alike.
        EXPECT_EQ(lines[0].dots, c.row);
        EXPECT_EQ(rowsOf(lines), c.rows);
    }
}

TEST_F(Graphics, PrintPictureRefusals)
{
    // The width that counts is the one after scaling and with the margin: 600 dots at full size
    // exceed 576, and so do 600 at half size plus a margin of 300. Param is 0 where no single
    // property is blamed; here only the unknown alignment names one.
    const struct {
        const char *name;
        unsigned width;  // 0: no such file
        double scale;
        int margin, alignment;
        int code, param;
    } cases[] = {
        {"wider than the line", 600, 100, 0, 0, -3931, 0},
        {"margin makes it too wide", 600, 50, 300, 0, -3931, 0},
        // Not printed at its own size instead.
        {"too large to scale", 101, 100000, 0, 0, -3931, 0},
        {"unknown alignment", 600, 50, 0, 3, -6, -99},
        // The file is loaded before the alignment is looked at.
        {"missing file", 0, 50, 0, 3, -25, 0},
    };
    enable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A width of 0 picks a path that does not exist. That row also has a bad alignment, so its
        // code tells which of the two is found first.
        const std::wstring file = c.width ? blackPicture(folder, "p.bmp", c.width, 10) : L"/nonexistent/p.bmp";
        ASSERT_EQ(reg.regn->put_FileName(file.c_str()), 0);
        ASSERT_EQ(reg.regn->put_Scale(c.scale), 0);
        ASSERT_EQ(reg.regn->put_LeftMargin(c.margin), 0);
        ASSERT_EQ(reg.regn->put_Alignment(c.alignment), 0);
        EXPECT_EQ(reg.regn->PrintPicture(), -1);
        EXPECT_EQ(outcome().code, c.code);
        EXPECT_EQ(outcome().param, c.param);
        // A refusal has to come before the first line goes out, or part of a picture would be on
        // the paper.
        EXPECT_TRUE(reg.pictureLines().empty());
    }
}

TEST_F(Graphics, PicturesFromFilesGoToThePictureMemory)
{
    enable();
    // PNG here and BMP below, so both formats are loaded through the same command.
    ASSERT_EQ(reg.regn->put_FileName(blackPicture(folder, "p.png", 64, 4, Nox::Graphic::PngPictureFile).c_str()), 0);
    ASSERT_EQ(reg.regn->AddPictureFromFile(), 0) << utf8(outcome().description);
    int number = 0;
    reg.regn->get_PictureNumber(&number);
    // The command leaves the number of the new picture in PictureNumber, counting from 1.
    EXPECT_EQ(number, 1);
    reg.model.edit([](regnemu::RegisterModel::State &s) { EXPECT_EQ(s.pictures.size(), 1u); });

    // Too wide, then missing: refused before anything is stored.
    ASSERT_EQ(reg.regn->put_FileName(blackPicture(folder, "wide.bmp", kLineDots + 8, 4).c_str()), 0);
    // The picture is 576 + 8 = 584 dots wide and is refused with the code that printing gives for
    // one wider than the line.
    EXPECT_EQ(reg.regn->AddPictureFromFile(), -1);
    EXPECT_EQ(outcome().code, -3931);
    ASSERT_EQ(reg.regn->put_FileName(L"/nonexistent/none.bmp"), 0);
    EXPECT_EQ(reg.regn->AddPictureFromFile(), -1);
    EXPECT_EQ(outcome().code, -25);
    reg.regn->get_PictureNumber(&number);
    // A failed upload leaves PictureNumber at the last picture stored.
    EXPECT_EQ(number, 1);
    reg.model.edit([](regnemu::RegisterModel::State &s) { EXPECT_EQ(s.pictures.size(), 1u); });
}

// Each dot is eight hex digits in Caption, so two dots take sixteen. The fourth byte of the white
// dot is 00 and it still comes out white.
TEST_F(Graphics, DotTextPictureGoesUpAndComesBack)
{
    enable();
    // A black dot and a white one; the fourth byte does not count, and case
    // does not matter.
    for (const wchar_t *caption : {L"000000FFFFFFFF00", L"000000ffffffff00"}) {
        SCOPED_TRACE(utf8(caption));
        ASSERT_EQ(reg.regn->put_Width(2), 0);
        ASSERT_EQ(reg.regn->put_Height(1), 0);
        ASSERT_EQ(reg.regn->put_Caption(caption), 0);
        // Each call stores a further picture, so the two spellings end up side by side and can be
        // compared with each other.
        ASSERT_EQ(reg.regn->AddPicture(), 0) << utf8(outcome().description);
    }
    size_t rows = 0;
    reg.model.edit([&](regnemu::RegisterModel::State &s) {
        // An ASSERT in a lambda leaves only the lambda. In that case rows stays 0 and the
        // comparisons further down fail as well.
        ASSERT_EQ(s.pictures.size(), 2u);
        ASSERT_FALSE(s.pictures[0].empty());
        // Black then white from the left: the highest bit set and the next one clear gives 0x80.
        EXPECT_EQ(s.pictures[0][0], (Bytes{0x80}));
        EXPECT_EQ(s.pictures[1], s.pictures[0]);
        rows = s.pictures[0].size();
    });

    // Read back at the size the register keeps: whole bytes of dots.
    ASSERT_EQ(reg.regn->put_PictureNumber(1), 0);
    // Cleared so that the width checked below can only have come from the register.
    ASSERT_EQ(reg.regn->put_Width(0), 0);
    ASSERT_EQ(reg.regn->GetPicture(), 0) << utf8(outcome().description);
    int width = 0, height = 0;
    reg.regn->get_Width(&width);
    reg.regn->get_Height(&height);
    // Two dots went up and eight come back, because the register keeps whole bytes and not the
    // original width.
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, int(rows));
    std::wstring white;
    // The text read back covers 8 * rows dots. The first is the black one; the rest, padding
    // included, are white. For one row that means seven white dots.
    for (size_t i = 0; i < 8 * rows - 1; ++i)
        white += L"FFFFFF00";
    // The fourth byte of each dot comes back as 00, whatever it was on the way up.
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return reg.regn->get_Caption(b, s); }), L"00000000" + white);
}

TEST_F(Graphics, BadDotTextUploadsNothing)
{
    // Param tells which property is blamed: -3 for Caption, -92 for Width and -78 for Height. The
    // rows with bad sizes have an empty caption and still blame the size, so sizes are judged
    // before the text is measured. A picture of 2 by 2 needs 32 digits and gets 16. 65536 * 65536
    // is 2^32, more than a 32-bit int holds. A width of 512 fits the line, so for 2^29 dots the
    // height is blamed.
    const struct {
        const char *name;
        int width, height;
        const wchar_t *caption;
        int param;
    } cases[] = {
        {"not whole dots", 1, 1, L"0000000", -3},
        {"pair with a non-digit", 1, 1, L"00G000FF", -3},
        {"single digit in a pair", 2, 1, L"000000F FFFFFF00", -3},
        {"shorter than the picture", 2, 2, L"000000FFFFFFFF00", -3},
        {"no width", 0, 1, L"", -92},
        {"negative height", 1, -1, L"", -78},
        {"wider than the line", kLineDots + 1, 1, L"", -92},
        // Sizes whose product would overflow an int.
        {"huge", 65536, 65536, L"", -92},
        {"too many dots", 512, 1 << 20, L"", -78},
    };
    enable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(reg.regn->put_Width(c.width), 0);
        ASSERT_EQ(reg.regn->put_Height(c.height), 0);
        ASSERT_EQ(reg.regn->put_Caption(c.caption), 0);
        EXPECT_EQ(reg.regn->AddPicture(), -1);
        EXPECT_EQ(outcome().code, -6);
        EXPECT_EQ(outcome().param, c.param);
    }
    // One check after the loop covers every row, since nothing is ever taken out of the picture
    // memory in between.
    reg.model.edit([](regnemu::RegisterModel::State &s) { EXPECT_TRUE(s.pictures.empty()); });
}

TEST(GraphicsWithoutDriver, PictureUploadsAreRefused)
{
    Nox::Regn::Regn regn;
    // A model the table lacks leaves the object without a register driver.
    configure(regn, 66);
    // The point of the test: with a driver present, the codes below would have another cause.
    ASSERT_EQ(regn.testDriver(), nullptr);
    auto badParam = [&] { return textOf([&](wchar_t *b, int s) { return regn.get_BadParamDescription(b, s); }); };
    // Seven digits are not a whole dot. The text is looked at before the driver is needed, so the
    // fault is laid on Caption even though there is no driver.
    regn.put_Caption(L"0000000");
    EXPECT_EQ(regn.AddPicture(), -1);
    EXPECT_EQ(badParam(), L"Ошибка в свойстве Caption");
    // Eight digits make one whole dot, so nothing is wrong with the text any more and the missing
    // driver becomes the answer.
    regn.put_Caption(L"00000000");
    // Created after the first refusal, so it has just the two calls below to report.
    DriverLog log;
    EXPECT_EQ(regn.AddPicture(), -1);
    EXPECT_EQ(regn.AddPictureFromFile(), -1);
    // One line for each of the two commands, both with -11, the code that a disabled device gives
    // too.
    EXPECT_EQ(log.starting("Объекту").size(), 2u);
    for (const std::string &line : log.starting("Объекту"))
        EXPECT_NE(line.find("код ошибки -11 "), std::string::npos) << line;
}

// Walks both memories through their whole life: store, count, measure, read back, print, delete
// the last one, clear. The steps build on each other, so their order matters.
TEST_F(Graphics, PictureAndBarcodeMemories)
{
    enable();
    ASSERT_EQ(reg.regn->put_Width(8), 0);
    ASSERT_EQ(reg.regn->put_Height(1), 0);
    std::wstring row;
    // Eight black dots of eight digits each, which fill exactly one byte of a stored row.
    for (int i = 0; i < 8; ++i)
        row += L"00000000";
    ASSERT_EQ(reg.regn->put_Caption(row.c_str()), 0);
    ASSERT_EQ(reg.regn->AddPicture(), 0);
    // The second copy gives the later steps something to do: there is a picture 2 to print, and
    // deleting the last one still leaves one.
    ASSERT_EQ(reg.regn->AddPicture(), 0);
    ASSERT_EQ(reg.regn->put_Barcode(L"460123456789"), 0);
    ASSERT_EQ(reg.regn->put_BarcodeType(1), 0);
    ASSERT_EQ(reg.regn->AddBarcode(), 0) << utf8(outcome().description);

    // Leaves the number of stored pictures in PictureNumber and the free memory in Memory.
    // PictureNumber is overwritten by this, so it has to be set again before a command that picks
    // a picture by number. The -1 shows up if a getter writes nothing.
    auto pictureStatus = [&] {
        EXPECT_EQ(reg.regn->GetPictureArrayStatus(), 0) << utf8(outcome().description);
        int number = -1, memory = -1;
        reg.regn->get_PictureNumber(&number);
        reg.regn->get_Memory(&memory);
        return std::make_pair(number, memory);
    };
    // Uses the same Memory property as the picture status, so the value must be read before the
    // other status command runs.
    auto barcodeStatus = [&] {
        EXPECT_EQ(reg.regn->GetBarcodeArrayStatus(), 0) << utf8(outcome().description);
        int number = -1, memory = -1;
        reg.regn->get_BarcodeNumber(&number);
        reg.regn->get_Memory(&memory);
        return std::make_pair(number, memory);
    };
    long long pictureFree = 0, barcodeFree = 0;
    // Taken from the emulated register after the uploads, so the expected value is what is left
    // and not the size of the empty memory.
    reg.model.edit([&](regnemu::RegisterModel::State &s) {
        pictureFree = s.pictureFree;
        barcodeFree = s.barcodeFree;
    });
    EXPECT_EQ(pictureStatus(), std::make_pair(2, int(pictureFree)));
    ASSERT_EQ(reg.regn->put_PictureNumber(1), 0);
    ASSERT_EQ(reg.regn->put_Width(0), 0);
    // Width and height still hold the 8 and 1 of the upload; without clearing them the check would
    // pass even if the command did nothing.
    ASSERT_EQ(reg.regn->put_Height(0), 0);
    EXPECT_EQ(reg.regn->GetPictureStatus(), 0) << utf8(outcome().description);
    int width = 0, height = 0;
    reg.regn->get_Width(&width);
    reg.regn->get_Height(&height);
    // The size the register keeps: its stored row in whole bytes, one row.
    size_t storedWidth = 0, storedRows = 0;
    reg.model.edit([&](regnemu::RegisterModel::State &s) {
        storedWidth = 8 * s.pictures[0][0].size();
        storedRows = s.pictures[0].size();
    });
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(int(storedWidth), int(storedRows)));
    EXPECT_EQ(height, 1);
    EXPECT_EQ(barcodeStatus().first, 1);
    EXPECT_NE(barcodeFree, 0);

    ASSERT_EQ(reg.regn->put_BarcodeNumber(1), 0);
    // Emptied so that the text below has to come from the register. GetBarcode fills it again, and
    // the AddBarcode near the end relies on that.
    ASSERT_EQ(reg.regn->put_Barcode(L""), 0);
    EXPECT_EQ(reg.regn->GetBarcode(), 0) << utf8(outcome().description);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return reg.regn->get_Barcode(b, s); }), L"460123456789");
    EXPECT_EQ(reg.regn->PrintBarcodeByNumber(), 0) << utf8(outcome().description);
    // PictureNumber was 1 for the size query; 2 is the second copy and must be printed before the
    // deletion below removes it.
    ASSERT_EQ(reg.regn->put_PictureNumber(2), 0);
    EXPECT_EQ(reg.regn->PrintPictureByNumber(), 0) << utf8(outcome().description);

    EXPECT_EQ(reg.regn->DeleteLastPicture(), 0);
    EXPECT_EQ(pictureStatus().first, 1);
    EXPECT_EQ(reg.regn->ClearPictureArray(), 0);
    EXPECT_EQ(pictureStatus().first, 0);
    EXPECT_EQ(reg.regn->DeleteLastBarcode(), 0);
    EXPECT_EQ(barcodeStatus().first, 0);
    // The barcode memory was just emptied by the deletion, so it is filled again to give the
    // clearing something to remove.
    ASSERT_EQ(reg.regn->AddBarcode(), 0);
    EXPECT_EQ(reg.regn->ClearBarcodeArray(), 0);
    EXPECT_EQ(barcodeStatus().first, 0);
}

// Type 2 tries the register first and renders only if it refuses; type 1 uses the register alone.
TEST_F(Graphics, BarcodeFallsBackToRenderingWhereAsked)
{
    enable();
    ASSERT_EQ(reg.regn->put_Barcode(L"460123456789"), 0);
    ASSERT_EQ(reg.regn->put_BarcodeType(1), 0);
    ASSERT_EQ(reg.regn->put_PrintBarcodeText(1), 0);

    // The register refuses; print type 2 renders instead.
    reg.model.failNext(kBarcodeCommand, regnemu::RegisterModel::BadFormat);
    // The refusal is set up for one barcode command only, so each part of the test that needs one
    // asks for it anew.
    ASSERT_EQ(reg.regn->put_BarcodePrintType(2), 0);
    EXPECT_EQ(reg.regn->PrintBarcode(), 0) << utf8(outcome().description);
    // Picture lines are the sign that the object drew the barcode itself. Reading them here also
    // empties the record for the checks that follow.
    EXPECT_FALSE(reg.pictureLines().empty());

    // Print type 1 passes the register's refusal on.
    reg.model.failNext(kBarcodeCommand, regnemu::RegisterModel::BadFormat);
    ASSERT_EQ(reg.regn->put_BarcodePrintType(1), 0);
    EXPECT_EQ(reg.regn->PrintBarcode(), -1);
    // Only the range is checked: the refusal arrives as a code below -3800, not as one of the
    // small codes such as -6 or -12.
    EXPECT_LT(outcome().code, -3800);
    EXPECT_TRUE(reg.pictureLines().empty());

    // Print type 2 on a register that takes it: the register draws it.
    ASSERT_EQ(reg.regn->put_BarcodePrintType(2), 0);
    // Both refusals have been used up, so this time the register accepts the command.
    EXPECT_EQ(reg.regn->PrintBarcode(), 0);
    EXPECT_TRUE(reg.pictureLines().empty());
    // One barcode from three prints: the two refused attempts left nothing in the register.
    reg.model.edit([](regnemu::RegisterModel::State &s) { EXPECT_EQ(s.printedBarcodes.size(), 1u); });
}

// The margin is part of the rendered picture, as it is for pictures from files, so it shows as
// white bytes at the start of each line.
TEST_F(Graphics, RenderedBarcodeKeepsItsMarginOrIsRefused)
{
    enable();
    ASSERT_EQ(reg.regn->put_Barcode(L"460123456789"), 0);
    ASSERT_EQ(reg.regn->put_BarcodeType(1), 0);
    // Type 0 renders in the object, so the result can be seen as picture lines.
    ASSERT_EQ(reg.regn->put_BarcodePrintType(0), 0);
    // Returns the lines of this print alone, which lets two prints be compared line by line.
    auto printed = [&](int margin) {
        EXPECT_EQ(reg.regn->put_LeftMargin(margin), 0);
        EXPECT_EQ(reg.regn->PrintBarcode(), 0) << utf8(outcome().description);
        return reg.pictureLines();
    };
    // The two variables are initialised from left to right, so the print without a margin comes
    // first.
    const std::vector<PictureLine> plain = printed(0), margined = printed(16);
    ASSERT_FALSE(plain.empty());
    // The loop reads both lists by the same index, so equal sizes are required before it starts.
    ASSERT_EQ(margined.size(), plain.size());
    // Sixteen white columns: two white bytes before the same dots.
    for (size_t i = 0; i < plain.size(); ++i) {
        // 16 / 8 = 2 bytes. A margin divisible by eight moves whole bytes and leaves the bits
        // within them as they were; another margin could not be checked this simply.
        Bytes shifted(2, 0);
        shifted.insert(shifted.end(), plain[i].dots.begin(), plain[i].dots.end());
        EXPECT_EQ(margined[i].dots, shifted);
    }
    // A margin the picture cannot take is not dropped silently.
    ASSERT_EQ(reg.regn->put_LeftMargin(1 << 20), 0);
    // 1 << 20 is 1048576 columns against a line of 576 dots. The setter accepted the value, so the
    // refusal comes only with the print, with the code of a picture that is too wide.
    EXPECT_EQ(reg.regn->PrintBarcode(), -1);
    EXPECT_EQ(outcome().code, -3931);
    EXPECT_TRUE(reg.pictureLines().empty());
}

TEST_F(Graphics, RenderedQrCodeTakesCorrectionOneForZero)
{
    enable();
    ASSERT_EQ(reg.regn->put_Barcode(L"https://example.org/receipt?id=0123456789"), 0);
    ASSERT_EQ(reg.regn->put_BarcodeType(4), 0);
    ASSERT_EQ(reg.regn->put_BarcodePrintType(0), 0);
    // Prints the same text at the given correction and returns only the dots of its lines, in
    // order.
    auto rendered = [&](int correction) {
        EXPECT_EQ(reg.regn->put_BarcodeCorrection(correction), 0);
        EXPECT_EQ(reg.regn->PrintBarcode(), 0) << utf8(outcome().description);
        std::vector<Bytes> rows;
        for (const PictureLine &l : reg.pictureLines())
            rows.push_back(l.dots);
        return rows;
    };
    const std::vector<Bytes> zero = rendered(0);
    // Without this check, two empty results would pass the comparison below.
    EXPECT_FALSE(zero.empty());
    EXPECT_EQ(zero, rendered(1));
    // Shows that the correction does reach the rendering: 0 and 1 agree because they are treated
    // alike, not because the setting is ignored.
    EXPECT_NE(zero, rendered(3));
}

// The flag decides after the barcode has been drawn, because the need for graphics depends on the
// kind: EAN-13 bars alone can be printed without it, a QR code or a text under the bars cannot.
TEST_F(BarcodesOnly, GraphicsFlagIsTestedAfterRendering)
{
    enable();
    ASSERT_EQ(reg.regn->put_BarcodePrintType(0), 0);
    // Types 1 and 4 are EAN-13 and QR code. A code of 0 stands for a successful print; the others
    // expect -1 and the given outcome.
    const struct {
        const char *name;
        int type;
        const wchar_t *text;
        int withText;
        int code, param;
    } cases[] = {
        {"QR code needs graphics", 4, L"abc", 0, -12, 0},
        {"EAN-13 without its text", 1, L"460123456789", 0, 0, 0},
        {"EAN-13 with its text needs graphics", 1, L"460123456789", 1, -12, 0},
        // The rendering fails before the flag is looked at.
        {"text the symbology cannot take", 1, L"abc", 1, -6, -41},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(reg.regn->put_BarcodeType(c.type), 0);
        ASSERT_EQ(reg.regn->put_Barcode(c.text), 0);
        ASSERT_EQ(reg.regn->put_PrintBarcodeText(c.withText), 0);
        EXPECT_EQ(reg.regn->PrintBarcode(), c.code ? -1 : 0);
        EXPECT_EQ(outcome().code, c.code);
        EXPECT_EQ(outcome().param, c.param);
        // Lines must be there exactly when the print succeeded, so the EAN-13 without text is seen
        // to be rendered although the register has no graphics.
        EXPECT_EQ(reg.pictureLines().empty(), c.code != 0);
    }
    // No graphics at all for pictures.
    ASSERT_EQ(reg.regn->put_FileName(blackPicture(folder, "p.bmp", 8, 8).c_str()), 0);
    // The file exists and its 8 dots fit the line, so the missing graphics flag is the only thing
    // left to refuse it.
    EXPECT_EQ(reg.regn->PrintPicture(), -1);
    EXPECT_EQ(outcome().code, -12);
}

TEST(BarcodeCapability, ModelWithoutBarcodesSaysSoEvenWhileDisabled)
{
    // Model 30 prints neither barcodes nor graphics.
    EmulatedRegn reg(30);
    // Configured but never enabled, so both reasons to refuse hold at once. The code -12 shows
    // that the missing capability is reported first.
    configure(*reg.regn, 30);
    ASSERT_EQ(reg.regn->put_Barcode(L"460123456789"), 0);
    EXPECT_EQ(reg.regn->PrintBarcode(), -1);
    EXPECT_EQ(outcomeOf(*reg.regn).code, -12);
    // With barcodes, a disabled device is the answer.
    EmulatedRegn barcodes;
    configure(*barcodes.regn, EmulatedRegn::kModel);
    // Configured in the same way under a model that has barcodes, so the disabled state is what
    // remains to be reported, as -11.
    EXPECT_EQ(barcodes.regn->PrintBarcode(), -1);
    EXPECT_EQ(outcomeOf(*barcodes.regn).code, -11);
}

TEST_F(Graphics, EveryGraphicsCommandNeedsAnEnabledDevice)
{
    // Only the model is set up; the device is never enabled and the other properties keep their
    // initial values.
    configure(*reg.regn, EmulatedRegn::kModel);
    // Pointers to members let one loop cover the barcode and picture commands alike. A command
    // added to the interface has to be added to this list to be covered.
    for (int (IRegn::*c)() :
         {&IRegn::PrintBarcode, &IRegn::AddBarcode, &IRegn::GetBarcode, &IRegn::PrintBarcodeByNumber,
          &IRegn::DeleteLastBarcode, &IRegn::ClearBarcodeArray, &IRegn::GetBarcodeArrayStatus, &IRegn::PrintPicture,
          &IRegn::AddPicture, &IRegn::AddPictureFromFile, &IRegn::GetPicture, &IRegn::PrintPictureByNumber,
          &IRegn::DeleteLastPicture, &IRegn::ClearPictureArray, &IRegn::GetPictureArrayStatus,
          &IRegn::GetPictureStatus}) {
        EXPECT_EQ((reg.regn.get()->*c)(), -1);
        EXPECT_EQ(outcome().code, -11);
    }
    // Checked once after the loop: a single byte sent by any of these commands would show up here.
    EXPECT_TRUE(reg.commands().empty());
}

}  // namespace
