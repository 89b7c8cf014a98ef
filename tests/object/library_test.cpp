// libregn.so loaded with dlopen, as the plug-ins load it: the entry points, the
// texts, the log controls and first contact with an emulated register over a
// pseudo-terminal and loopback TCP, with both link protocols.
#include "driverlog.h"
#include "emulink.h"
#include "encodings.h"
#include "iregn.h"
#include "registermodel.h"
#include "settings.h"
#include "v2emulator.h"
#include "v3emulator.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

using Nox::Regn::IRegn;

namespace {

const std::string logFolder = logIntoTempFolder(3);

class Library
{
public:
    // RTLD_NOW makes an unresolved symbol fail here, at load, and not at some later call.
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
    Library() : handle_(dlopen(REGN_LIBRARY, RTLD_NOW | RTLD_LOCAL))
    {
        // The failure is recorded but does not stop the run. With a null handle, symbol() and
        // create() return null and release() does nothing.
        if (!handle_)
            ADD_FAILURE() << dlerror();
    }
    ~Library()
    {
        if (handle_)
            dlclose(handle_);
    }
    void *symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
    IRegn *create(int version) const
    {
        auto f = reinterpret_cast<IRegn *(*)(int)>(symbol("CreateRegnInterface"));
        return f ? f(version) : nullptr;
    }
    // Takes the address of the caller's pointer because the entry point sets that pointer to null.
    void release(IRegn **object) const
    {
        auto f = reinterpret_cast<void (*)(IRegn **)>(symbol("ReleaseRegnInterface"));
        if (f)
            f(object);
    }

private:
    void *handle_;
};

const Library &library()
{
    // Loaded at first use and kept until the process exits, so no test can hold an object whose
    // code has been unloaded.
    static const Library lib;
    return lib;
}

// One object, released through the library at the end of the scope.
struct Object {
    explicit Object(int version = 15) : regn(library().create(version)) {}
    // Also runs for an object whose creation was refused; releasing a null pointer is allowed, as
    // EntryPointsAndVersions checks.
    ~Object() { library().release(&regn); }
    IRegn *operator->() const { return regn; }
    IRegn *regn;
};

// Calls the getter twice: first without a buffer to learn the size, terminator included, then to
// fill the text. For "9.12.3.6332" the size is 12, and the result is cut to 11 characters. A size
// of 0 still gets a buffer of one character, so &text[0] is valid, and gives an empty string.
template <class Getter>
std::wstring textOf(Getter getter)
{
    const int size = getter(nullptr, 0);
    std::wstring text(size_t(size > 0 ? size : 1), L'\0');
    getter(&text[0], size);
    text.resize(size_t(size > 0 ? size - 1 : 0));
    return text;
}

int resultCode(IRegn *regn)
{
    // Starts at a value other than 0, so a getter that writes nothing is not taken for success.
    int code = 1;
    regn->get_ResultCode(&code);
    return code;
}

// Versions 15 and -1 are accepted. The neighbours 14 and 16 give a null object and a line in the
// log.
TEST(Library, EntryPointsAndVersions)
{
    ASSERT_NE(library().symbol("ReleaseBaseInterface"), nullptr);
    for (int version : {15, -1}) {
        Object o(version);
        EXPECT_NE(o.regn, nullptr) << version;
    }
    for (int version : {14, 16}) {
        const DriverLog log;
        Object o(version);
        EXPECT_EQ(o.regn, nullptr) << version;
        EXPECT_TRUE(log.contains("Несовпадение версии интерфейса")) << log.text();
    }

    IRegn *regn = library().create(15);
    ASSERT_NE(regn, nullptr);
    // The object hands out the exported release function itself, so a holder of the object alone
    // can release it without looking up the symbol.
    EXPECT_EQ(regn->get_ReleaseFunction(), library().symbol("ReleaseRegnInterface"));
    const DriverLog log;
    library().release(&regn);
    EXPECT_EQ(regn, nullptr);
    EXPECT_TRUE(log.text().find("Разрушение объекта Regn(0x") != std::string::npos) << log.text();
    // The pointer is null by now, so a second release must do nothing, as must a null address.
    library().release(&regn);
    library().release(nullptr);
}

TEST(Library, FixedTexts)
{
    Object o;
    EXPECT_EQ(o->get_Version(nullptr, 0), 12);
    // Room for four characters and the terminator. The text is cut to "9.12", but the return value
    // is still the full size, 12, which tells the caller that the buffer was too small.
    wchar_t small[5] = L"xxxx";
    EXPECT_EQ(o->get_Version(small, 5), 12);
    EXPECT_EQ(std::wstring(small), L"9.12");
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return o->get_Version(b, s); }), L"9.12.3.6332");
    EXPECT_EQ(o->get_DriverName(nullptr, 0), 18);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return o->get_DriverName(b, s); }), L"Овра: Драйвер ККТ");

    int code = 1;
    o->put_AndroidContext(&code);
    // Starts as a non-null pointer, so the null read below was written by the getter. Setting the
    // Android context must not show up as the application handle.
    void *handle = &code;
    o->get_ApplicationHandle(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(resultCode(o.regn), 0);
}

TEST(Library, WriteLogIsVerbatim)
{
    Object o;
    const DriverLog log;
    // If the message were used as a format string, its percent signs would be expanded or would
    // read missing arguments; it has to come out unchanged.
    EXPECT_EQ(o->put_LogMessage(L"%s %d %ls 100%"), 0);
    EXPECT_EQ(o->WriteLog(), 0);
    EXPECT_EQ(o->put_LogMessage(nullptr), 0);
    EXPECT_EQ(o->WriteLog(), 0);
    // Exactly two lines: these two operations add no trace line of their own, and the null message
    // is written as an empty line.
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << log.text();
    EXPECT_EQ(lines[0], "%s %d %ls 100%");
    EXPECT_EQ(lines[1], "");
}

TEST(Library, LogLevelIsTheProcesss)
{
    Object a, b;
    int level = -1;
    a->get_LogLvl(&level);
    EXPECT_EQ(level, 3);

    // Stored alone, a level changes nothing.
    a->put_LogLvl(1);
    {
        const DriverLog log;
        b->put_DeviceEnabled(0);
        EXPECT_TRUE(log.contains(">> put_DeviceEnabled() 0")) << log.text();
    }
    // Made active by one object, it holds for every object.
    a->SetLogLvl();
    {
        const DriverLog log;
        b->put_DeviceEnabled(0);
        b->put_LogMessage(L"level 2");
        b->WriteLog();
        EXPECT_TRUE(log.lines().empty()) << log.text();
    }
    // Undoes through b what a made active. The level is shared by the process, so leaving it at 1
    // would also silence the log that other tests read.
    b->ResetLogLvl();
    {
        const DriverLog log;
        a->put_DeviceEnabled(0);
        EXPECT_TRUE(log.contains(">> put_DeviceEnabled() 0")) << log.text();
    }
}

// Without settings, enabling fails with -11, but disabling succeeds and clears the record. The -11
// at the end is therefore a new failure of Beep and not the old one.
TEST(Library, NewObjectCannotBeEnabled)
{
    Object o;
    EXPECT_EQ(o->put_DeviceEnabled(1), -1);
    EXPECT_EQ(resultCode(o.regn), -11);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return o->get_ResultDescription(b, s); }), L"Драйвер не настроен");
    EXPECT_EQ(o->put_DeviceEnabled(0), 0);
    EXPECT_EQ(resultCode(o.regn), 0);
    EXPECT_EQ(o->Beep(), -1);
    EXPECT_EQ(resultCode(o.regn), -11);
}

enum class Transport { Pty, Tcp };

struct Contact {
    const char *name;
    Transport transport;
    int protocol;  // the settings' choice: 1 version 2, 2 version 3
};

class FirstContact : public ::testing::TestWithParam<Contact>
{
protected:
    // The link comes first, because the settings need the terminal suffix or port number it was
    // given. The emulator is then attached to that link and answers from the model.
    FirstContact()
    {
        Settings settings;
        settings.set(L"Model", 27).set(L"Protocol", GetParam().protocol).set(L"AccessPassword", 0);
        if (GetParam().transport == Transport::Pty) {
            // The plain pointer is kept only to ask the concrete type for its suffix; the link
            // member owns the object.
            auto *pty = new regnemu::PtyLink;
            link.reset(pty);
            settings.set(L"Port", L"TTY").set(L"TTYSuffix", Nox::Utils::Encodings::utf8_to_wstr(pty->ttySuffix()));
        } else {
            auto *tcp = new regnemu::TcpLink;
            link.reset(tcp);
            settings.set(L"Port", L"TCPIP").set(L"IPAddress", L"127.0.0.1").set(L"IPPort", tcp->port());
        }
        if (GetParam().protocol == 1)
            emulator.reset(new regnemu::V2Emulator(*link, model.responder()));
        else
            emulator.reset(new regnemu::V3Emulator(*link, model.responder()));
        settings.saveTo(text, 5);
        // Version 3.1 build 346, model 57, described as "Мер" (code page 866),
        // serial number 1234.
        model.setStream(regnemu::Cmd::DeviceMetrics,
                        {{0x01, 0x00, 57, 0x00, 0x00, 0x03, 0x01, 0x00, 0x03, 0x46, 0x8C, 0xA5, 0xE0}});
        // Two decimal digits to a byte: 00 00 12 34 appears as 00001234 in the information line.
        model.setRegister(22, {0x00, 0x00, 0x12, 0x34});
    }
    ~FirstContact() override
    {
        // The driver goes before the register it talks to.
        regn.reset();
    }

    // The emulator refers to both the link and the model, so it is declared after them and
    // destroyed before them.
    regnemu::RegisterModel model;
    std::unique_ptr<regnemu::Link> link;
    std::unique_ptr<regnemu::Emulator> emulator;
    std::wstring text;
    std::unique_ptr<Object> regn{new Object};
};

TEST_P(FirstContact, EnablesAndReadsTheRegister)
{
    IRegn *r = regn->regn;
    ASSERT_EQ(r->put_DeviceSettings(text.c_str()), 0);
    ASSERT_EQ(r->put_DeviceEnabled(1), 0) << resultCode(r);
    int enabled = 0;
    r->get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 1);

    // A reset of the mode, then the mode read back from the register.
    model.setMode(2);
    // Commands are counted from here, so that those sent while enabling are left out. ResetMode
    // must add at least two, the last being the short status request that reads the mode back.
    const size_t before = emulator->commands().size();
    EXPECT_EQ(r->ResetMode(), 0) << resultCode(r);
    EXPECT_EQ(model.mode(), 0);
    const std::vector<regnemu::Bytes> sent = emulator->commands();
    ASSERT_GE(sent.size(), before + 2);
    EXPECT_EQ(sent.back().at(0), regnemu::Cmd::ShortStatus);

    // The register's identification and state, and the line that sums them up.
    EXPECT_EQ(r->Beep(), 0) << resultCode(r);
    model.setMode(4);
    EXPECT_EQ(r->GetCurrentMode(), 0) << resultCode(r);
    int mode = -1;
    EXPECT_EQ(r->get_Mode(&mode), 0);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(r->GetDeviceMetrics(), 0) << resultCode(r);
    EXPECT_EQ(r->GetStatus(), 0) << resultCode(r);
    EXPECT_EQ(textOf([&](wchar_t *b, int s) { return r->get_InfoLine(b, s); }), L"Мер, №00001234, версия: 3.1.346");


    // Feed and FlushBuffer send nothing.
    const size_t sentBefore = emulator->commands().size();
    EXPECT_EQ(r->Feed(), 0);
    EXPECT_EQ(r->FlushBuffer(), 0);
    EXPECT_EQ(emulator->commands().size(), sentBefore);
    EXPECT_EQ(r->put_DeviceEnabled(0), 0);
    r->get_DeviceEnabled(&enabled);
    EXPECT_EQ(enabled, 0);
    // Feed sends nothing, yet it fails once the device is disabled: the check for an enabled
    // device applies to it too.
    EXPECT_EQ(r->Feed(), -1);
    EXPECT_EQ(resultCode(r), -11);
}

// Both protocols over both transports. The names become the last part of the test names, where
// GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Wires, FirstContact,
                         ::testing::Values(Contact{"V2Pty", Transport::Pty, 1}, Contact{"V3Tcp", Transport::Tcp, 2},
                                           Contact{"V2Tcp", Transport::Tcp, 1}, Contact{"V3Pty", Transport::Pty, 2}),
                         [](const ::testing::TestParamInfo<Contact> &info) { return std::string(info.param.name); });

}  // namespace
