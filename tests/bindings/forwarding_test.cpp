// Every C function of the driver library against the recording driver double:
// the library is loaded by the plain C client, the double's object is the handle.
#include "cclient.h"
#include "cfunctionstable.h"
#include "fakeregncontrol.h"
#include "iregn.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cwchar>
#include <set>

namespace {

// The double records arguments as text, so an expected pointer has to be printed in the same form
// to compare equal.
std::wstring pointerText(const void *p)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%p", p);
    return text;
}

std::wstring inQuotes(const std::wstring &text)
{
    return L"\"" + text + L"\"";
}

// %g keeps six significant digits, enough for the values used here: 535.25 prints whole, while
// 10000.25 would lose its last digit.
std::wstring number(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", value);
    return text;
}

// The double, loaded beside the real library, and one object of it.
class Forwarding : public ::testing::Test
{
protected:
    // Runs once for the suite. The real library is opened through the C client and the double
    // directly, and the object comes from the double's own factory. The C functions under test
    // therefore act on a handle whose calls are recorded.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(cclient_open(REGN_LIBRARY), 0) << cclient_error();
        fake = dlopen(FAKE_REGN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(fake, nullptr) << dlerror();
        // The symbol is a function, called at once for the control object that scripts the double
        // and reads its records.
        control = reinterpret_cast<FakeRegnControlFunction>(dlsym(fake, FAKE_REGN_CONTROL_SYMBOL))();
        auto create = reinterpret_cast<Nox::Regn::IRegn *(*)(int)>(dlsym(fake, "CreateRegnInterface"));
        object = create(15);
        ASSERT_NE(object, nullptr);
    }

    // The tests share one double, so calls recorded by one must not be counted in the next.
    void SetUp() override { control->reset(); }

    static void *fake;
    static FakeRegnControl *control;
    static Nox::Regn::IRegn *object;
};

void *Forwarding::fake = nullptr;
FakeRegnControl *Forwarding::control = nullptr;
Nox::Regn::IRegn *Forwarding::object = nullptr;

// What one function is given, distinct per argument and per function, and what
// the double must have been given and must have written.
struct Case
{
    // Value-initialised, so whatever prepare does not set, such as the scanner number, is zero or
    // null.
    CClientArguments in{};
    // -7 marks an output as unwritten; the scripted numbers are all positive.
    int ints[3] = {-7, -7, -7};
    double number = -7;
    void *pointer = nullptr;
    wchar_t buffer[16];
    // These own the characters that in.name and in.text point to, and in also points at the
    // outputs above. A prepared Case must therefore stay where it is, not be copied or moved.
    std::wstring name, text;
    std::wstring expectedArguments;
};

// Derives everything from i, so a mix-up between functions or arguments shows. For i = 3 the ints
// are 1003, 2003 and 3003, the number is 3.25, the name "Setting3", the scripted outputs 10.5,
// 11.5 and 12.5, and the scripted text "out3".
void prepare(const CFunction &f, int i, Case &c, FakeRegnControl *control)
{
    CClientArguments &a = c.in;
    c.name = L"Setting" + std::to_wstring(i);
    c.text = L"text" + std::to_wstring(i);
    // The three ranges stay apart while i is below 1000, so swapped arguments cannot pass for
    // right ones.
    a.ints[0] = 1000 + i;
    a.ints[1] = 2000 + i;
    a.ints[2] = 3000 + i;
    a.number = i + 0.25;
    // Not the address of a real object: the value is only passed on and compared as text.
    a.pointer = reinterpret_cast<void *>(0x10000 + 16 * i);
    a.name = c.name.c_str();
    a.text = c.text.c_str();
    a.buffer = c.buffer;
    a.size = 16;
    // The fill leaves no terminator, so the buffer may be read as a string only after a getter has
    // written one.
    std::fill(std::begin(c.buffer), std::end(c.buffer), L'#');
    for (int k = 0; k < 3; ++k)
        a.intOuts[k] = &c.ints[k];
    a.numberOut = &c.number;
    a.pointerOut = &c.pointer;
    // The halves tell the forms apart: a double getter must give 10.5 where an int getter gives
    // 10.
    control->setNumbers(f.operation, {3 * i + 1.5, 3 * i + 2.5, 3 * i + 3.5});
    control->setText(f.operation, L"out" + std::to_wstring(i));
    control->setPointer(f.operation, reinterpret_cast<void *>(0x50000 + 16 * i));

    const std::wstring name = inQuotes(c.name) + L", ";
    switch (f.kind) {
    case CCLIENT_COMMAND:
        break;
    case CCLIENT_INT_GETTER:
        // The caller's own address is expected, so a function that passed a local variable and
        // copied the value back would fail.
        c.expectedArguments = pointerText(&c.ints[0]);
        break;
    case CCLIENT_DOUBLE_GETTER:
        c.expectedArguments = pointerText(&c.number);
        break;
    case CCLIENT_TEXT_GETTER:
        // The record has the word "buffer" in place of the address. That the right buffer was
        // passed shows in the text expectOutputs finds there.
        c.expectedArguments = L"buffer, 16";
        break;
    case CCLIENT_POINTER_GETTER:
        c.expectedArguments = pointerText(&c.pointer);
        break;
    case CCLIENT_DATETIME_GETTER:
        c.expectedArguments =
            pointerText(&c.ints[0]) + L", " + pointerText(&c.ints[1]) + L", " + pointerText(&c.ints[2]);
        break;
    case CCLIENT_INT_PUTTER:
        c.expectedArguments = std::to_wstring(a.ints[0]);
        break;
    case CCLIENT_DOUBLE_PUTTER:
        c.expectedArguments = number(a.number);
        break;
    case CCLIENT_TEXT_PUTTER:
        c.expectedArguments = inQuotes(c.text);
        break;
    case CCLIENT_POINTER_PUTTER:
    case CCLIENT_SCANNER_HANDLER:
        c.expectedArguments = pointerText(a.pointer);
        break;
    case CCLIENT_DATETIME_PUTTER:
        c.expectedArguments = std::to_wstring(a.ints[0]) + L", " + std::to_wstring(a.ints[1]) + L", " +
                              std::to_wstring(a.ints[2]);
        break;
    case CCLIENT_SETTING_TEXT_GETTER:
    case CCLIENT_SETTING_MAPPING_GETTER:
        c.expectedArguments = name + L"buffer, 16";
        break;
    case CCLIENT_SETTING_TEXT_PUTTER:
        c.expectedArguments = name + inQuotes(c.text);
        break;
    case CCLIENT_SETTING_INT_GETTER:
        c.expectedArguments = name + pointerText(&c.ints[0]);
        break;
    case CCLIENT_SETTING_INT_PUTTER:
        c.expectedArguments = name + std::to_wstring(a.ints[0]);
        break;
    case CCLIENT_SETTING_DOUBLE_GETTER:
        c.expectedArguments = name + pointerText(&c.number);
        break;
    case CCLIENT_SETTING_DOUBLE_PUTTER:
        c.expectedArguments = name + number(a.number);
        break;
    // No arguments are expected here: the double is handed a handler object whose address the test
    // cannot know beforehand.
    case CCLIENT_SCANNER_FUNCTION:
    case CCLIENT_KIND_COUNT:
        break;
    }
}

// The outputs the double wrote, in the form of the function's kind.
void expectOutputs(const CFunction &f, int i, const Case &c)
{
    const int firstInt = 3 * i + 1;  // the int form truncates the scripted 3i + 1.5
    switch (f.kind) {
    case CCLIENT_INT_GETTER:
    case CCLIENT_SETTING_INT_GETTER:
        EXPECT_EQ(c.ints[0], firstInt) << f.name;
        break;
    // The scripted numbers step by one, so the ints do too: i = 3 gives 10, 11 and 12. Outputs
    // stored in the wrong order would fail.
    case CCLIENT_DATETIME_GETTER:
        EXPECT_EQ(c.ints[0], firstInt) << f.name;
        EXPECT_EQ(c.ints[1], firstInt + 1) << f.name;
        EXPECT_EQ(c.ints[2], firstInt + 2) << f.name;
        break;
    case CCLIENT_DOUBLE_GETTER:
    case CCLIENT_SETTING_DOUBLE_GETTER:
        // Exact comparison is sound, as halves of this size have an exact binary form.
        EXPECT_EQ(c.number, 3 * i + 1.5) << f.name;
        break;
    case CCLIENT_POINTER_GETTER:
        EXPECT_EQ(c.pointer, reinterpret_cast<void *>(0x50000 + 16 * i)) << f.name;
        break;
    case CCLIENT_TEXT_GETTER:
    case CCLIENT_SETTING_TEXT_GETTER:
    case CCLIENT_SETTING_MAPPING_GETTER:
        EXPECT_EQ(std::wstring(c.buffer), L"out" + std::to_wstring(i)) << f.name;
        break;
    // Commands and putters have no outputs; their check is the recorded argument text.
    default:
        break;
    }
}

// Walks the whole table: each function gets its own inputs and scripted result, then the return
// value, the single recorded call and the outputs are compared.
TEST_F(Forwarding, EachFunctionCallsItsOwnOperationOnceWithItsArgumentsUnchanged)
{
    const auto &functions = cFunctions();
    for (int i = 0; i < int(functions.size()); ++i) {
        const CFunction &f = functions[i];
        if (f.kind == CCLIENT_SCANNER_FUNCTION)
            continue;  // its own test below
        SCOPED_TRACE(f.name);
        // Needed for each function, as the count below must be that of one call.
        control->reset();
        Case c;
        prepare(f, i, c, control);
        // Failures and successes alike come back as the operation gave them.
        const int result = i % 2 ? 200 + i : -(200 + i);
        // Even i get a negative result and odd i a positive one: 4 gives -204, 5 gives 205.
        // Starting at 200 keeps them clear of the -1 that stands for a null handle or an
        // exception.
        control->setResult(f.operation, result);
        int found = 0;
        EXPECT_EQ(cclient_call(f.name.c_str(), f.kind, object, &c.in, &found), result);
        ASSERT_TRUE(found);
        const std::vector<FakeRegnControl::Call> calls = control->calls();
        // An ASSERT, because calls[0] is read next and must exist.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, f.operation);
        EXPECT_EQ(calls[0].object, object);
        EXPECT_EQ(calls[0].args, c.expectedArguments);
        // Holds for odd i only; for the others the result and the recorded call are the whole
        // check.
        if (result >= 0)
            expectOutputs(f, i, c);
    }
}

// Every listed function must resolve, return -1 and leave the caller's variables at their starting
// marks.
TEST_F(Forwarding, NullHandleGivesMinusOneAndTouchesNothing)
{
    for (const CFunction &f : cFunctions()) {
        SCOPED_TRACE(f.name);
        Case c;
        prepare(f, 1, c, control);
        // Gives the scanner form a real function, so that the handle is the only null it receives.
        c.in.scanner = 1;
        int found = 0;
        EXPECT_EQ(cclient_call(f.name.c_str(), f.kind, nullptr, &c.in, &found), -1);
        EXPECT_TRUE(found);
        EXPECT_EQ(c.ints[0], -7);
        EXPECT_EQ(c.number, -7);
        EXPECT_EQ(c.pointer, nullptr);
        EXPECT_EQ(c.buffer[0], L'#');
    }
    // Checked once after the loop, since prepare scripts the double without calling an operation.
    EXPECT_TRUE(control->calls().empty());
}

TEST_F(Forwarding, OnlyTheListedNamesAreExported)
{
    for (const CFunction &f : cFunctions())
        EXPECT_NE(cclient_symbol(f.name.c_str()), nullptr) << f.name;
    // Operations a C caller has no use for or cannot be given, and the names
    // the C functions replace.
    for (const char *name : {"ReadFile", "put_ErrorHandler", "put_AndroidContext", "get_ReleaseFunction",
                             "SetPointPosition", "get_DeviceSingleSetting", "put_DeviceSingleSetting"})
        EXPECT_EQ(cclient_symbol(name), nullptr) << name;
    std::set<std::string> names;
    for (const CFunction &f : cFunctions())
        names.insert(f.name);
    // A fixed count, to be changed together with the data file: it catches a line lost from the
    // list, which the loops over that list cannot notice. The set counts a repeated name once.
    EXPECT_EQ(names.size(), 536u);
}

TEST_F(Forwarding, AnExceptionFromTheOperationBecomesMinusOne)
{
    // One case for each of several forms: no arguments, a text output, a setting whose operation
    // has another name, and the scanner function. The operations are written out because these
    // entries do not come from the table.
    const struct {
        const char *name;
        CClientKind kind;
        const char *operation;
    } cases[] = {
        {"Beep", CCLIENT_COMMAND, "Beep"},
        {"get_Version", CCLIENT_TEXT_GETTER, "get_Version"},
        {"put_DeviceSingleSettingAsDouble", CCLIENT_SETTING_DOUBLE_PUTTER, "put_DeviceSingleSetting"},
        {"put_ScannerEventHandlerFunc", CCLIENT_SCANNER_FUNCTION, "put_ScannerEventHandler"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        control->reset();
        // 5 is what the second call must return, once the exception armed on the next line has
        // been spent by the first.
        control->setResult(c.operation, 5);
        control->throwNext(c.operation);
        Case in;
        prepare(CFunction{c.name, c.kind, c.operation}, 3, in, control);
        in.in.scanner = 1;
        int found = 0;
        EXPECT_EQ(cclient_call(c.name, c.kind, object, &in.in, &found), -1);
        // Shows that -1 came from the exception and not from a refusal before the operation was
        // reached.
        EXPECT_EQ(control->callsOf(c.operation).size(), 1u);
        // The next call goes through again.
        EXPECT_EQ(cclient_call(c.name, c.kind, object, &in.in, &found), 5);
    }
}

// The handler object the double was handed, from its call record.
Nox::AbstractScannerEventHandler *handedHandler(const FakeRegnControl::Call &call)
{
    void *p = nullptr;
    if (call.args != L"null")
        std::swscanf(call.args.c_str(), L"%p", &p);
    return static_cast<Nox::AbstractScannerEventHandler *>(p);
}

// Found is not passed on, but an unresolved name still shows as -1000, which no caller here
// expects.
int scannerCall(void *handle, int scanner)
{
    CClientArguments a{};
    a.scanner = scanner;
    int found = 0;
    return cclient_call("put_ScannerEventHandlerFunc", CCLIENT_SCANNER_FUNCTION, handle, &a, &found);
}

// Builds the string from a length, so zero bytes within the data are kept.
std::string scanned(int scanner)
{
    unsigned char bytes[256];
    const int n = cclient_scanned(scanner, bytes, sizeof bytes);
    return std::string(reinterpret_cast<char *>(bytes), size_t(n));
}

// Follows one handle through a change of function, no function, and removal of the handler, then
// compares it with a second handle. Data are injected by calling the handler object directly, as
// the driver would.
TEST_F(Forwarding, ScannerFunctionsShareOneHandlerObjectPerHandle)
{
    // The received bytes sit in static storage of the C client, which the double's reset does not
    // clear.
    cclient_forget_scans();
    // The zero byte would cut the data short if they were treated as a C string, and 0xFE would
    // show a changed high byte.
    const unsigned char data[] = {'4', '2', 0x00, 0xFE};
    control->setResult("put_ScannerEventHandler", 7);

    EXPECT_EQ(scannerCall(object, 1), 7);
    EXPECT_EQ(scannerCall(object, 2), 7);
    std::vector<FakeRegnControl::Call> calls = control->callsOf("put_ScannerEventHandler");
    ASSERT_EQ(calls.size(), 2u);
    Nox::AbstractScannerEventHandler *handler = handedHandler(calls[0]);
    ASSERT_NE(handler, nullptr);
    // The same address twice means the second call replaced the function inside the existing
    // object.
    EXPECT_EQ(handedHandler(calls[1]), handler);

    // Data after the second call reach the second function only, bytes whole.
    EXPECT_EQ(handler->on_data_event(data, 4), 0);
    // The length is given because the literal has a zero byte inside, at which the plain
    // constructor would stop.
    EXPECT_EQ(scanned(2), std::string("42\0\xFE", 4));
    EXPECT_EQ(cclient_scans(1), 0);

    // No function: the driver keeps the object, the data go nowhere.
    EXPECT_EQ(scannerCall(object, 0), 7);
    EXPECT_EQ(handedHandler(control->callsOf("put_ScannerEventHandler").back()), handler);
    EXPECT_EQ(handler->on_data_event(data, 2), 0);
    // The total is still the one call from the earlier delivery.
    EXPECT_EQ(cclient_scans(1) + cclient_scans(2), 1);

    // Taken away through the object form, it is handed over again by the next call.
    Case none;
    // prepare is not needed, as this form reads only the pointer.
    none.in.pointer = nullptr;
    int found = 0;
    EXPECT_EQ(cclient_call("put_ScannerEventHandler", CCLIENT_SCANNER_HANDLER, object, &none.in, &found), 7);
    EXPECT_EQ(control->callsOf("put_ScannerEventHandler").back().args, L"null");
    EXPECT_EQ(scannerCall(object, 1), 7);
    EXPECT_EQ(handedHandler(control->callsOf("put_ScannerEventHandler").back()), handler);

    // Another handle has an object of its own.
    auto create = reinterpret_cast<Nox::Regn::IRegn *(*)(int)>(dlsym(fake, "CreateRegnInterface"));
    Nox::Regn::IRegn *other = create(15);
    EXPECT_EQ(scannerCall(other, 1), 7);
    Nox::AbstractScannerEventHandler *otherHandler = handedHandler(control->callsOf("put_ScannerEventHandler").back());
    EXPECT_NE(otherHandler, nullptr);
    EXPECT_NE(otherHandler, handler);
    EXPECT_EQ(control->callsOf("put_ScannerEventHandler").back().object, other);
    // The second object came from the double's factory, so it goes back through the double's
    // release function, not the real library's.
    auto release = reinterpret_cast<void (*)(Nox::Regn::IRegn **)>(dlsym(fake, "ReleaseRegnInterface"));
    release(&other);
}

}  // namespace
