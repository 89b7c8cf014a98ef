// The device settings of the driver object: defaults, the eleven settings
// operations, migration of older texts, the apply step and the mappings.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "discovery.h"
#include "factory.h"
#include "ovraprotocol.h"
#include "propertyid.h"
#include "strutils.h"

#include <map>

namespace Nox {
namespace Regn {

namespace {

// Eight digits reach at most 99999999, which fits a 32-bit int, so the conversion to a number in
// the apply step cannot overflow.
constexpr unsigned kMaxUserPasswordDigits = 8;
// One fixed text for every secret, so the log does not give away its length either.
constexpr const wchar_t *kMasked = L"********";

// Appends one entry of a mapping list as value, colon, label, semicolon: the value 7 with the
// label "7 бит" becomes "7:7 бит;". Repeated calls build the whole list.
void addPair(std::wstring &out, const std::wstring &value, const std::wstring &label)
{
    out += value;
    out += L':';
    out += label;
    out += L';';
}

// A device file name below /dev/: no empty part, no "." or "..".
bool isDeviceSuffix(const std::wstring &suffix)
{
    if (suffix.empty())
        return false;
    size_t start = 0;
    // The bound includes the end of the text, so that a trailing slash is caught: for "bus/" the
    // second round starts at 4, equal to the size, finds an empty part and refuses. For "ttyACM0"
    // the start moves from 0 to 8, past the size of 7, and the loop ends with success.
    while (start <= suffix.size()) {
        size_t end = suffix.find(L'/', start);
        if (end == std::wstring::npos)
            end = suffix.size();
        const std::wstring part = suffix.substr(start, end - start);
        if (part.empty() || part == L"." || part == L"..")
            return false;
        start = end + 1;
    }
    return true;
}

// Accepts up to eight ASCII digits; signs, blanks and digits of other scripts are refused. An
// empty text passes.
bool isPasswordText(const std::wstring &text)
{
    if (text.size() > kMaxUserPasswordDigits)
        return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

}  // namespace

// Fills only settings_. The single-setting copy and the driver do not follow until
// applySettingsAndResetSingle() runs.
void Regn::setSettingDefaults()
{
    // By the codes that mapping() lists, the serial defaults mean 9600 baud, 8 data bits, no
    // parity and one stop bit.
    settings_.set(L"Model", 27)
        .set(L"Port", 0)
        .set(L"OfdPort", L"NONE")
        .set(L"Protocol", 0)
        .set(L"AccessPassword", Ovra::OvraProtocol::kDefaultAccessPassword)
        .set(L"UserPassword", kFactoryUserPassword)
        .set(L"BaudRate", 9600)
        .set(L"Bits", 8)
        .set(L"Parity", 0)
        .set(L"StopBits", 0)
        .set(L"TTYSuffix", L"ttyACM0")
        .set(L"IPAddress", kDefaultIPAddress)
        .set(L"IPPort", 5555)
        .set(L"MACAddress", L"")
        .set(L"DeviceName", L"Device #1")
        .set(L"AutoDisableBluetooth", 0)
        .set(L"AutoEnableBluetooth", 1)
        .set(L"ConnectionType", L"1")
        .set(L"UseJournal", 0);
}

std::wstring Regn::maskedText(const Settings &settings)
{
    // Works on a copy, so the real passwords stay in the caller's settings. Only names that are
    // present are masked; a password missing from the text does not appear in the log as if it had
    // been given.
    Settings shown = settings;
    for (const wchar_t *name : {L"AccessPassword", L"UserPassword"})
        if (shown.exists(name))
            shown.set(name, kMasked);
    std::wstring text;
    // Written with the current version whatever version the settings were loaded from, so the
    // logged text does not tell the version of the input.
    shown.saveTo(text, kSettingsVersion);
    return text;
}

// Refuses what a port or the register must never be given, before the old
// driver is touched.
void Regn::checkSettings(const Settings &candidate) const
{
    // A setting that is absent is accepted; only a present value is judged. The log line names the
    // setting but leaves out the refused value.
    if (candidate.exists(L"TTYSuffix") && !isDeviceSuffix(candidate.value(L"TTYSuffix").toWString())) {
        log().write_log(2, L"Недопустимое значение настройки %ls", L"TTYSuffix");
        raiseError(Result::BadSettings, Param::None, L"");
    }
    if (candidate.exists(L"UserPassword") && !isPasswordText(candidate.value(L"UserPassword").toWString())) {
        log().write_log(2, L"Недопустимое значение настройки %ls", L"UserPassword");
        raiseError(Result::BadSettings, Param::None, L"");
    }
}

// Replaces the register driver by one built from settings_. Callers run checkSettings() first,
// because from here on the old driver is shut down and is not brought back if a later step throws.
void Regn::applySettingsAndResetSingle()
{
    bool wasEnabled = false;
    if (driver_) {
        wasEnabled = driver_->isEnable();
        // The old driver is moved to a local so that it is disabled and destroyed at the end of
        // this block, before the new one is created; the two do not compete for the same port. If
        // enable(0) throws, driver_ is already empty.
        std::unique_ptr<AbstractRegnDriver> old = std::move(driver_);
        old->enable(0);
    }
    // The password also goes into the property table as a number, with the factory password as the
    // fallback when the setting holds none.
    property(properties_, PropertyId::UserPassword) = settings_.value(L"UserPassword").toInt(kFactoryUserPassword);
    const Model model = settings_.value(L"Model").toInt<Model>(14);
    const Protocol protocol = settings_.value(L"Protocol").toInt<Protocol>(ProtocolOwn);
    driver_.reset(Factory::create(model, protocol));
    // A new register may keep its money with other decimal places.
    pointPositionSet_ = false;
    log().write_log(2, L"Объект Regn(0x%llx) использует модель %d.%d (%p)",
                    addressOf(this), model, protocol,
                    static_cast<void *>(driver_.get()));
    // A new driver knows nothing of its predecessor, so settings, handlers and modes are all
    // handed over again. This comes before enable(), so that the device is opened with them in
    // place. The modes come from the property table, where their setters keep them.
    driver_->setSettings(settings_);
    driver_->setErrorHandler(errorHandler_);
    driver_->setScannerMode(property(properties_, PropertyId::ScannerMode).toInt(0));
    driver_->setScannerEventHandler(scannerHandler_);
    driver_->setModemMode(property(properties_, PropertyId::ModemMode).toInt(0));
    driver_->setPinPadMode(property(properties_, PropertyId::PinPadMode).toInt(0));
    driver_->setWiFiMode(property(properties_, PropertyId::WiFiMode).toInt(0));
    enable(wasEnabled ? 1 : 0);
    // Comes last, so edits made through the single setters survive when a step above throws. On
    // success both copies are equal again.
    singleSettings_ = settings_;
}

// Gives the settings in force, with the passwords readable, in the form that put_DeviceSettings()
// loads. Edits still waiting in singleSettings_ are not included.
int Regn::get_DeviceSettings(wchar_t *buffer, int size)
{
    const Admission admission(*this);
    if (!admission)
        return refuseText("get_DeviceSettings", buffer, size);
    logEntry("get_DeviceSettings");
    return guarded([&] {
        std::wstring text;
        settings_.saveTo(text, kSettingsVersion);
        return Utils::String::wstringToBuff(text, buffer, size);
    });
}

// Loads the text into a local, brings an older version up to date, checks the result and only then
// replaces settings_ and the driver. A text refused on the way leaves both as they were.
int Regn::put_DeviceSettings(const wchar_t *text)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_DeviceSettings");
    logEntry("put_DeviceSettings");
    resetResult();
    return guarded([&] {
        if (!text)
            raiseError(Result::BadValue, Param::None, L"");
        Settings loaded;
        int version = 0;
        if (!loaded.loadFrom(text, &version))
            raiseError(Result::BadSettings, Param::None, L"");
        log().write_log(2, L"Новые настройки:\n%ls", maskedText(loaded).c_str());
        if (version > kSettingsVersion) {
            wchar_t description[64];
            // The size is counted in wide characters, 64 here, and not in bytes, as swprintf
            // expects.
            swprintf(description, sizeof description / sizeof *description,
                     L"Неизвестная версия настроек: %d", version);
            log().write_log(2, L"%ls", description);
            // The error is filled in directly instead of being raised, so that a text from a newer
            // version can return its own code, -2, along with the description.
            error_.init(Result::BadSettings, Param::None, description);
            return -2;
        }
        if (version < kSettingsVersion) {
            log().write_log(2, L"Обновление настроек с v%d до v%d", version, kSettingsVersion);
            // Older texts spell this name with a small first letter. The old entry is moved to the
            // new name, and it wins when both are present.
            if (loaded.exists(L"connectionType")) {
                loaded.set(L"ConnectionType", loaded.value(L"connectionType"));
                loaded.erase(L"connectionType");
            }
            // Settings an older text may lack get the same values as in setSettingDefaults();
            // existing ones are kept.
            if (!loaded.exists(L"Protocol"))
                loaded.set(L"Protocol", 0);
            if (!loaded.exists(L"OfdPort"))
                loaded.set(L"OfdPort", L"NONE");
            log().write_log(2, L"Обновленные настройки:\n%ls", maskedText(loaded).c_str());
        }
        checkSettings(loaded);
        settings_ = loaded;
        applySettingsAndResetSingle();
        // Set only once the driver has been replaced. If the apply step throws, the flag keeps its
        // value although settings_ already holds the new settings.
        configured_ = true;
        return 0;
    });
}

int Regn::get_DeviceSingleSetting(const wchar_t *name, wchar_t *buffer, int size)
{
    const Admission admission(*this);
    if (!admission)
        return refuseText("get_DeviceSingleSetting", buffer, size);
    logEntry("get_DeviceSingleSetting");
    return guarded([&] {
        if (!name)
            raiseError(Result::BadValue, Param::None, L"");
        // Reads the working copy, so a value stored by put_DeviceSingleSetting() is visible here
        // before it is applied.
        return Utils::String::wstringToBuff(singleSettings_.value(name).toWString(), buffer, size);
    });
}

// Changes only the working copy; the driver sees nothing until ApplySingleSettings(). Values are
// not judged here but in checkSettings() at that point.
int Regn::put_DeviceSingleSetting(const wchar_t *name, const wchar_t *value)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_DeviceSingleSetting");
    const bool secret = name && Utils::isSecretSetting(name);
    // Null pointers are replaced by empty text because the log line is written before the null
    // test below, and %ls must not be given a null pointer.
    log().write_log(3, L">> %ls() %ls = %ls", L"put_DeviceSingleSetting", name ? name : L"",
                    secret ? kMasked : value ? value : L"");
    resetResult();
    return guarded([&] {
        if (!name || !value)
            raiseError(Result::BadValue, Param::None, L"");
        singleSettings_.set(name, value);
        return 0;
    });
}

int Regn::get_DeviceSingleSetting(const wchar_t *name, int *value)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("get_DeviceSingleSetting");
    logEntry("get_DeviceSingleSetting");
    return guarded([&] {
        // A null result pointer counts as nothing to do and returns 0. It is tested before the
        // name, so with both null no error is raised.
        if (!value)
            return 0;
        if (!name)
            raiseError(Result::BadValue, Param::None, L"");
        *value = singleSettings_.value(name).toInt(0);
        return 0;
    });
}

int Regn::put_DeviceSingleSetting(const wchar_t *name, int value)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_DeviceSingleSetting");
    // The numeric overload can carry a password too, so the number is masked in the same way as
    // text.
    if (name && Utils::isSecretSetting(name))
        log().write_log(3, L">> %ls() %ls = %ls", L"put_DeviceSingleSetting", name, kMasked);
    else
        log().write_log(3, L">> %ls() %ls = %d", L"put_DeviceSingleSetting", name ? name : L"", value);
    resetResult();
    return guarded([&] {
        if (!name)
            raiseError(Result::BadValue, Param::None, L"");
        singleSettings_.set(name, value);
        return 0;
    });
}

int Regn::get_DeviceSingleSetting(const wchar_t *name, double *value)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("get_DeviceSingleSetting");
    logEntry("get_DeviceSingleSetting");
    return guarded([&] {
        // Same order as in the integer overload: a missing result pointer ends the call with 0
        // before the name is looked at.
        if (!value)
            return 0;
        if (!name)
            raiseError(Result::BadValue, Param::None, L"");
        *value = singleSettings_.value(name).toDouble(0);
        return 0;
    });
}

int Regn::put_DeviceSingleSetting(const wchar_t *name, double value)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_DeviceSingleSetting");
    if (name && Utils::isSecretSetting(name))
        log().write_log(3, L">> %ls() %ls = %ls", L"put_DeviceSingleSetting", name, kMasked);
    else
        log().write_log(3, L">> %ls() %ls = %lf", L"put_DeviceSingleSetting", name ? name : L"", value);
    resetResult();
    return guarded([&] {
        if (!name)
            raiseError(Result::BadValue, Param::None, L"");
        // Stored in the working copy only, like the text and integer forms, and applied together
        // with them.
        singleSettings_.set(name, value);
        return 0;
    });
}

int Regn::get_DeviceSingleSettingMapping(const wchar_t *name, wchar_t *buffer, int size)
{
    const Admission admission(*this);
    if (!admission)
        return refuseText("get_DeviceSingleSettingMapping", buffer, size);
    log().write_log(3, L">> %ls() %ls %p %d", L"get_DeviceSingleSettingMapping", name ? name : L"",
                    static_cast<void *>(buffer), size);
    return guarded([&] {
        // A null or unknown name returns -1 directly instead of raising an error.
        if (!name)
            return -1;
        bool known = true;
        const std::wstring text = mapping(name, known);
        if (!known)
            return -1;
        return Utils::String::wstringToBuff(text, buffer, size);
    });
}

// Builds the list of choices for one setting. The separate flag is needed because an empty list
// can be a valid answer, for instance when no serial port exists, and must differ from an unknown
// name.
std::wstring Regn::mapping(const std::wstring &name, bool &known) const
{
    std::wstring out;
    known = true;
    if (name == L"Model")
        return Factory::list();
    if (name == L"Model54")
        return Factory::list_fz54();
    if (name == L"ModelAccounting")
        return Factory::list_for_accounting();
    if (name == L"Protocol") {
        // The values are the enum numbers as text, the same numbers that the apply step reads back
        // from the Protocol setting.
        addPair(out, Utils::String::toWString<int>(ProtocolOwn), L"По умолчанию");
        addPair(out, Utils::String::toWString<int>(ProtocolV2), L"Овра 2");
        addPair(out, Utils::String::toWString<int>(ProtocolV3), L"Овра 3");
    } else if (name == L"OfdPort") {
        addPair(out, L"NONE", L"Нет");
        addPair(out, L"USB", L"USB");
        addPair(out, L"PROTO", L"EthernetOverTransport");
    } else if (name == L"Port") {
        addPair(out, L"BLUETOOTH", L"Bluetooth");
        addPair(out, L"UDPIP", L"UDP/IP");
        addPair(out, L"TCPIP", L"TCP/IP");
        std::map<std::wstring, std::wstring> usb;
        // The search directory comes from the settings in force, so a SearchDir changed through
        // the single setters counts only after it has been applied.
        Utils::usbEcrOvraList(usb, settings_.value(L"SearchDir").toWString());
        for (const auto &entry : usb)
            addPair(out, entry.first, entry.second);
        addPair(out, L"TTY", L"Файл устройства");
        // Serial ports are offered by number, and the map lists them in ascending order.
        std::map<int, std::wstring> serial;
        Utils::System::serialPortsList(serial);
        for (const auto &entry : serial)
            addPair(out, Utils::String::toWString<int>(entry.first), entry.second);
    } else if (name == L"BaudRate") {
        // The speed serves as both value and label: 9600 gives "9600:9600 бод;".
        for (int speed : com_port_speed_array)
            addPair(out, Utils::String::toWString<int>(speed), Utils::String::toWString<int>(speed) + L" бод");
    } else if (name == L"Bits") {
        addPair(out, L"7", L"7 бит");
        addPair(out, L"8", L"8 бит");
    } else if (name == L"Parity") {
        addPair(out, L"0", L"Нет");
        addPair(out, L"1", L"Нечетность");
        addPair(out, L"2", L"Четность");
        addPair(out, L"3", L"Установлен");
        addPair(out, L"4", L"Сброшен");
    } else if (name == L"StopBits") {
        // The value is a code and not the number of bits: 0 means one stop bit and 2 means two.
        addPair(out, L"0", L"1 бит");
        addPair(out, L"2", L"2 бита");
    } else if (name == L"ExistedSerial") {
        std::map<int, std::wstring> serial;
        Utils::System::existedSerialPortsList(serial);
        for (const auto &entry : serial)
            addPair(out, Utils::String::toWString<int>(entry.first), entry.second);
    } else if (name == L"ExistedTty") {
        std::map<std::wstring, std::wstring> devices;
        Utils::System::existedTtyDevicesList(devices);
        // The prefix makes each value differ from the plain "TTY" entry of the Port list while
        // still naming the device.
        for (const auto &entry : devices)
            addPair(out, L"TTY$" + entry.first, entry.second);
    } else {
        known = false;
    }
    return out;
}

int Regn::ApplySingleSettings()
{
    const Admission admission(*this);
    if (!admission)
        return refuse("ApplySingleSettings");
    logEntry("ApplySingleSettings");
    resetResult();
    return guarded([&] {
        // The single setters store whatever they are given, so the whole set is checked here. A
        // refusal leaves settings_ and the running driver alone and keeps the edits, so the caller
        // can correct one value and try again.
        checkSettings(singleSettings_);
        settings_ = singleSettings_;
        applySettingsAndResetSingle();
        configured_ = true;
        return 0;
    });
}

int Regn::ResetSingleSettings()
{
    const Admission admission(*this);
    if (!admission)
        return refuse("ResetSingleSettings");
    logEntry("ResetSingleSettings");
    resetResult();
    // Drops all edits not yet applied by copying the settings in force over them. The driver is
    // not involved.
    singleSettings_ = settings_;
    return 0;
}

}  // namespace Regn
}  // namespace Nox
