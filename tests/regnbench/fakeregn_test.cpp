// The driver double itself: its operations sit in the interface's slots, it
// records and answers as scripted, and one of its commands can be held.
#include "benchtest.h"
#include "iregn.h"
#include "operationslot.h"
#include "waituntil.h"

#include <QLibrary>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

namespace {

using Nox::Regn::IRegn;

// Drives the fake through its exported create and release functions and the bare interface,
// without the factory or the wrapper, so a failure here points at the fake itself.
class FakeRegnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control = fakeControl("regn");
        ASSERT_NE(control, nullptr);
        // The same file that fakeControl loaded. The library is shared within the process, so the
        // control sees the calls made on objects created here.
        library.setFileName(benchLibraryPath("regn"));
        create = reinterpret_cast<Create>(library.resolve("CreateRegnInterface"));
        release = reinterpret_cast<Release>(library.resolve("ReleaseRegnInterface"));
        ASSERT_TRUE(create && release);
        object = create(15);
        ASSERT_NE(object, nullptr);
    }
    // The release function takes the address of the pointer, as the interface of the library
    // demands.
    void TearDown() override { release(&object); }

    using Create = IRegn *(*)(int);
    using Release = void (*)(IRegn **);
    QLibrary library;
    Create create = nullptr;
    Release release = nullptr;
    FakeRegnControl *control = nullptr;
    IRegn *object = nullptr;
};

TEST_F(FakeRegnTest, EachCallIsRecordedWithItsSlotAndArguments)
{
    using PutText = int (Nox::IUlvarBase::*)(const wchar_t *, const wchar_t *);
    // Targets for get_Date; their addresses are what the fake records as its arguments.
    int day = 0, month = 0, year = 0;
    object->put_AndroidContext(nullptr);
    object->put_DeviceSingleSetting(L"Port", L"TCPIP");
    object->get_Date(&day, &month, &year);
    object->put_Price(12.5);
    object->Beep();
    object->GetJournalStatus();
    struct Expected
    {
        const char *op;
        std::ptrdiff_t slot;
        // Null means the arguments are not compared. get_Date receives addresses, which differ
        // from run to run.
        const wchar_t *args;
    };
    // The slots are computed from the interface's member pointers and must equal those the fake
    // recorded. The cast names the signature with two wide strings, the one called above.
    const Expected expected[] = {
        {"put_AndroidContext", operationSlot(&IRegn::put_AndroidContext), L"null"},
        {"put_DeviceSingleSetting", operationSlot(static_cast<PutText>(&IRegn::put_DeviceSingleSetting)),
         L"\"Port\", \"TCPIP\""},
        {"get_Date", operationSlot(&IRegn::get_Date), nullptr},
        {"put_Price", operationSlot(&IRegn::put_Price), L"12.5"},
        {"Beep", operationSlot(&IRegn::Beep), L""},
        {"GetJournalStatus", operationSlot(&IRegn::GetJournalStatus), L""},
    };
    const auto calls = control->calls();
    // Fatal on a mismatch, because the loop uses the index of a call to reach into the expected
    // rows.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].op, expected[i].op);
        EXPECT_EQ(calls[i].slot, expected[i].slot) << expected[i].op;
        if (expected[i].args) {
            EXPECT_EQ(calls[i].args, expected[i].args);
        }
        EXPECT_EQ(calls[i].object, object);
    }
    // The comparisons above show that fake and header agree with each other. The fixed number also
    // fails when both shift together, for instance after an operation is inserted in the
    // interface.
    EXPECT_EQ(calls.back().slot, 538);
    // A setting written through the interface can be read back from the control.
    EXPECT_EQ(control->singleSetting(L"Port"), L"TCPIP");
}

TEST_F(FakeRegnTest, AnswersAsScripted)
{
    wchar_t text[8] = L"";
    control->setText("get_Caption", L"Привет, мир");
    // The text has 11 characters, so the result is 12 with the terminator, whatever the buffer's
    // size. A buffer of 8 holds the first 7 characters and the terminator.
    EXPECT_EQ(object->get_Caption(text, 8), 12);
    EXPECT_EQ(std::wstring(text), L"Привет,");
    // With no buffer and size 0 the call just tells the size needed.
    EXPECT_EQ(object->get_Caption(nullptr, 0), 12);

    int value = 7;
    control->setNumbers("get_Model", {61});
    EXPECT_EQ(object->get_Model(&value), 0);
    EXPECT_EQ(value, 61);
    control->setResult("get_Model", -1);
    // Set back to 7, because the successful read wrote 61. The failing read must leave 7 in place
    // even though 61 is still scripted.
    value = 7;
    EXPECT_EQ(object->get_Model(&value), -1);
    EXPECT_EQ(value, 7);

    control->setSingleSetting(L"Model", L"61");
    double number = 0;
    // The setting was stored as the text "61"; this form of the getter converts it to a number.
    EXPECT_EQ(object->get_DeviceSingleSetting(L"Model", &number), 0);
    EXPECT_EQ(number, 61.0);
    control->setMapping(L"Model", L"61:Модель;");
    wchar_t mapping[32] = L"";
    object->get_DeviceSingleSettingMapping(L"Model", mapping, 32);
    EXPECT_EQ(std::wstring(mapping), L"61:Модель;");

    // The release function belongs to the library that made the object.
    EXPECT_EQ(object->get_ReleaseFunction(), reinterpret_cast<const void *>(release));
}

TEST_F(FakeRegnTest, QueuedAnswersComeOnePerCallBeforeTheStandingOne)
{
    // The standing result: it answers once the two queued zeros are used up, so the third call
    // gives -1.
    control->setResult("GetRecord", -1);
    control->queueResults("GetRecord", {0, 0});
    control->queueTexts("get_Caption", {L"первая", L"вторая"});
    control->queueNumbers("get_Summ", {{1.5}, {2.5}});
    // Both live outside the loop, so the third round also shows that the fake writes an empty text
    // and 0 over the second round's values when nothing is left.
    wchar_t text[16] = L"";
    double summ = 0;
    for (const auto &[result, caption, amount] : {std::tuple{0, L"первая", 1.5}, std::tuple{0, L"вторая", 2.5},
                                                  std::tuple{-1, L"", 0.0}}) {
        EXPECT_EQ(object->GetRecord(), result);
        object->get_Caption(text, 16);
        EXPECT_EQ(std::wstring(text), caption);
        object->get_Summ(&summ);
        // 1.5 and 2.5 are exact in binary, so comparing doubles for equality is sound here.
        EXPECT_EQ(summ, amount);
    }
}

TEST_F(FakeRegnTest, AHeldCommandReturnsOnceReleased)
{
    control->blockNext("PrintString");
    // The held call does not return before it is released, so it needs a thread of its own; on the
    // test's thread nobody could release it.
    std::thread caller([this] { object->PrintString(); });
    // Waits until the call is really being held; unblocking earlier could come before the call has
    // arrived. The limit keeps a call that never arrives from stopping the run.
    EXPECT_TRUE(waitUntil([this] { return control->blockedCalls() == 1; }, 10000));
    // The call is recorded on entry, while it is still held.
    EXPECT_EQ(control->callsOf("PrintString").size(), 1u);
    // Must come before join(), which would otherwise wait for a call that cannot return.
    control->unblock();
    caller.join();
    EXPECT_EQ(control->blockedCalls(), 0);
    // Only the next call was held.
    EXPECT_EQ(object->PrintString(), 0);
}

}  // namespace
