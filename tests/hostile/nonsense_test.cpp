// Callers that pass nonsense: texts far longer than any field the register
// has, and settings texts that are no settings.
#include "hostileregister.h"
#include "noxerror.h"
#include "objecttest.h"

#include <gtest/gtest.h>

#include <functional>

using Nox::Regn::IRegn;
namespace Result = Nox::Result;

namespace {

// Far longer than any field, frame or file name of the register.
const std::wstring kHuge(1 << 20, L'7');

// One oversized text and the command that would have to send it. The name only labels failures in
// the trace.
struct LongText {
    const char *name;
    // Picks a register that has the feature, such as the memory card model for files and
    // directories.
    int model;
    // Return values of the setters are ignored, so a row does not depend on whether a setter takes
    // the long text.
    std::function<void(IRegn &)> setUp;
    // The refusal is checked here: the command itself must return -1.
    std::function<int(IRegn &)> call;
};

const LongText longTexts[] = {
    {"SerialNumber", kPlainModel, [](IRegn &r) { r.put_SerialNumber(kHuge.c_str()); },
     [](IRegn &r) { return r.SetSerialNumber(); }},
    {"FileName", kCardModel, [](IRegn &r) { r.put_FileName((L"/" + kHuge).c_str()); r.put_FileOpenMode(2); r.put_FileOpenType(1); },
     [](IRegn &r) { return r.OpenFile(); }},
    {"Directory", kCardModel, [](IRegn &r) { r.put_Directory((L"/" + kHuge).c_str()); },
     [](IRegn &r) { return r.OpenDirectory(); }},
    {"CommandBuffer", kPlainModel, [](IRegn &r) { r.put_CommandBuffer(kHuge.c_str()); },
     [](IRegn &r) { return r.RunCommand(); }},
    {"FiscalPropertyValue", kStorageModel, [](IRegn &r) { r.put_FiscalPropertyNumber(1008); r.put_FiscalPropertyType(5); r.put_FiscalPropertyValue(kHuge.c_str()); },
     [](IRegn &r) { return r.WriteFiscalProperty(); }},
    {"ModemAddress", kPlainModel, [](IRegn &r) { r.put_ModemAddress(kHuge.c_str()); r.put_ModemPort(80); },
     [](IRegn &r) { return r.OpenModem(); }},
    {"SystemOperationData", kStorageModel, [](IRegn &r) { r.put_SystemOperationType(1); r.put_SystemOperationData(kHuge.c_str()); },
     [](IRegn &r) { return r.ExecSystemOperation(); }},
    {"Barcode", kPlainModel, [](IRegn &r) { r.put_BarcodeType(0); r.put_Barcode(kHuge.c_str()); },
     [](IRegn &r) { return r.PrintBarcode(); }},
    {"Caption", kPlainModel, [](IRegn &r) { r.put_Caption(kHuge.c_str()); r.put_CaptionPurpose(1); },
     [](IRegn &r) { return r.SetCaption(); }},
    {"INN", kStorageModel, [](IRegn &r) { r.put_INN(kHuge.c_str()); },
     [](IRegn &r) { return r.Fiscalization(); }},
};

}  // namespace

TEST(Nonsense, TextsLongerThanAnyFieldAreRefusedBeforeTheRegisterGetsThem)
{
    for (const LongText &t : longTexts) {
        SCOPED_TRACE(t.name);
        // A new register and object for each row, so no property or error carries over from the
        // row before.
        HostileRegister r(Wire::V3Tcp, t.model);
        ASSERT_TRUE(r.enabled);
        t.setUp(*r.regn);
        EXPECT_EQ(t.call(*r.regn), -1);
        EXPECT_EQ(outcomeOf(*r.regn).code, Result::BadValue);
        // At most a state read went out: no frame carried a cut copy of the text.
        for (const regnemu::Bytes &command : r.fresh())
            EXPECT_LT(command.size(), 16u);
        // A normal command must still succeed right after the refusal, which shows that the object
        // and its line stay usable.
        EXPECT_EQ(r.regn->GetCurrentStatus(), 0);
    }
}

// A refused text must change nothing: the settings are read back and compared whole, and the
// enabled object goes on working without being set up again.
TEST(Nonsense, SettingsTextsThatAreNoSettingsLeaveTheObjectAsItWas)
{
    HostileRegister r(Wire::V3Tcp, kPlainModel);
    ASSERT_TRUE(r.enabled);
    const std::wstring before = textOf([&](wchar_t *b, int s) { return r.regn->get_DeviceSettings(b, s); });
    // Three kinds of bad text: 1048576 sevens with no markup, XML that ends inside its root tag,
    // and a lone surrogate, which is not a valid character.
    for (const std::wstring &text : {kHuge, std::wstring(L"<?xml version=\"1.0\"?><settings"), std::wstring(L"\xD800")}) {
        EXPECT_EQ(r.regn->put_DeviceSettings(text.c_str()), -1);
        // Any error code will do, as the three texts may fail for different reasons.
        EXPECT_NE(outcomeOf(*r.regn).code, 0);
        EXPECT_EQ(textOf([&](wchar_t *b, int s) { return r.regn->get_DeviceSettings(b, s); }), before);
        EXPECT_EQ(r.regn->GetCurrentStatus(), 0);
    }
}
