// The window's driver call wrappers on devices of the two factories: the
// payment-card library against the terminal emulator, the driver library
// against the register model. Setters and commands are checked, getters not.
#include "paycardfactory.h"
#include "idlepaycard.h"
#include "payterm.h"
#include "regnfactory.h"
#include "registermodel.h"
#include "settings.h"
#include "v3emulator.h"
#include "windowtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using PayCard = Nox::PayCard::IPayCard;
using Regn = Nox::Regn::IRegn;
using W = PayCardMainWindow;

// The exception text of a call, or "" when it raised none.
QString thrownBy(const std::function<void()> &call)
{
    // Only Exception is turned into text. Any other type passes through and fails the test that
    // made the call.
    try {
        call();
    } catch (const Exception &e) {
        return e.whatQString();
    }
    // A null string compares equal to "", and startsWith("[") is false for it, so a call that
    // wrongly succeeds fails the checks on the text.
    return QString();
}

// A payment device of the real library, its terminal on loopback TCP.
class PaycardDevice
{
public:
    PaycardDevice()
    {
        // The library has to be loaded before the factory can create a device from it. Failures
        // are thrown, as a constructor cannot use the fatal assertions of the test library.
        factory_.load(PAYCARD_LIBRARY);
        wrapper_ = factory_.create();
        if (!wrapper_)
            throw std::runtime_error("no payment device from " + std::string(PAYCARD_LIBRARY));
        if (!terminal_.start())
            throw std::runtime_error("the terminal emulator cannot listen");
    }
    ~PaycardDevice()
    {
        // The device is switched off and released while the terminal is still running, and the
        // terminal stops last, so the driver does not lose its peer in the middle of closing.
        wrapper_->nox()->put_DeviceEnabled(0);
        factory_.release(&wrapper_);
        terminal_.stop();
    }
    QNoxPaycard *wrapper() { return wrapper_; }
    payterm::Terminal &terminal() { return terminal_; }

private:
    PaycardFactory factory_;
    QNoxPaycard *wrapper_ = nullptr;
    payterm::Terminal terminal_;
};

// A register of the real driver library on loopback TCP to the register model.
class RegisterDevice
{
public:
    RegisterDevice() : emulator_(link_, model_.responder())
    {
        factory_.load(RegnFactory::ECR, REGN_LIBRARY);
        wrapper_ = factory_.create(RegnFactory::ECR);
        if (!wrapper_)
            throw std::runtime_error("no register device from " + std::string(REGN_LIBRARY));
        // The settings are only gathered as text here; the device knows nothing of them until a
        // test passes settings() to put_DeviceSettings. The port is the one the link reports, not
        // a fixed number.
        Settings settings;
        settings.set(L"Model", 27).set(L"Protocol", 2).set(L"AccessPassword", 0);
        settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", link_.port());
        settings.saveTo(settings_, 5);
    }
    ~RegisterDevice()
    {
        // The driver goes before the register it talks to.
        factory_.release(RegnFactory::ECR, &wrapper_);
    }
    QNoxRegn *wrapper() { return wrapper_; }
    QString settings() const { return QString::fromStdWString(settings_); }
    regnemu::RegisterModel &model() { return model_; }

private:
    // The order of these members matters. The emulator is built from the link and the model, so
    // both must be declared before it, and destruction in reverse order removes the emulator
    // first.
    regnemu::RegisterModel model_;
    regnemu::TcpLink link_;
    regnemu::V3Emulator emulator_;
    RegnFactory factory_;
    QNoxRegn *wrapper_ = nullptr;
    std::wstring settings_;
};

TEST(PaycardWrappers, PaymentDeviceAgainstTheTerminal)
{
    WindowUnderTest window;
    PaycardDevice d;
    QNoxPaycard *card = d.wrapper();
    const QString port = QString::number(d.terminal().port());

    // Settings travel as name and text, hence the port as a string. Setting the value and applying
    // it are two steps, and the port must be applied before the device is enabled, because it
    // leads to this test's own terminal.
    window.setSetting("IPPort", port, card);
    EXPECT_GE(window.execMethod(&PayCard::ApplySingleSettings, card), 0);
    EXPECT_EQ(window.getSetting("IPPort", card), port);
    EXPECT_EQ(window.getSetting("IPAddress", card), "127.0.0.1");

    // The window has setInt() for payment devices and for registers; the conversion fixes the
    // setter type, and with it the kind of device.
    EXPECT_GE(window.setInt(W::PayCardIntSetter(&PayCard::put_DeviceEnabled), 1, card), 0);
    EXPECT_EQ(window.getInt(W::PayCardIntGetter(&PayCard::get_DeviceEnabled), card), 1);
    // front() of an empty list is undefined, so the test stops here if enabling sent nothing. The
    // request that follows shows that enabling really reached the terminal.
    ASSERT_FALSE(d.terminal().requests().empty());
    EXPECT_EQ(d.terminal().requests().front().name, "PING");

    EXPECT_GE(window.setDouble(&PayCard::put_Summ, 1234.56, card), 0);
    // An exact comparison is intended: the amount is stored and handed back without arithmetic, so
    // the same double must return.
    EXPECT_EQ(window.getDouble(&PayCard::get_Summ, card), 1234.56);
    EXPECT_GE(window.setInt(&PayCard::put_TerminalNumber, 7, card), 0);
    EXPECT_EQ(window.getInt(&PayCard::get_TerminalNumber, card), 7);
    window.setBuff(&PayCard::put_CashierName, "Иванова", card);
    EXPECT_EQ(window.getBuff(&PayCard::get_CashierName, card), "Иванова");
    EXPECT_GE(window.setPtr(&PayCard::put_PinPadDevice, nullptr, card), 0);

    // Refused setters and commands raise the driver's own error text; the
    // values before them stay.
    const QString forged = thrownBy([&] { window.setBuff(&PayCard::put_CashierName, "a\nRESULT", card); });
    EXPECT_TRUE(forged.startsWith("[-6] ")) << forged.toStdString();
    EXPECT_EQ(window.getBuff(&PayCard::get_CashierName, card), "Иванова");
    // Both steps are in one call because the test does not care which of them refuses the
    // protocol, only that one does.
    const QString protocol = thrownBy([&] {
        window.setSetting("Protocol", "14", card);
        window.execMethod(&PayCard::ApplySingleSettings, card);
    });
    EXPECT_TRUE(protocol.startsWith("[")) << protocol.toStdString();
    // The port applied at the start must survive the refused protocol.
    EXPECT_EQ(window.getSetting("IPPort", card), port);
}

TEST(PaycardWrappers, RegisterDeviceAgainstTheModel)
{
    WindowUnderTest window;
    RegisterDevice r;
    QNoxRegn *regn = r.wrapper();

    // A command before enabling is the driver's refusal.
    const QString refused = thrownBy([&] { window.execMethod(&Regn::Beep, regn); });
    EXPECT_TRUE(refused.startsWith("[")) << refused.toStdString();

    // The settings must be in place before the device is enabled, as they carry the loopback
    // address and port of the model.
    window.setBuff(W::RegnTextSetter(&Regn::put_DeviceSettings), r.settings(), regn);
    EXPECT_GE(window.setInt(W::RegnIntSetter(&Regn::put_DeviceEnabled), 1, regn), 0);
    EXPECT_EQ(window.getInt(W::RegnIntGetter(&Regn::get_DeviceEnabled), regn), 1);
    EXPECT_GE(window.execMethod(&Regn::Beep, regn), 0);
    // Puts the model into a mode other than 0, so that ResetMode has something to change. The
    // result is read from the model and not from the driver, which proves that the command
    // arrived.
    r.model().setMode(2);
    EXPECT_GE(window.execMethod(&Regn::ResetMode, regn), 0);
    EXPECT_EQ(r.model().mode(), 0);

    // The settings text is far longer than the register's first buffer of
    // 256 characters and comes back whole.
    std::wstring whole(8192, L'\0');
    // Reads the text directly from the driver, past the window, into a buffer that is ample, to
    // have something to compare getBuff() with. The returned length includes the terminating null.
    const int needed = regn->nox()->get_DeviceSettings(&whole[0], int(whole.size()));
    // 257 is 256 characters and the terminator; only a greater length forces getBuff() beyond its
    // first buffer. The check also keeps a negative result away from the resize below.
    ASSERT_GT(needed, 257);
    // Drops the terminator and the unused rest: a result of 300 leaves 299 characters.
    whole.resize(size_t(needed - 1));
    const QString text = window.getBuff(W::RegnTextGetter(&Regn::get_DeviceSettings), regn);
    EXPECT_EQ(text, QString::fromStdWString(whole));
}

// A payment object that refuses every call without writing anything, and
// answers settings of any length; its result code is whatever the test sets.
class RefusingPayCard : public IdlePayCard
{
public:
    int get_ResultCode(int *value) override { *value = code; return 0; }
    int get_ResultDescription(wchar_t *buffer, int size) override { return copy(L"Отказ", buffer, size); }
    int get_TerminalNumber(int *) override { return -1; }
    int put_TerminalNumber(int) override { return -1; }
    int get_Summ(double *) override { return -1; }
    int get_CashierName(wchar_t *, int) override { return -1; }
    int BeginReport() override { return -1; }
    int get_DeviceSingleSetting(const wchar_t *name, wchar_t *buffer, int size) override
    {
        // The size is noted before the name is looked at, so refused reads are recorded as well.
        sizes.push_back(size);
        return std::wstring(name) == L"Long" ? copy(longValue, buffer, size) : -1;
    }

    // Copies what fits and returns the full length with the terminator, so a caller can tell that
    // its buffer was too small. For 1500 characters and a size of 1024 it writes 1023 and a null,
    // and returns 1501.
    static int copy(const std::wstring &text, wchar_t *buffer, int size)
    {
        // The inner maximum keeps a size of 0 from becoming -1, which as size_t would be a huge
        // count; then n is 0 and nothing is written.
        const size_t n = std::min(text.size(), size_t(std::max(size - 1, 0)));
        text.copy(buffer, n);
        if (size > 0)
            buffer[n] = L'\0';
        return int(text.size()) + 1;
    }

    // While this is 0, a call that returns -1 has no error code behind it; a test sets a negative
    // value to make the refusal a reported error.
    int code = 0;
    // Longer than the 1024 characters the window offers first, so that one read cannot be enough.
    std::wstring longValue = std::wstring(1500, L'я');
    std::vector<int> sizes;
};

TEST(PaycardWrappers, RefusedGettersGiveTheirStartValue)
{
    WindowUnderTest window;
    RefusingPayCard object;
    // Even with an error code set, the getters must not raise anything; an exception here would
    // fail the test.
    object.code = -3;
    QNoxPaycard card(&object);
    EXPECT_EQ(window.getInt(&PayCard::get_TerminalNumber, &card), 0);
    EXPECT_EQ(window.getDouble(&PayCard::get_Summ, &card), 0.0);
    // A null string, not just an empty one: the refused getter must leave the result as it was
    // created.
    EXPECT_TRUE(window.getBuff(&PayCard::get_CashierName, &card).isNull());
    EXPECT_TRUE(window.getSetting("Missing", &card).isEmpty());
}

TEST(PaycardWrappers, ANegativeResultWithoutAnErrorCodeIsReturned)
{
    WindowUnderTest window;
    RefusingPayCard object;
    QNoxPaycard card(&object);
    // The code is still 0, so -1 comes back as an ordinary result instead of an exception.
    EXPECT_EQ(window.setInt(&PayCard::put_TerminalNumber, 5, &card), -1);
    EXPECT_EQ(window.execMethod(&PayCard::BeginReport, &card), -1);
    // The same command now raises, which shows that the result code makes the difference and not
    // the negative return value. The text joins the code and the description as "[-3] Отказ".
    object.code = -3;
    EXPECT_EQ(thrownBy([&] { window.execMethod(&PayCard::BeginReport, &card); }), "[-3] Отказ");
}

TEST(PaycardWrappers, ASettingLongerThanTheFirstBufferIsReadWhole)
{
    WindowUnderTest window;
    RefusingPayCard object;
    QNoxPaycard card(&object);
    EXPECT_EQ(window.getSetting("Long", &card), QString::fromStdWString(object.longValue));
    // The first read offers 1024 and is told 1501, that is 1500 characters and the terminator. The
    // second read offers one more than that, 1502, and no third follows.
    EXPECT_EQ(object.sizes, (std::vector<int>{1024, 1502}));
}

TEST(PaycardWrappers, EveryWrapperWithoutADeviceIsAMissingDevice)
{
    WindowUnderTest window;
    QNoxPaycard noCard;
    QNoxRegn noRegn;
    // Each entry takes both wrappers and uses the one its call needs, so the loop can run payment
    // and register calls alike.
    const std::function<void(QNoxPaycard *, QNoxRegn *)> calls[] = {
        [&](QNoxPaycard *c, QNoxRegn *) { window.getInt(&PayCard::get_TerminalNumber, c); },
        [&](QNoxPaycard *, QNoxRegn *r) { window.getInt(&Regn::get_Mode, r); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.getDouble(&PayCard::get_Summ, c); },
        [&](QNoxPaycard *, QNoxRegn *r) { window.getPtr(&Regn::get_PinPadDevice, r); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.getBuff(&PayCard::get_SlipText, c); },
        [&](QNoxPaycard *, QNoxRegn *r) { window.getBuff(W::RegnTextGetter(&Regn::get_DeviceSettings), r); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.getSetting("Protocol", c); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.setInt(&PayCard::put_TerminalNumber, 1, c); },
        [&](QNoxPaycard *, QNoxRegn *r) { window.setInt(W::RegnIntSetter(&Regn::put_DeviceEnabled), 1, r); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.setDouble(&PayCard::put_Summ, 1.0, c); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.setPtr(&PayCard::put_ModemDevice, nullptr, c); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.setBuff(&PayCard::put_CurrencyCode, "643", c); },
        [&](QNoxPaycard *, QNoxRegn *r) { window.setBuff(W::RegnTextSetter(&Regn::put_DeviceSettings), "", r); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.setSetting("Protocol", "0", c); },
        [&](QNoxPaycard *c, QNoxRegn *) { window.execMethod(&PayCard::BeginAuthorization, c); },
        [&](QNoxPaycard *, QNoxRegn *r) { window.execMethod(&Regn::Beep, r); },
    };
    // Removes the default device that the window starts with; otherwise the null pointers below
    // could find a current device to work on.
    window.ui()->pbtnRemove->click();
    // The position in the table, from 0, is the only thing that tells the calls apart in a failure
    // message.
    int i = 0;
    for (const auto &call : calls) {
        // No current device in the window's lists, and a wrapper without an object.
        EXPECT_EQ(thrownBy([&] { call(nullptr, nullptr); }), "Несуществующее устройство") << i;
        EXPECT_EQ(thrownBy([&] { call(&noCard, &noRegn); }), "Несуществующее устройство") << i;
        ++i;
    }
}

}  // namespace
