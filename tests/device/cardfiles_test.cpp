// Files on the memory card, byte for byte on the wire.
#include "devicetest.h"

#include "propertyid.h"

#include <gtest/gtest.h>

using namespace Nox::Regn;
namespace Result = Nox::Result;

namespace {
// Model number for the tests that need a card; model 27, in the last test, answers the same
// operations with NotSupported.
constexpr int kCardModel = 52;

// Little-endian 32-bit offset as the read and write commands carry it.
Bytes offsetBytes(unsigned v)
{
    // Each cast keeps the low byte of its shift: 246 becomes F6 00 00 00, and 310 would become 36
    // 01 00 00.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Characters count up from seed and wrap at 256, so each fits one byte on the wire and a shifted
// block shows up. With seed 200 the first character is 200 and the 57th is 0.
std::wstring bytesText(int count, int seed = 0)
{
    std::wstring s;
    for (int i = 0; i < count; ++i)
        s.push_back(wchar_t((i + seed) % 256));
    return s;
}
}  // namespace

// Carries no state of its own: each test builds a fresh rig for the wire it is given, so card
// files and properties do not leak between tests.
class CardFiles : public ::testing::TestWithParam<Wire>
{
};

INSTANTIATE_TEST_SUITE_P(Wires, CardFiles, ::testing::ValuesIn(bothWires()),
                         [](const ::testing::TestParamInfo<Wire> &i) { return wireTestName(i.param); });

TEST_P(CardFiles, WriteThenReadBackInBlocksAtTheReturnedOffsets)
{
    DeviceRig rig(GetParam(), kCardModel);
    Properties &p = rig.props;
    p[PropertyId::FileOpenMode] = 2;
    p[PropertyId::FileOpenType] = 1;
    ASSERT_EQ(rig.run([&] { rig.drv->openFile(L"/data/log.bin", p); }), 0);
    std::vector<Bytes> sent = rig.commands();
    ASSERT_EQ(sent.size(), 1u);
    // One code byte, one byte for mode and type, then a 121-byte path field that goes out whole
    // however short the path is.
    ASSERT_EQ(sent[0].size(), 123u);
    EXPECT_EQ(sent[0][1], 0x0B);
    // The 13 characters of the path take bytes 2 to 14, which leaves byte 15 as the zero that ends
    // it.
    EXPECT_EQ(std::string(sent[0].begin() + 2, sent[0].begin() + 15), "/data/log.bin");
    EXPECT_EQ(sent[0][15], 0);
    EXPECT_EQ(p[PropertyId::FileSize].toInt(), 0);

    // 118 characters fill one block; 119 need a second of one byte.
    for (int length : {118, 119}) {
        SCOPED_TRACE(length);
        // Without this the round of 119 would start on the 118 bytes left by the round before.
        rig.model.state().cardFiles["/data/log.bin"].clear();
        int offset = 0;
        ASSERT_EQ(rig.run([&] { rig.drv->writeFile(offset, bytesText(length, 200), p); }), 0);
        // The offset is passed by reference and moves on by the length written, ready for the next
        // call.
        EXPECT_EQ(offset, length);
        sent = rig.commands();
        // A block is 5 bytes of code and offset plus up to 118 of data, which gives the 123 bytes
        // checked next.
        ASSERT_EQ(sent.size(), length == 118 ? 1u : 2u);
        EXPECT_EQ(sent[0].size(), 123u);
        EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 5), (Bytes{0xC8, 0, 0, 0, 0}));
        EXPECT_EQ(sent[0][5], 200);  // the low byte of each character
        if (length == 119) {
            // The second block is not padded: code, offset 118 and a single data byte, (118 + 200)
            // % 256 = 62.
            EXPECT_EQ(sent[1], (Bytes{0xC8, 118, 0, 0, 0, uint8_t((118 + 200) % 256)}));
        }
    }

    // Empty text is a success without an exchange, and the offset stays where it was.
    int offset = 5;
    ASSERT_EQ(rig.run([&] { rig.drv->writeFile(offset, L"", p); }), 0);
    EXPECT_TRUE(rig.commands().empty());
    EXPECT_EQ(offset, 5);

    // 300 bytes: 118, 118, 64, each block at the offset the register returned.
    rig.model.state().cardFiles["/data/log.bin"] = Bytes(400, 0x5A);
    // Starting at 10 in a file of 400 bytes, the 300 asked for end at 310, so the end of the file
    // plays no part here.
    offset = 10;
    // Old content shows that the read replaces the string instead of appending to it.
    std::wstring data = L"stale";
    int size = 300;
    ASSERT_EQ(rig.run([&] { rig.drv->readFile(offset, data, size, p); }), 0);
    sent = rig.commands();
    ASSERT_EQ(sent.size(), 3u);
    const int counts[] = {118, 118, 64};
    unsigned at = 10;
    // The expected offsets are 10, 128 and 246; the last block asks for just the 64 bytes still
    // wanted, 300 - 236.
    for (int i = 0; i < 3; ++i) {
        Bytes expected{0xC7};
        const Bytes o = offsetBytes(at);
        expected.insert(expected.end(), o.begin(), o.end());
        expected.push_back(uint8_t(counts[i]));
        EXPECT_EQ(sent[size_t(i)], expected) << "block " << i;
        at += unsigned(counts[i]);
    }
    EXPECT_EQ(size, 300);
    EXPECT_EQ(offset, 310);
    EXPECT_EQ(data, std::wstring(300, wchar_t(0x5A)));
}

TEST_P(CardFiles, ReadEndsAtTheEndOfTheFile)
{
    DeviceRig rig(GetParam(), kCardModel);
    rig.model.state().cardFiles["/a"] = Bytes(150, 0x31);
    ASSERT_EQ(rig.run([&] { rig.drv->openFile(L"/a", rig.props); }), 0);
    EXPECT_EQ(rig.commands()[0][1], 0x05);  // read, open an existing file
    EXPECT_EQ(rig.props[PropertyId::FileSize].toInt(), 150);
    // Far more than the file holds: size goes in as the number wanted and comes back as the number
    // read. The blocks bring 118, 32 and 0 bytes.
    int offset = 0, size = 1000;
    std::wstring data;
    // The third block brings no bytes: the read ends there instead of asking again.
    ASSERT_EQ(rig.run([&] { rig.drv->readFile(offset, data, size, rig.props); }), 0);
    EXPECT_EQ(rig.commands().size(), 3u);
    EXPECT_EQ(size, 150);
    EXPECT_EQ(offset, 150);
    EXPECT_EQ(data, std::wstring(150, L'1'));
}

TEST_P(CardFiles, DirectoryListing)
{
    DeviceRig rig(GetParam(), kCardModel);
    rig.model.state().cardFiles["/log.txt"] = Bytes(7);
    Properties &p = rig.props;
    // An empty path is sent as "/", the root, in a path field of 122 bytes.
    ASSERT_EQ(rig.run([&] { rig.drv->openDirectory(L"", p); }), 0);
    std::vector<Bytes> sent = rig.commands();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 123u);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 3), (Bytes{0xCB, '/', 0}));
    std::wstring name;
    int size = -1;
    ASSERT_EQ(rig.run([&] { rig.drv->readDirectory(name, size, p); }), 0);
    EXPECT_EQ(name, L"log.txt");
    EXPECT_EQ(size, 7);
    ASSERT_EQ(rig.run([&] { rig.drv->closeDirectory(p); }), 0);
    // Reading an entry and closing the directory take one command each, in the order called.
    EXPECT_EQ(rig.codes(), (std::vector<int>{0xCC, 0xCD}));

    // An entry without its whole size is bad data, not a file of size 0.
    rig.model.on(0xCC, [](regnemu::RegisterModel &, const Bytes &) { return regnemu::Reply::ok({0x07, 0x00}); });
    EXPECT_EQ(rig.run([&] { rig.drv->readDirectory(name, size, p); }), Result::BadDeviceData);
}

TEST_P(CardFiles, DeleteSendsTheWholeRoomAndCyrillicInWindows1251)
{
    DeviceRig rig(GetParam(), 53);
    // The key holds the Windows-1251 bytes, so the model finds and removes the file only when the
    // driver has converted the name correctly.
    rig.model.state().cardFiles["/\xEE\xF2\xF7\xE5\xF2"] = Bytes(1);  // "/отчет"
    ASSERT_EQ(rig.run([&] { rig.drv->deleteFile(L"/отчет", rig.props); }), 0);
    const std::vector<Bytes> sent = rig.commands();
    ASSERT_EQ(sent.size(), 1u);
    // The path field is 122 bytes here, one more than in the open command, which spends a byte on
    // mode and type.
    EXPECT_EQ(sent[0].size(), 123u);
    EXPECT_EQ(Bytes(sent[0].begin(), sent[0].begin() + 8), (Bytes{0xCA, '/', 0xEE, 0xF2, 0xF7, 0xE5, 0xF2, 0}));
    EXPECT_TRUE(rig.model.state().cardFiles.empty());
    ASSERT_EQ(rig.run([&] { rig.drv->closeFile(rig.props); }), 0);
    EXPECT_EQ(rig.codes(), (std::vector<int>{0xC9}));
}

TEST_P(CardFiles, RefusalsSendNothing)
{
    DeviceRig rig(GetParam(), kCardModel);
    Properties &p = rig.props;
    const std::wstring fills122(122, L'a');
    // The rows share one set of properties and depend on their order: the second puts the mode
    // back to 0 and the third puts the type back to 0, otherwise the earlier refusal would come
    // first.
    const struct {
        const char *name;
        std::function<void()> run;
        int code;
        int param;
    } cases[] = {
        {"open mode 3", [&] { p[PropertyId::FileOpenMode] = 3; rig.drv->openFile(L"/a", p); }, Result::BadValue, -120},
        {"open type 2", [&] { p[PropertyId::FileOpenMode] = 0; p[PropertyId::FileOpenType] = 2; rig.drv->openFile(L"/a", p); },
         Result::BadValue, -119},
        {"open path over 121 bytes", [&] { p[PropertyId::FileOpenType] = 0; rig.drv->openFile(fills122, p); }, Result::BadValue, 0},
        {"delete path over 122 bytes", [&] { rig.drv->deleteFile(fills122 + L"b", p); }, Result::BadValue, 0},
        {"directory outside Windows-1251", [&] { rig.drv->openDirectory(L"/\u4e2d", p); }, Result::BadValue, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.run(c.run), c.code);
        // This runs the operation a second time, so the check for an empty wire covers both runs.
        // A param of 0 stands where no property is named.
        EXPECT_EQ(paramOf(c.run), c.param);
        EXPECT_TRUE(rig.commands().empty());
    }
    // A path that fills its room exactly goes without a terminating zero.
    rig.model.state().cardFiles["/" + std::string(121, 'a')] = Bytes(1);
    // "/" and 121 letters make exactly 122 characters, so the last byte of the command still
    // belongs to the path.
    ASSERT_EQ(rig.run([&] { rig.drv->deleteFile(L"/" + std::wstring(121, L'a'), p); }), 0);
    EXPECT_EQ(rig.commands()[0].back(), 'a');
}

TEST_P(CardFiles, ModelsWithoutCardRefuseWithoutExchange)
{
    DeviceRig rig(GetParam(), 27);
    Properties &p = rig.props;
    int offset = 0, size = 10;
    std::wstring text;
    const std::vector<std::function<void()>> operations = {
        [&] { rig.drv->openFile(L"/a", p); },
        [&] { rig.drv->readFile(offset, text, size, p); },
        [&] { rig.drv->writeFile(offset, L"x", p); },
        [&] { rig.drv->closeFile(p); },
        [&] { rig.drv->deleteFile(L"/a", p); },
        [&] { rig.drv->openDirectory(L"/", p); },
        [&] { rig.drv->readDirectory(text, size, p); },
        [&] { rig.drv->closeDirectory(p); },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        EXPECT_EQ(rig.run(operations[i]), Result::NotSupported) << "operation " << i;
        // The refusal comes before the link is used at all, not as an answer from the register.
        EXPECT_TRUE(rig.asked().empty()) << "operation " << i;
    }
}
