/*
 * Checks the part of the protocol that does not depend on a wire format: choosing a port, reading
 * settings, mapping device errors, reporting link loss and resending. ProbeProtocol sends query()
 * through the shared runQuery(), which calls back into exchange(), where a lambda set by the test
 * plays the device. FakePort stands below it where a test must script the port's results or watch
 * its error handler; other tests let init() make the port or use a pseudo-terminal. The order is
 * init() or setPort() first, then open(), then query(), because a query on a protocol that is not
 * enabled fails before it reaches exchange().
 */
#include "linktest.h"

#include "noxlog.h"
#include "udpport.h"

using namespace Nox::Regn::Ovra;

namespace {

// A port that moves no bytes and records what the protocol tells it.
struct FakePort : AbstractIODevice
{
    int read(void *, int) override { return 0; }
    int write(const void *, int n) override { return n; }
    int init(const Settings &) override { return initResult; }
    int open() override { return openResult; }
    int close() override { return 0; }
    bool enabled() const override { return true; }
    int clsid() const override { return 0; }
    // Kept in a plain field so that a test can look up, even in the middle of a command, which
    // handler the port would call.
    void setErrorHandler(Nox::AbstractErrorHandler *h) override { handler = h; }
    bool isConnectionLost() override { return lost; }
    Nox::AbstractErrorHandler *handler = nullptr;
    bool lost = false;
    int initResult = 0;
    int openResult = 0;
};

// The shared query frame with a scripted exchange in place of a wire protocol.
struct ProbeProtocol : OvraProtocol
{
    // With no pause, the cases that reconnect do not slow the tests down.
    ProbeProtocol() { reconnectPauseMs_ = 0; }
    // The thread has to stop here, while this class's overrides still exist: once the base
    // destructor runs, virtual calls no longer reach them.
    ~ProbeProtocol() override { stopPollThread(); }
    CmdBuf query(const CmdBuf &c, int timeout, int flags) override
    {
        return runQuery(c, timeout, flags, 2, 2);
    }
    void setTimeout(int, int) override {}
    void restoreTimeouts() override {}
    int protocol() const override { return 1; }
    void startWaitAsync() override {}
    void stopWaitAsync() override {}
    void splitData(const CmdBuf &, std::vector<CmdBuf> &) override {}
    void thread_routine() override {}
    // Lets query() through without an open(), for tests that put in a FakePort and care only about
    // the command itself.
    void markEnabled() { enabled_ = true; }
    // Counts before calling body, so a body sees exchanges == 1 on its first call and can fail
    // that one alone. A test whose query gets this far must set body, since calling an empty
    // std::function throws.
    CmdBuf exchange(const CmdBuf &, int &status, int, int) override
    {
        ++exchanges;
        return body(status);
    }
    std::function<CmdBuf(int &status)> body;
    int exchanges = 0;
};

}

// The kind is matched by case: "TCPIP" gives class 3, while "tcpip", like any other unmatched text
// here, gives the serial port, class 1. The driver type counts too, turning "UDPIP" from 5 into 3
// for FiscalStorage, so it is set before init() makes the port. Making a port does not enable it.
TEST(ProtocolBase, PortIsMadeByKind)
{
    const struct {
        const wchar_t *kind;
        OvraProtocol::DriverType driver;
        int clsid;
    } cases[] = {
        {L"TCPIP", OvraProtocol::Classic, 3},
        {L"UDPIP", OvraProtocol::Classic, 5},
        {L"UDPIP", OvraProtocol::FiscalStorage, 3},
        {L"0", OvraProtocol::Classic, 1},
        {L"usb", OvraProtocol::Classic, 1},
        {L"tcpip", OvraProtocol::Classic, 1},
        {L"", OvraProtocol::FiscalStorage, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clsid);
        ProbeProtocol p;
        p.setDriverType(c.driver);
        Settings s;
        s.set(L"Port", c.kind);
        p.init(s);
        EXPECT_EQ(p.portType(), c.clsid);
        EXPECT_FALSE(p.isEnabled());
    }
}

TEST(ProtocolBase, NoPortAndFailingPorts)
{
    ProbeProtocol p;
    EXPECT_EQ(codeOf([&] { p.open(); }), Nox::Result::OutOfMemory);
    EXPECT_EQ(codeOf([&] { p.close(); }), Nox::Result::OutOfMemory);
    unsigned char b = 0;
    EXPECT_EQ(codeOf([&] { p.readByte(b, 10, 0); }), Nox::Result::OutOfMemory);
    EXPECT_EQ(codeOf([&] { p.sendByte(b, 10, 0); }), Nox::Result::OutOfMemory);
    EXPECT_EQ(codeOf([&] { p.portType(); }), Nox::Result::OutOfMemory);

    auto *port = new FakePort;
    // The protocol takes the port over, as the test never deletes it. Setting the same pointer
    // again must not destroy it: the lines below go on using it.
    p.setPort(port);
    p.setPort(port);
    port->openResult = -14;
    // A negative result from the port's open() comes out as an exception with the matching code,
    // here -14, and leaves the protocol disabled. Success returns 1, not the port's own 0.
    EXPECT_EQ(codeOf([&] { p.open(); }), Nox::Result::PortBusy);
    EXPECT_FALSE(p.isEnabled());
    port->openResult = 0;
    EXPECT_EQ(p.open(), 1);
    EXPECT_TRUE(p.isEnabled());
    EXPECT_EQ(p.close(), 1);
    EXPECT_FALSE(p.isEnabled());
}

// Each decimal digit fills four bits: "1234" becomes 0x1234, which is 4660, and "30" becomes 0x30,
// which is 48. A missing setting gives the default, and "-1" stays -1 instead of being packed.
TEST(ProtocolBase, AccessPasswordIsPackedBcd)
{
    const struct {
        const wchar_t *text;
        int bcd;
    } cases[] = {{L"1234", 0x1234}, {L"30", 0x30}, {nullptr, OvraProtocol::kDefaultAccessPassword},
                 {L"-1", -1}};
    for (const auto &c : cases) {
        ProbeProtocol p;
        Settings s;
        s.set(L"Port", L"TCPIP");
        if (c.text)
            s.set(L"AccessPassword", c.text);
        p.init(s);
        EXPECT_EQ(p.accessPassword(), c.bcd);
    }
}

// Just the exact texts "NONE" and "USB" turn the channel off. Lower-case "none" and a missing
// setting both leave it on.
TEST(ProtocolBase, FiscalDataChannelSetting)
{
    const struct {
        const wchar_t *ofd;
        bool used;
    } cases[] = {{L"NONE", false}, {L"USB", false}, {L"COM", true}, {L"none", true}, {nullptr, true}};
    for (const auto &c : cases) {
        ProbeProtocol p;
        Settings s;
        s.set(L"Port", L"TCPIP");
        if (c.ofd)
            s.set(L"OfdPort", c.ofd);
        p.init(s);
        EXPECT_EQ(p.isUseOfd(), c.used);
    }
}

// Codes outside the table give -199, even right beside a known one: 502 maps to -4034, but 0x01F6
// + 1 = 503 does not. 246, 502, 1014 and 1270 share the low byte F6h and still have results of
// their own, so the whole code must be compared, not its low byte.
TEST(ProtocolBase, DeviceErrorTable)
{
    const struct {
        int device, result;
    } cases[] = {{0, 0},         {1, -3833},    {24, -17},     {118, -3926}, {175, -4101},
                 {246, -4037},   {502, -4034},  {1014, -4035}, {1270, -4036}, {4, -199},
                 {247, -199},    {0x01F6 + 1, -199}};
    ProbeProtocol p;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        // One call both returns the result and stores it with the raw device code, which is why
        // the two getters are checked straight after it.
        EXPECT_EQ(p.errorOvraToRegn(c.device), c.result);
        EXPECT_EQ(p.lastDeviceError(), c.device);
        EXPECT_EQ(p.lastError(), c.result);
    }
    EXPECT_NE(logText().find("Неизвестная ошибка 4 (0004h) протокола Овра"), std::string::npos);
    EXPECT_EQ(logText().find("Неизвестная ошибка 0 "), std::string::npos);
}

TEST(ProtocolBase, HandlerIsDetachedDuringACommandAndLinkLossReportedAfter)
{
    ProbeProtocol p;
    auto *port = new FakePort;
    p.setPort(port);
    RecordingErrorHandler first, second;
    p.setErrorHandler(&first);
    EXPECT_EQ(port->handler, &first);
    p.markEnabled();

    p.body = [&](int &) {
        EXPECT_EQ(port->handler, nullptr);
        // A new handler reaches the port at once, even mid-command.
        p.setErrorHandler(&second);
        EXPECT_EQ(port->handler, &second);
        port->lost = true;
        return bytes({'U', 0});
    };
    p.query(bytes({0x3F}), 100, 0);
    // The loss was flagged inside the exchange but is reported after it, to the handler installed
    // by then; the one replaced in mid-command hears nothing.
    EXPECT_EQ(port->handler, &second);
    EXPECT_TRUE(first.codes().empty());
    EXPECT_EQ(second.codes(), std::vector<int>{-21});

    // A failing command reports the same way.
    p.body = [&](int &) -> CmdBuf { throw Nox::Exception(-6, 0); };
    // The caller still gets the command's own error, -6, and the handler gets the loss as well.
    // FakePort keeps lost set, hence a second -21.
    EXPECT_EQ(codeOf([&] { p.query(bytes({0x3F}), 100, 0); }), Nox::Result::BadValue);
    EXPECT_EQ(second.codes(), (std::vector<int>{-21, -21}));
}

// A resend needs both a link error (-20, -1, -3 or -21) and a status saying that nothing was sent.
// A command that may have arrived must not run twice, so {-21, false} stops after one exchange and
// passes -21 on.
TEST(ProtocolBase, ResendOnlyWhileTheRegisterNeverTookTheCommand)
{
    const struct {
        int code;
        bool unsent;
        int exchanges;
        int result;
    } cases[] = {
        {-20, true, 2, 0}, {-1, true, 2, 0},   {-3, true, 2, 0},    {-21, true, 2, 0},
        {-20, false, 1, -20}, {-21, false, 1, -21}, {-6, true, 1, -6}, {-3833, true, 1, -3833},
    };
    regnemu::PtyLink pty;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ProbeProtocol p;
        p.init(ptySettings(pty));
        p.open();
        p.body = [&](int &status) -> CmdBuf {
            // runQuery() takes 2 as "not sent". For {-20, true} the first exchange throws -20 with
            // status 2, the second answers, and codeOf() gives 0 after two exchanges.
            status = c.unsent ? 2 : 0;
            if (p.exchanges == 1)
                throw Nox::Exception(c.code, 0);
            return bytes({'U', 0});
        };
        EXPECT_EQ(codeOf([&] { p.query(bytes({0x3F}), 100, 0); }), c.result);
        EXPECT_EQ(p.exchanges, c.exchanges);
    }
    EXPECT_NE(logText().find("Данные не были отправлены, повторяем"), std::string::npos);
    EXPECT_NE(logText().find("Данные были отправлены, не повторяем"), std::string::npos);
}

TEST(ProtocolBase, DisabledProtocolAndReconnect)
{
    regnemu::PtyLink pty;
    ProbeProtocol p;
    p.init(ptySettings(pty));
    EXPECT_EQ(codeOf([&] { p.query(bytes({0x3F}), 100, 0); }), Nox::Result::NoLink);
    // Listening on a disabled protocol is no error: it gives an empty answer, where a command
    // throws NoLink. Neither gets to exchange(), so body can stay unset here.
    EXPECT_TRUE(p.query(CmdBuf(), 100, OvraProtocol::ListenOnly).is_empty());
    EXPECT_EQ(p.exchanges, 0);

    p.open();
    // Kept for comparing addresses only. Reconnecting puts a new port object in place, so a port
    // pointer taken earlier must not be used afterwards.
    const AbstractIODevice *before = p.port();
    p.reconnectToDevice();
    EXPECT_NE(p.port(), before);
    EXPECT_TRUE(p.port()->enabled());
}
