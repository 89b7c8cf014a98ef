// The driver object's base operations, its settings and its properties.
#include "paycard.h"

#include "encodings.h"
#include "noxlog.h"
#include "paycardcodes.h"
#include "strutils.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cwchar>
#include <new>

namespace Nox {
namespace PayCard {

namespace {

const wchar_t DriverName[] = L"PayCard";
const wchar_t DriverVersion[] = L"1.0.0";
// Protocols are numbered from 0, so the valid values are 0 to 13.
const int ProtocolCount = 14;
const int DefaultPort = 8888;
const int DefaultAnswerTimeoutSeconds = 120;
const int MaxAnswerTimeoutSeconds = 600;
const size_t MaxPointCode = 32;
const int DefaultLineLength = 35;

// What the checks need to know of one property. Rows with `input` false are outputs: their bounds
// stay 0 and clearResults erases them.
struct Field
{
    const wchar_t *name;
    bool input;
    double low, high;  // the range of a number, the longest text in `high`
};

// The same property list expands to table rows here, to declarations in the class and to method
// bodies near the end of this file, so a property added to the list appears in all three.
const Field fields[] = {
#define PAYCARD_INT(Name) {L## #Name, false, 0, 0},
#define PAYCARD_INT_IN(Name, low, high) {L## #Name, true, low, high},
#define PAYCARD_DOUBLE(Name) {L## #Name, false, 0, 0},
#define PAYCARD_DOUBLE_IN(Name, low, high) {L## #Name, true, low, high},
#define PAYCARD_TEXT(Name) {L## #Name, false, 0, 0},
#define PAYCARD_TEXT_IN(Name, length) {L## #Name, true, 0, length},
#include "paycardproperties.inc"
#include "paycardpropertiesend.inc"
};

// Exact, case-sensitive match; null for an unknown name, which the write methods refuse.
const Field *findField(const wchar_t *name)
{
    for (const Field &f : fields)
        if (std::wcscmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

// A text that cannot forge a line of the exchange: no character below 0x20.
bool isLineSafe(const std::wstring &text)
{
    // The cast makes a negative wchar_t a large number, so it is not taken for a control
    // character. Tab, line feed and carriage return are all below 0x20 and refuse the text, as
    // does 0x7F.
    for (wchar_t c : text)
        if (unsigned(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Takes the whole text as a decimal number within low..high, and sets `out` only on success.
// "8888" passes for a port, "8888x" fails because parsing stops at the x, and an empty text fails
// at once.
bool parseInt(const std::wstring &text, long long low, long long high, long long &out)
{
    if (text.empty())
        return false;
    wchar_t *end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    const long long v = std::wcstoll(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != L'\0' || v < low || v > high)
        return false;
    out = v;
    return true;
}

// The setting's name goes to the log only; the result record gets the bare code. Callers count on
// raiseError not returning.
void refuseSetting(const wchar_t *name)
{
    log().write_log(2, L"Недопустимое значение настройки %ls", name);
    raiseError(Result::BadSettings, Param::None, L"");
}

// Unlike refuseSetting, this also passes the property's name on in the error text.
void refuseValue(const wchar_t *name)
{
    log().write_log(2, L"Недопустимое значение свойства %ls", name);
    raiseError(Result::BadValue, Param::None, std::wstring(L"Недопустимое значение свойства ") + name);
}

}  // namespace

PayCard::PayCard()
{
    // Applied and pending settings start out equal. The line length is stored directly, without
    // the range check of writeInt, so it reads as 35 until a caller changes it.
    settings_ = defaultSettings();
    singleSettings_ = settings_;
    properties_.set(L"CharLineLength", DefaultLineLength);
}

PayCard::~PayCard()
{
    if (link_)
        link_->close();
}

void PayCard::logEntry(const char *name)
{
    log().write_log(3, L">> %s()", name);
}

void PayCard::requireEnabled() const
{
    if (!isEnable())
        raiseError(Result::NotEnabled, Param::None, L"");
}

// Base operations ------------------------------------------------------------

int PayCard::put_AndroidContext(void *)
{
    // The context is not used; the call only clears the result record.
    error_.reset();
    return 0;
}

int PayCard::get_Version(wchar_t *buffer, int size)
{
    return Utils::String::wstringToBuff(DriverVersion, buffer, size);
}

int PayCard::get_DriverName(wchar_t *buffer, int size)
{
    return Utils::String::wstringToBuff(DriverName, buffer, size);
}

int PayCard::get_DeviceEnabled(int *enabled)
{
    if (enabled)
        *enabled = isEnable() ? 1 : 0;
    return 0;
}

int PayCard::put_DeviceEnabled(int enabled)
{
    logEntry(enabled ? "put_DeviceEnabled(1)" : "put_DeviceEnabled(0)");
    // Cleared before the work, so after a successful call the record doesn't show an earlier
    // failure. The link is opened or closed within guarded, which turns a raised failure into -1.
    error_.reset();
    return guarded([&] {
        enable(enabled != 0);
        return 0;
    });
}

// The result getters do not reset error_, so a caller can read code, description and parameter one
// after another, in any order.
int PayCard::get_ResultCode(int *code)
{
    if (code)
        *code = error_.code();
    return 0;
}

int PayCard::get_ResultDescription(wchar_t *buffer, int size)
{
    return Utils::String::wstringToBuff(error_.codeDescription(), buffer, size);
}

int PayCard::get_BadParam(int *param)
{
    if (param)
        *param = error_.param();
    return 0;
}

int PayCard::get_BadParamDescription(wchar_t *buffer, int size)
{
    // Parameter 0 stands for no bad parameter and gives an empty text.
    return Utils::String::wstringToBuff(error_.param() ? error_.paramDescription() : std::wstring(), buffer, size);
}

int PayCard::get_ApplicationHandle(void **handle)
{
    if (handle)
        *handle = applicationHandle_;
    return 0;
}

int PayCard::put_ApplicationHandle(void *handle)
{
    applicationHandle_ = handle;
    return 0;
}

int PayCard::put_ErrorHandler(Nox::AbstractErrorHandler *handler)
{
    errorHandler_ = handler;
    return 0;
}

// Settings -------------------------------------------------------------------

Settings PayCard::defaultSettings()
{
    // These values serve twice: as the state of a new object and as the base that
    // put_DeviceSettings fills in. They have to pass checkSettings, or a text that leaves a
    // setting out would be refused.
    Settings settings;
    settings.set(L"Protocol", 0)
        .set(L"PointCode", L"")
        .set(L"IPAddress", L"127.0.0.1")
        .set(L"IPPort", DefaultPort)
        .set(L"AnswerTimeout", DefaultAnswerTimeoutSeconds)
        .set(L"SearchDir", L"");
    return settings;
}

// Raises at the first setting that is out of range and changes nothing itself, so applySettings
// can call it before touching the link.
void PayCard::checkSettings(const Settings &candidate) const
{
    long long n = 0;
    if (!parseInt(candidate.value(L"Protocol").toWString(), 0, ProtocolCount - 1, n))
        refuseSetting(L"Protocol");
    if (!parseInt(candidate.value(L"IPPort").toWString(), 1, 65535, n))
        refuseSetting(L"IPPort");
    if (!parseInt(candidate.value(L"AnswerTimeout").toWString(), 1, MaxAnswerTimeoutSeconds, n))
        refuseSetting(L"AnswerTimeout");
    in_addr address;
    // inet_pton gives 1 only for a dotted IPv4 address; a host name gives 0 and is refused. The
    // parsed address itself is not used.
    if (::inet_pton(AF_INET, Utils::Encodings::wstr_to_utf8(candidate.value(L"IPAddress").toWString()).c_str(), &address) != 1)
        refuseSetting(L"IPAddress");
    const std::wstring pointCode = candidate.value(L"PointCode").toWString();
    // An empty point code passes. The limit of 32 counts wide characters, not UTF-8 bytes.
    if (pointCode.size() > MaxPointCode || !isLineSafe(pointCode))
        refuseSetting(L"PointCode");
}

void PayCard::applySettings(const Settings &candidate)
{
    // Checking comes first, so a refused candidate leaves the link and both settings copies as
    // they were.
    checkSettings(candidate);
    const bool wasEnabled = isEnable();
    // The link goes down before the settings change and comes back only if it was up. If reopening
    // raises, the new settings stay in place.
    enable(false);
    settings_ = candidate;
    // Keeps the pending copy in step, which drops single settings put but not applied. From
    // ApplySingleSettings the candidate is this very object.
    singleSettings_ = candidate;
    if (wasEnabled)
        enable(true);
}

int PayCard::get_DeviceSettings(wchar_t *buffer, int size)
{
    logEntry("get_DeviceSettings");
    return guarded([&] {
        std::wstring text;
        // Writes the applied settings; single settings still waiting for ApplySingleSettings are
        // not included.
        settings_.saveTo(text, SettingsVersion);
        return Utils::String::wstringToBuff(text, buffer, size);
    });
}

int PayCard::put_DeviceSettings(const wchar_t *text)
{
    logEntry("put_DeviceSettings");
    error_.reset();
    return guarded([&] {
        if (!text)
            raiseError(Result::BadValue, Param::None, L"");
        Settings loaded;
        int version = 0;
        // A text marked with a higher version than SettingsVersion is refused before anything is
        // merged, so version 2 fails while 1 passes.
        if (!loaded.loadFrom(text, &version) || version > SettingsVersion)
            raiseError(Result::BadSettings, Param::None, L"");
        // Settings the text leaves out take their defaults.
        Settings merged = defaultSettings();
        for (const auto &entry : loaded)
            merged.set(entry.first, entry.second);
        applySettings(merged);
        return 0;
    });
}

int PayCard::get_DeviceSingleSetting(const wchar_t *name, wchar_t *buffer, int size)
{
    return guarded([&] {
        if (!name)
            raiseError(Result::BadValue, Param::None, L"");
        // Reads the pending copy, so a value just put is visible here before it is applied.
        return Utils::String::wstringToBuff(singleSettings_.value(name).toWString(), buffer, size);
    });
}

int PayCard::put_DeviceSingleSetting(const wchar_t *name, const wchar_t *value)
{
    log().write_log(3, L">> put_DeviceSingleSetting() %ls", name ? name : L"");
    error_.reset();
    return guarded([&] {
        if (!name || !value)
            raiseError(Result::BadValue, Param::None, L"");
        // Only stored here: names and ranges are not checked until ApplySingleSettings, so
        // settings that belong together can be put in any order.
        singleSettings_.set(name, value);
        return 0;
    });
}

int PayCard::get_DeviceSingleSetting(const wchar_t *name, int *value)
{
    return guarded([&] {
        if (!name || !value)
            raiseError(Result::BadValue, Param::None, L"");
        *value = singleSettings_.value(name).toInt(0);
        return 0;
    });
}

int PayCard::put_DeviceSingleSetting(const wchar_t *name, int value)
{
    // Goes through the text overload, which does the logging, the reset and the null check; 8888
    // is stored as the text "8888".
    return put_DeviceSingleSetting(name, Utils::String::toWString<int>(value).c_str());
}

int PayCard::get_DeviceSingleSetting(const wchar_t *name, double *value)
{
    return guarded([&] {
        if (!name || !value)
            raiseError(Result::BadValue, Param::None, L"");
        *value = singleSettings_.value(name).toDouble(0);
        return 0;
    });
}

int PayCard::put_DeviceSingleSetting(const wchar_t *name, double value)
{
    log().write_log(3, L">> put_DeviceSingleSetting() %ls", name ? name : L"");
    error_.reset();
    return guarded([&] {
        if (!name)
            raiseError(Result::BadValue, Param::None, L"");
        singleSettings_.set(name, value);
        return 0;
    });
}

int PayCard::get_DeviceSingleSettingMapping(const wchar_t *name, wchar_t *buffer, int size)
{
    if (!name || std::wcscmp(name, L"Protocol") != 0)
        return -1;
    std::wstring mapping;
    // Gives the pairs 0 with "Протокол 0" up to 13 with "Протокол 13", matching the range
    // checkSettings accepts.
    for (int p = 0; p < ProtocolCount; ++p) {
        const std::wstring number = Utils::String::toWString<int>(p);
        addMappingPair(mapping, number, L"Протокол " + number);
    }
    return Utils::String::wstringToBuff(mapping, buffer, size);
}

int PayCard::ApplySingleSettings()
{
    logEntry("ApplySingleSettings");
    error_.reset();
    return guarded([&] {
        // When the check refuses a value the pending copy is kept, so the caller can correct that
        // one setting and apply again.
        applySettings(singleSettings_);
        return 0;
    });
}

int PayCard::ResetSingleSettings()
{
    logEntry("ResetSingleSettings");
    error_.reset();
    // Throws away the pending edits and returns to the applied settings; the link is not touched.
    singleSettings_ = settings_;
    return 0;
}

// Properties -----------------------------------------------------------------

int PayCard::readInt(const wchar_t *name, int *value)
{
    // A null pointer is ignored and still answers 0. Reading leaves the result record alone.
    if (value)
        *value = properties_.value(name).toInt(0);
    return 0;
}

int PayCard::readDouble(const wchar_t *name, double *value)
{
    if (value)
        *value = properties_.value(name).toDouble(0);
    return 0;
}

int PayCard::readText(const wchar_t *name, wchar_t *buffer, int size)
{
    return Utils::String::wstringToBuff(properties_.value(name).toWString(), buffer, size);
}

int PayCard::writeInt(const wchar_t *name, int value)
{
    error_.reset();
    return guarded([&] {
        const Field *f = findField(name);
        // The bounds are inclusive, and comparing an int with doubles loses nothing. A refused
        // value leaves the stored one unchanged.
        if (!f || value < f->low || value > f->high)
            refuseValue(name);
        properties_.set(name, value);
        return 0;
    });
}

int PayCard::writeDouble(const wchar_t *name, double value)
{
    error_.reset();
    return guarded([&] {
        const Field *f = findField(name);
        // NaN compares false with both bounds and would slip through the range test, so it is
        // ruled out first.
        if (!f || !std::isfinite(value) || value < f->low || value > f->high)
            refuseValue(name);
        properties_.set(name, value);
        return 0;
    });
}

int PayCard::writeText(const wchar_t *name, const wchar_t *value)
{
    error_.reset();
    return guarded([&] {
        const Field *f = findField(name);
        // A null text counts as empty and so clears the property. For texts `high` is the greatest
        // length in characters.
        const std::wstring text = value ? value : L"";
        if (!f || text.size() > size_t(f->high) || !isLineSafe(text))
            refuseValue(name);
        properties_.set(name, text);
        return 0;
    });
}

// Here the list expands to method bodies. An _IN macro first expands the plain one, then adds the
// setter: the name CharLineLength gives get_CharLineLength and put_CharLineLength, both using
// L"CharLineLength" as the key.
#define PAYCARD_INT(Name) \
    int PayCard::get_##Name(int *value) { return readInt(L## #Name, value); }
#define PAYCARD_INT_IN(Name, low, high) \
    PAYCARD_INT(Name) \
    int PayCard::put_##Name(int value) { return writeInt(L## #Name, value); }
#define PAYCARD_DOUBLE(Name) \
    int PayCard::get_##Name(double *value) { return readDouble(L## #Name, value); }
#define PAYCARD_DOUBLE_IN(Name, low, high) \
    PAYCARD_DOUBLE(Name) \
    int PayCard::put_##Name(double value) { return writeDouble(L## #Name, value); }
#define PAYCARD_TEXT(Name) \
    int PayCard::get_##Name(wchar_t *buffer, int size) { return readText(L## #Name, buffer, size); }
#define PAYCARD_TEXT_IN(Name, length) \
    PAYCARD_TEXT(Name) \
    int PayCard::put_##Name(const wchar_t *value) { return writeText(L## #Name, value); }
#include "paycardproperties.inc"
#include "paycardpropertiesend.inc"

void PayCard::clearResults()
{
    // Erases outputs only, so the inputs a caller has set survive. The slip is held outside
    // properties_ and must be cleared separately.
    for (const Field &f : fields)
        if (!f.input)
            properties_.erase(f.name);
    slip_.clear();
}

std::string PayCard::property(const char *name) const
{
    // The store is keyed and filled with wide strings, so name and value are converted on the way
    // in and out.
    return Utils::Encodings::wstr_to_utf8(properties_.value(Utils::Encodings::utf8_to_wstr(name)).toWString());
}

}  // namespace PayCard
}  // namespace Nox
