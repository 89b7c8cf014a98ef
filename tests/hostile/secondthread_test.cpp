// Two threads on one driver object: a call that meets another thread's call
// still running is refused before it touches anything, and that thread reads
// -14 as its result; the running call keeps its own result.
#include "hostileregister.h"
#include "noxerror.h"
#include "objecttest.h"
#include "regncodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using Nox::Regn::IRegn;
using RM = regnemu::RegisterModel;
namespace Result = Nox::Result;

namespace {

constexpr int kUntouched = -12345;
const wchar_t kStranger[] = L"чужая подпись";

std::wstring captionOf(IRegn &regn)
{
    return textOf([&](wchar_t *b, int s) { return regn.get_Caption(b, s); });
}

// One call of the second thread: each must give -1 and leave what it could
// have changed as it was.
struct SecondCall {
    const char *name;
    std::function<int(IRegn &)> call;
};

const SecondCall secondCalls[] = {
    {"command", [](IRegn &r) { return r.Beep(); }},
    {"setter", [](IRegn &r) { return r.put_Caption(kStranger); }},
    {"int getter",
     [](IRegn &r) {
         int mode = kUntouched;
         const int result = r.get_Mode(&mode);
         EXPECT_EQ(mode, kUntouched);
         return result;
     }},
    {"text getter",
     [](IRegn &r) {
         wchar_t text[32];
         std::fill(std::begin(text), std::end(text), L'x');
         const int result = r.get_SerialNumber(text, 32);
         EXPECT_EQ(text[0], L'\0');
         return result;
     }},
    {"result",
     [](IRegn &r) {
         int code = kUntouched;
         const int result = r.get_ResultCode(&code);
         EXPECT_EQ(code, kUntouched);
         return result;
     }},
    {"disable", [](IRegn &r) { return r.put_DeviceEnabled(0); }},
    {"settings", [](IRegn &r) { return r.put_DeviceSettings(L"<settings/>"); }},
    {"single settings",
     [](IRegn &r) {
         EXPECT_EQ(r.put_DeviceSingleSetting(L"Model", 57), -1);
         return r.ApplySingleSettings();
     }},
};

}  // namespace

TEST(SecondThread, IsRefusedWhileACallRunsAndTheRunningCallKeepsItsResult)
{
    for (Wire wire : {Wire::V2Pty, Wire::V3Tcp}) {
        SCOPED_TRACE(wire == Wire::V2Pty ? "version 2" : "version 3");
        HostileRegister r(wire, kPlainModel);
        ASSERT_TRUE(r.enabled);
        IRegn &regn = *r.regn;
        ASSERT_EQ(regn.GetCurrentStatus(), 0);
        const std::vector<regnemu::Bytes> statusAlone = r.fresh();
        const std::wstring serial = textOf([&](wchar_t *b, int s) { return regn.get_SerialNumber(b, s); });
        ASSERT_FALSE(serial.empty());

        // The register holds its status answer until the second thread is done.
        std::promise<void> reached;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        const RM::Handler status = r.model.handler(regnemu::Cmd::Status);
        bool held = false;
        r.model.on(regnemu::Cmd::Status, [&, status](RM &m, const regnemu::Bytes &command) {
            if (!held) {
                held = true;
                reached.set_value();
                released.wait();
            }
            return status(m, command);
        });
        std::future<Outcome> first = std::async(std::launch::async, [&] {
            const int result = regn.GetCurrentStatus();
            Outcome outcome = outcomeOf(regn);
            outcome.param = result;
            return outcome;
        });
        reached.get_future().wait();
        for (const SecondCall &c : secondCalls) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.call(regn), -1);
        }
        release.set_value();

        const Outcome running = first.get();
        EXPECT_EQ(running.param, 0);
        EXPECT_EQ(running.code, 0);
        EXPECT_EQ(r.fresh(), statusAlone);

        // The refused thread is told so, and nothing of its calls took hold.
        const Outcome refused = outcomeOf(regn);
        EXPECT_EQ(refused.code, Result::PortBusy);
        EXPECT_EQ(refused.param, 0);
        EXPECT_EQ(refused.description, L"Порт занят");
        int enabled = 0;
        regn.get_DeviceEnabled(&enabled);
        EXPECT_EQ(enabled, 1);
        EXPECT_EQ(captionOf(regn), L"");
        EXPECT_EQ(textOf([&](wchar_t *b, int s) { return regn.get_SerialNumber(b, s); }), serial);
        int model = 0;
        regn.get_DeviceSingleSetting(L"Model", &model);
        EXPECT_EQ(model, kPlainModel);

        // The mark is that thread's and that object's only.
        IRegn *other = CreateRegnInterface(kInterfaceVersion);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(outcomeOf(*other).code, 0);
        ReleaseRegnInterface(&other);
        // The next call that clears the result clears the mark.
        EXPECT_EQ(regn.put_Caption(L"своя"), 0);
        EXPECT_EQ(outcomeOf(regn).code, 0);
        EXPECT_EQ(regn.GetCurrentStatus(), 0);
    }
}

// Two threads hammering one object: each call is whole or refused, so a text
// read back is one of those written, never a mix of them.
TEST(SecondThread, CallsThatMeetAreWholeOrRefusedNeverMixed)
{
    IRegn *regn = CreateRegnInterface(kInterfaceVersion);
    ASSERT_NE(regn, nullptr);
    const std::wstring texts[2] = {std::wstring(300, L'а'), std::wstring(500, L'б')};
    auto hammer = [&](int own) {
        int bad = 0;
        for (int i = 0; i < 2000; ++i) {
            regn->put_Caption(texts[own].c_str());
            wchar_t buffer[600];
            if (regn->get_Caption(buffer, 600) < 0)
                continue;
            const std::wstring seen(buffer);
            if (!seen.empty() && seen != texts[0] && seen != texts[1])
                ++bad;
        }
        return bad;
    };
    std::future<int> other = std::async(std::launch::async, hammer, 1);
    EXPECT_EQ(hammer(0), 0);
    EXPECT_EQ(other.get(), 0);
    ReleaseRegnInterface(&regn);
}
