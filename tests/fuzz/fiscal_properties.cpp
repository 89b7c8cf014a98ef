// Fiscal properties built from the caller's values, alone and as the members
// of a compound tag through the driver object: a value that does not fit its
// type is refused with -6, anything else becomes a record whose header holds
// its own tag and length, never a crash or a record of another length.
//
// Input: members, each a tag (two bytes), a type byte, a flag byte and a
// value (a length byte and that many bytes, a byte a character; 0xFF and two
// more bytes give any UTF-16 unit, lone surrogates included).

#include "answerdriver.h"
#include "fiscalproperty.h"
#include "noxerror.h"
#include "fuzzinput.h"
#include "regn.h"
#include "regnhex.h"
#include "resultcodes.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Nox::Regn::FiscalProperty;
using Nox::Regn::FiscalPropertyType;

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

struct Input : fuzz::ByteReader {
    std::wstring text()
    {
        std::wstring out;
        for (size_t n = byte(); n > 0 && !empty(); --n) {
            const uint8_t b = byte();
            out += b == 0xFF ? wchar_t(byte() | byte() << 8) : wchar_t(b);
        }
        return out;
    }
};

// The record's header against its body; returns the record's whole length.
size_t checkRecord(const CmdBuf &bytes, size_t at, int tag)
{
    const size_t size = size_t(bytes.size());
    if (size < at + 4)
        broken("a record shorter than its header");
    const unsigned length = bytes[at + 2] | bytes[at + 3] << 8;
    if (tag >= 0 && (bytes[at] | bytes[at + 1] << 8) != tag)
        broken("a record under another tag");
    if (size < at + 4 + length)
        broken("a record shorter than its length");
    return 4 + length;
}

template <class F>
bool refusedAsBadValue(F &&f)
{
    try {
        f();
        return false;
    } catch (const Nox::Exception &e) {
        if (e.code() != Nox::Result::BadValue)
            broken("a value refused with another code");
        return true;
    }
}

// An enabled object: forming a compound tag is a command, which needs one.
// Its register never answers; forming sends nothing.
Nox::Regn::Regn *enabledObject()
{
    using namespace Nox::Regn;
    static fuzz::AnswerInput silence;
    static fuzz::VirtualClock clock;
    constexpr Model kModel = 27;
    for (int i = 0; i < Factory::kModelCount; ++i) {
        const Factory::DriverDesc &row = Factory::rows()[i];
        if (row.model == kModel)
            Factory::setTestMaker(kModel, [&row](Model, Protocol) { return fuzz::answerDriver(row, silence, clock); });
    }
    auto *object = new Regn;
    if (object->put_DeviceSettings(L"<settings version=\"5\"><value name=\"Model\">27</value>"
                                   L"<value name=\"Port\">TCPIP</value><value name=\"IPAddress\">127.0.0.1</value>"
                                   L"<value name=\"OfdPort\">NONE</value></settings>") != 0 ||
        object->put_DeviceEnabled(1) != 0)
        broken("the object cannot be enabled");
    return object;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::scratchHome("fiscal-properties");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Nox::Regn::Regn *object = enabledObject();
    Input input{{data, size}};
    object->BeginFormFiscalProperty();
    size_t expected = 0;
    bool refused = false;
    while (!input.empty()) {
        const int tag = input.byte() | input.byte() << 8;
        const int type = input.byte() % 8;
        const int flags = input.byte();
        // The object takes C strings: a value ends at its first zero.
        const std::wstring value = input.text().c_str();
        const FiscalProperty member(tag, static_cast<FiscalPropertyType>(type), value, flags & 1, flags & 2);
        CmdBuf record;
        if (!refusedAsBadValue([&] { record = member.toArray(); }))
            expected += checkRecord(record, 0, tag);
        else
            refused = true;
        CmdBuf own;
        if (!refusedAsBadValue([&] { own = member.toArrayOvra(); }))
            checkRecord(own, 0, tag);
        object->put_FiscalPropertyNumber(tag);
        object->put_FiscalPropertyType(type);
        object->put_FiscalPropertyValue(value.c_str());
        object->put_FiscalPropertyPrint(flags & 1);
        object->put_FiscalPropertyUser(flags & 2 ? 1 : 0);
        object->AddFiscalProperty();
    }
    const int result = object->EndFormFiscalProperty();
    if (refused) {
        if (result == 0)
            broken("a compound tag formed around a refused member");
        return 0;
    }
    if (result != 0)
        broken("a compound tag of valid members refused");
    std::vector<wchar_t> buffer(size_t(object->get_FiscalPropertyValue(nullptr, 0)) + 1);
    object->get_FiscalPropertyValue(buffer.data(), int(buffer.size()));
    const std::wstring record = Nox::Regn::Hex::fromSpaced(buffer.data(), 0);
    const std::vector<uint8_t> bytes(record.begin(), record.end());
    if (bytes.size() != expected)
        broken("the compound tag is not its members' records");
    const CmdBuf all(bytes);
    for (size_t at = 0; at < bytes.size();)
        at += checkRecord(all, at, -1);
    return 0;
}
