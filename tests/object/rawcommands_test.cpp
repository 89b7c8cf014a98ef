// Raw commands and the memory card's files through the interface: the two
// hexadecimal forms of the byte texts, and what reaches the register.
#include "commandtest.h"

#include "noxerror.h"

#include <gtest/gtest.h>

namespace Result = Nox::Result;
namespace Param = Nox::Param;
using RM = regnemu::RegisterModel;
using regnemu::Reply;

namespace {

// Sends raw commands and works with memory card files through the driver object, then checks the
// bytes the emulated register received and the properties left behind. Inputs are put as
// properties, a command method runs, and the result is read back from other properties, so the
// order of the puts and the call matters. Methods return 0 or -1, and the reason for a failure is
// read through outcomeOf. Command and answer buffers use spaced byte pairs, whereas file data in
// Caption uses pairs without spaces. Card files need their own model, and the last test shows
// another model refusing them.
constexpr int kModel = 27;
constexpr int kCardModel = 52;
constexpr uint8_t kProbe = 0x4A;
constexpr uint8_t kRawData = 0x8F;

class RawCommands : public ::testing::Test
{
protected:
    IRegn &regn() { return rig.regn(); }
    std::wstring answer() { return textOf(regn(), &IRegn::get_AnswerBuffer); }
    // The register answers the probe command with these bytes.
    void answerWith(const Bytes &bytes)
    {
        // The handler keeps its own copy of the bytes because it runs after this function has
        // returned.
        rig.reg.model.on(kProbe, [bytes](RM &, const Bytes &) { return Reply{bytes}; });
    }
    CommandRig rig{kModel};
};

}  // namespace

TEST_F(RawCommands, SpacedFormBothWays)
{
    ASSERT_TRUE(rig.reg.enabled);
    // Bytes are pairs of digits parted by one or more spaces, in either case, with spaces allowed
    // at both ends. Pairs run together, a comma, a tab, a lone digit or three digits are refused
    // as a whole, even when the first pair is good.
    const struct {
        const wchar_t *command;
        Bytes sent;  // empty: refused
        Bytes answer;
        const wchar_t *answerText;
    } cases[] = {
        {L"  4a   0B  ", {kProbe, 0x0B}, {0x55, 0x00, 0x0A}, L"55 00 0A"},
        {L"4A", {kProbe}, {0xFF}, L"FF"},
        {L"4A0B", {}, {}, L""},
        {L"4A,0B", {}, {}, L""},
        {L"4A 1", {}, {}, L""},
        {L"4A\t0B", {}, {}, L""},
        {L"4A 0BC", {}, {}, L""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.command));
        answerWith(c.answer);
        regn().put_CommandBuffer(c.command);
        const int result = regn().RunCommand();
        const std::vector<Bytes> sent = rig.sent.fresh();
        if (c.sent.empty()) {
            // The return value just says that it failed; the code and the property at fault come
            // from the outcome.
            EXPECT_EQ(result, -1);
            EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
            EXPECT_EQ(outcomeOf(regn()).param, Param::CommandBuffer);
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_EQ(result, 0) << outcomeOf(regn()).code;
            EXPECT_EQ(sent, std::vector<Bytes>{c.sent});
        }
        // Emptied first: a refusal leaves no old answer.
        EXPECT_EQ(answer(), c.answerText);
    }
}

TEST_F(RawCommands, AnswerDiscardedWithoutTheResultFlag)
{
    answerWith({0x55, 0x00, 0x0A});
    // With the flag off the command is still sent and still succeeds, but its answer does not
    // reach AnswerBuffer.
    regn().put_NeedResultFlag(0);
    regn().put_CommandBuffer(L"4A");
    EXPECT_EQ(regn().RunCommand(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(rig.sent.fresh(), std::vector<Bytes>{{kProbe}});
    EXPECT_EQ(answer(), L"");
}

TEST_F(RawCommands, RegisterErrorFailsTheCommandWithTheAnswerKept)
{
    rig.reg.model.failNext(kProbe, RM::BadFormat);
    regn().put_CommandBuffer(L"4A");
    EXPECT_EQ(regn().RunCommand(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::BadFormat);
    // The register refused the command, not a property of the caller, so no parameter is named.
    EXPECT_EQ(outcomeOf(regn()).param, Param::None);
    // The reply to a failed command stays readable, so a caller can look at the raw bytes after
    // the -1.
    EXPECT_EQ(answer(), L"55 13");
}

TEST_F(RawCommands, EmptyCommandsSendNothing)
{
    // A text of nothing but spaces holds no bytes and is no error, unlike a malformed one.
    // WriteData below reads the same buffer and treats it alike.
    regn().put_CommandBuffer(L"   ");
    EXPECT_EQ(regn().RunCommand(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(answer(), L"");
    EXPECT_EQ(regn().WriteData(), 0) << outcomeOf(regn()).code;
    EXPECT_TRUE(rig.sent.fresh().empty());
}

TEST_F(RawCommands, RawDataGoesOutWithTheSlot)
{
    rig.reg.model.on(kRawData, [](RM &, const Bytes &) { return Reply::ok(); });
    regn().put_SlotNumber(3);
    regn().put_CommandBuffer(L"1b 40");
    ASSERT_EQ(regn().WriteData(), 0) << outcomeOf(regn()).code;
    // The slot number goes between the command code and the data, so slot 3 gives the second byte
    // 0x03.
    EXPECT_EQ(rig.sent.fresh(), (std::vector<Bytes>{{kRawData, 0x03, 0x1B, 0x40}}));
    regn().put_CommandBuffer(L"1B40");
    EXPECT_EQ(regn().WriteData(), -1);
    EXPECT_EQ(outcomeOf(regn()).param, Param::CommandBuffer);
    EXPECT_TRUE(rig.sent.fresh().empty());
}

TEST_F(RawCommands, DisabledDevice)
{
    answerWith({0x55, 0x00, 0x0A});
    regn().put_CommandBuffer(L"4A");
    // This run fills the answer buffer, so that the check after the refusal has something to find.
    ASSERT_EQ(regn().RunCommand(), 0);
    ASSERT_EQ(regn().put_DeviceEnabled(0), 0);
    EXPECT_EQ(regn().RunCommand(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::NotEnabled);
    // A disabled device is refused before the answer buffer is emptied, so the old answer remains.
    // A malformed command on an enabled device clears it.
    EXPECT_EQ(answer(), L"55 00 0A");
    EXPECT_EQ(regn().WriteData(), -1);
    EXPECT_EQ(outcomeOf(regn()).code, Result::NotEnabled);
}

namespace {

class CardFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.reg.enabled);
        rig.reg.model.edit([](RM::State &s) {
            s.cardFiles["/docs/a.txt"] = {'h', 'e', 'l', 'l', 'o'};
            s.cardFiles["/docs/b.bin"] = {0x0A, 0xB0};
            // This file lies outside /docs, so it must not turn up in the listing of that
            // directory.
            s.cardFiles["/other/c"] = {};
        });
    }
    IRegn &regn() { return rig.regn(); }
    std::wstring caption() { return textOf(regn(), &IRegn::get_Caption); }
    int offset() { return intOf(regn(), &IRegn::get_FileOffset); }
    int readSize() { return intOf(regn(), &IRegn::get_FileReadSize); }
    // Looking up a path that is not there adds an empty file under it, so a test for absence must
    // use count() instead.
    Bytes file(const std::string &path)
    {
        Bytes out;
        rig.reg.model.edit([&](RM::State &s) { out = s.cardFiles[path]; });
        return out;
    }
    CommandRig rig{kCardModel};
};

}  // namespace

TEST_F(CardFiles, DirectoryListedEntryByEntry)
{
    regn().put_Directory(L"/docs");
    ASSERT_EQ(regn().OpenDirectory(), 0) << outcomeOf(regn()).code;
    const struct {
        const wchar_t *name;
        int size;
    } entries[] = {{L"a.txt", 5}, {L"b.bin", 2}};
    for (const auto &e : entries) {
        ASSERT_EQ(regn().ReadDirectory(), 0) << outcomeOf(regn()).code;
        // The entry's name comes back without its directory.
        EXPECT_EQ(textOf(regn(), &IRegn::get_FileName), e.name);
        EXPECT_EQ(intOf(regn(), &IRegn::get_FileSize), e.size);
    }
    // The end of the listing leaves the last entry in place.
    EXPECT_EQ(regn().ReadDirectory(), -1);
    EXPECT_EQ(textOf(regn(), &IRegn::get_FileName), L"b.bin");
    EXPECT_EQ(regn().CloseDirectory(), 0);
}

TEST_F(CardFiles, ReadAndWrittenAtOffsets)
{
    regn().put_FileName(L"/docs/a.txt");
    regn().put_FileOpenMode(2);
    regn().put_FileOpenType(1);
    // Takes out what was sent so far, so that the next call to fresh() holds just the command of
    // OpenFile.
    rig.sent.fresh();
    ASSERT_EQ(regn().OpenFile(), 0) << outcomeOf(regn()).code;
    const std::vector<Bytes> opened = rig.sent.fresh();
    ASSERT_EQ(opened.size(), 1u);
    // Open mode 2 with open type 1 makes the byte after the command code 0x0B.
    EXPECT_EQ(opened[0][1], 0x0B);
    EXPECT_EQ(intOf(regn(), &IRegn::get_FileSize), 5);

    regn().put_FileOffset(1);
    regn().put_FileReadSize(3);
    ASSERT_EQ(regn().ReadFile(), 0) << outcomeOf(regn()).code;
    // Three bytes from offset 1 of "hello" are e, l, l, that is 65 6C 6C. The offset moves on by
    // the bytes read, from 1 to 4.
    EXPECT_EQ(caption(), L"656C6C");
    EXPECT_EQ(offset(), 4);
    EXPECT_EQ(readSize(), 3);

    // Nothing wanted: nothing read, the offset stays.
    regn().put_FileReadSize(0);
    ASSERT_EQ(regn().ReadFile(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(caption(), L"");
    EXPECT_EQ(offset(), 4);
    EXPECT_EQ(readSize(), 0);

    // The two bytes go to offset 4, where the reading stopped: 0x0A replaces the 'o' and 0x0B
    // lengthens the file from 5 to 6 bytes.
    regn().put_Caption(L"0a0B");
    ASSERT_EQ(regn().WriteFileToSD(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(offset(), 6);
    EXPECT_EQ(file("/docs/a.txt"), (Bytes{'h', 'e', 'l', 'l', 0x0A, 0x0B}));

    rig.sent.fresh();
    // Here spaces are refused, as are an odd number of digits and a 0x prefix. A refusal moves no
    // offset and sends nothing.
    for (const wchar_t *refused : {L"0A 0B", L"0A0", L"0x0B"}) {
        SCOPED_TRACE(utf8(refused));
        regn().put_Caption(refused);
        EXPECT_EQ(regn().WriteFileToSD(), -1);
        EXPECT_EQ(outcomeOf(regn()).code, Result::BadValue);
        EXPECT_EQ(outcomeOf(regn()).param, Param::Caption);
        EXPECT_EQ(offset(), 6);
    }
    EXPECT_TRUE(rig.sent.fresh().empty());
    // An empty text is valid data of length 0: the call succeeds and the offset stays at 6.
    regn().put_Caption(L"");
    EXPECT_EQ(regn().WriteFileToSD(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(offset(), 6);
    EXPECT_EQ(regn().CloseFile(), 0);
}

TEST_F(CardFiles, BinaryDataReadInUpperCase)
{
    regn().put_FileName(L"/docs/b.bin");
    regn().put_FileOpenMode(0);
    regn().put_FileOpenType(0);
    ASSERT_EQ(regn().OpenFile(), 0) << outcomeOf(regn()).code;
    regn().put_FileOffset(0);
    // Asking for more than the file holds is no error. FileReadSize is overwritten with the count
    // really read, 2 instead of 10, so a caller reading in pieces must set it again.
    regn().put_FileReadSize(10);
    ASSERT_EQ(regn().ReadFile(), 0) << outcomeOf(regn()).code;
    EXPECT_EQ(caption(), L"0AB0");
    EXPECT_EQ(readSize(), 2);
    EXPECT_EQ(offset(), 2);
}

TEST_F(CardFiles, Deleted)
{
    regn().put_FileName(L"/docs/a.txt");
    ASSERT_EQ(regn().DeleteFileFromSD(), 0) << outcomeOf(regn()).code;
    rig.reg.model.edit([](RM::State &s) { EXPECT_EQ(s.cardFiles.count("/docs/a.txt"), 0u); });
    // The file is gone, so deleting it a second time fails.
    EXPECT_EQ(regn().DeleteFileFromSD(), -1);
}

TEST(CardFilesOfOtherModels, EveryCommandRefused)
{
    CommandRig rig(kModel);
    IRegn &regn = rig.regn();
    ASSERT_TRUE(rig.reg.enabled);
    // The properties hold usable values, so that the refusal can come from the model and not from
    // a bad input.
    regn.put_Directory(L"/docs");
    regn.put_FileName(L"/docs/a.txt");
    regn.put_Caption(L"0A");
    regn.put_FileReadSize(1);
    for (auto command : {&IRegn::OpenDirectory, &IRegn::ReadDirectory, &IRegn::CloseDirectory, &IRegn::OpenFile,
                         &IRegn::ReadFile, &IRegn::WriteFileToSD, &IRegn::CloseFile, &IRegn::DeleteFileFromSD}) {
        EXPECT_EQ((regn.*command)(), -1);
        EXPECT_EQ(outcomeOf(regn).code, Result::NotSupported);
    }
    EXPECT_TRUE(rig.sent.fresh().empty());
}
