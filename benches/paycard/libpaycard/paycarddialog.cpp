// The settings dialog: the adapter the outside dialog library works on, and
// the command that shows it.
#include "paycarddialog.h"

#include "encodings.h"
#include "formdecklib.h"
#include "paycard.h"
#include "strutils.h"

#include <cwchar>

namespace Nox {
namespace PayCard {

namespace {

// The adapter's answer to a name it does not expose; the driver object is not called then.
const int UnknownName = Result::NotSupported;
const int StatusTextSize = 128;

// Exact, case-sensitive comparison. A null name matches nothing, so the callers below answer it
// with UnknownName.
bool oneOf(const wchar_t *name, std::initializer_list<const wchar_t *> names)
{
    if (!name)
        return false;
    for (const wchar_t *n : names)
        if (std::wcscmp(name, n) == 0)
            return true;
    return false;
}

// The settings the dialog edits, by the kind of value they hold.
const std::initializer_list<const wchar_t *> numberSettings = {L"Protocol", L"IPPort", L"AnswerTimeout"};
// SearchDir can be reached by name although the page below has no field for it.
const std::initializer_list<const wchar_t *> textSettings = {L"IPAddress", L"PointCode", L"SearchDir"};

}  // namespace

// The name of each Parameter must stand in numberSettings or textSettings, and in the one that
// fits its Type, or reading and writing it ends in UnknownName. The action lists rely on their
// order: the settings are saved on creation so that Cancel can restore them, and TestDevice
// applies the edited values before the test so that it runs with what the user sees.
const char UnifiedDriver_PayCard::SettingsPage[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ULVAR_GUI version="1.0">
    <Form Caption="Свойства платежной системы" OnCreate="OnCreate">
        <Group Caption="Терминал">
            <Parameter Name="Protocol" Type="List" Caption="Протокол:"/>
            <Parameter Name="IPAddress" Type="String" Caption="IP-адрес:"/>
            <Parameter Name="IPPort" Type="Number" Caption="IP-порт:" Min="1" Max="65535"/>
            <Parameter Name="AnswerTimeout" Type="Number" Caption="Время ожидания ответа, с:" Min="1" Max="600"/>
            <Parameter Name="PointCode" Type="String" Caption="Код точки:"/>
        </Group>
        <Control Name="Result" Type="ROString" Caption="Результат:"/>
    </Form>
    <SideControls>
        <Control Name="Ok" Type="Button" Caption="OK" OnClick="Ok"/>
        <Control Name="Cancel" Type="Button" Caption="Отмена" OnClick="Cancel"/>
        <Control Type="VSpacer"/>
        <Control Name="TestDevice" Type="Button" Caption="Проверка связи" OnClick="TestDevice"/>
    </SideControls>
    <Actions>
        <Action Name="Close_Ok" Type="CloseAccept"/>
        <Action Name="Close_Cancel" Type="CloseReject"/>
        <Action Name="SaveSettingsBlob" Type="SaveSettingsBlob"/>
        <Action Name="RestoreSettingsBlob" Type="RestoreSettingsBlob"/>
        <Action Name="ApplySettings" Type="ApplySettings"/>
        <Action Name="RefreshSettings" Type="RefreshSettings"/>
        <Action Name="RefreshResult" Type="RefreshResult"/>
        <Action Name="DoTest" Type="DoTest"/>
        <List Name="OnCreate">SaveSettingsBlob RefreshSettings RefreshResult</List>
        <List Name="Ok">ApplySettings Close_Ok</List>
        <List Name="Cancel">RestoreSettingsBlob Close_Cancel</List>
        <List Name="TestDevice" OnFail="RefreshResult">ApplySettings RefreshSettings DoTest</List>
    </Actions>
</ULVAR_GUI>
)";

// The driver object is borrowed: the adapter does not delete it and must not outlive it.
UnifiedDriver_PayCard::UnifiedDriver_PayCard(IPayCard *card) : card_(card) {}

void *UnifiedDriver_PayCard::get_BaseDriver()
{
    return card_;
}

int UnifiedDriver_PayCard::get_StatusDescription(wchar_t *buffer, int size)
{
    int code = 0;
    card_->get_ResultCode(&code);
    wchar_t text[StatusTextSize] = {};
    card_->get_ResultDescription(text, StatusTextSize);
    // Joins the code and its description, as in "[-10052] " followed by the text for no
    // connection.
    status_ = L"[" + Utils::String::toWString<int>(code) + L"] " + text;
    return Utils::String::wstringToBuff(status_, buffer, size);
}

int UnifiedDriver_PayCard::get_InfoLine(wchar_t *buffer, int size)
{
    wchar_t name[64] = {}, version[64] = {}, protocol[16] = {};
    card_->get_DriverName(name, 64);
    card_->get_Version(version, 64);
    card_->get_DeviceSingleSetting(L"Protocol", protocol, 16);
    return Utils::String::wstringToBuff(std::wstring(name) + L" " + version + L", протокол " + protocol, buffer,
                                        size);
}

// Only these two settings commands can be run by name; payment operations are out of the dialog's
// reach.
int UnifiedDriver_PayCard::ExecuteMethod(const wchar_t *name)
{
    if (oneOf(name, {L"ApplySingleSettings"}))
        return card_->ApplySingleSettings();
    if (oneOf(name, {L"ResetSingleSettings"}))
        return card_->ResetSingleSettings();
    return UnknownName;
}

// The number and text overloads each accept only their own list, so asking for IPPort as text is
// answered with UnknownName.
int UnifiedDriver_PayCard::ExecuteGetter(const wchar_t *name, int *value)
{
    return oneOf(name, numberSettings) ? card_->get_DeviceSingleSetting(name, value) : UnknownName;
}

// No setting is fractional, so both double overloads refuse every name.
int UnifiedDriver_PayCard::ExecuteGetter(const wchar_t *, double *)
{
    return UnknownName;
}

int UnifiedDriver_PayCard::ExecuteGetter(const wchar_t *name, wchar_t *buffer, int size)
{
    return oneOf(name, textSettings) ? card_->get_DeviceSingleSetting(name, buffer, size) : UnknownName;
}

int UnifiedDriver_PayCard::ExecuteSetter(const wchar_t *name, int value)
{
    return oneOf(name, numberSettings) ? card_->put_DeviceSingleSetting(name, value) : UnknownName;
}

int UnifiedDriver_PayCard::ExecuteSetter(const wchar_t *, double)
{
    return UnknownName;
}

int UnifiedDriver_PayCard::ExecuteSetter(const wchar_t *name, const wchar_t *value)
{
    return oneOf(name, textSettings) ? card_->put_DeviceSingleSetting(name, value) : UnknownName;
}

int UnifiedDriver_PayCard::GetFormData(const wchar_t *page, wchar_t *buffer, int size)
{
    // A null or empty page name means the settings page too, since there is no other.
    if (page && *page && std::wcscmp(page, L"Settings") != 0)
        return UnknownName;
    return Utils::String::wstringToBuff(Utils::Encodings::utf8_to_wstr(SettingsPage), buffer, size);
}

// Enables (a PING to the terminal) and leaves the state as it found it.
int UnifiedDriver_PayCard::DoTest()
{
    int enabled = 0;
    card_->get_DeviceEnabled(&enabled);
    // ShowProperties turns the device off before showing the dialog, so a test started there
    // normally enables it here, which sends the PING. A device already enabled gets no new PING.
    if (!enabled)
        card_->put_DeviceEnabled(1);
    int code = 0;
    // Read before the device is turned off again, so that the second call cannot replace the
    // test's result.
    card_->get_ResultCode(&code);
    // After a failed enabling there is nothing to turn off, because enable has already dropped its
    // link.
    if (code == 0 && !enabled)
        card_->put_DeviceEnabled(0);
    return code;
}

// Shows the dialog with the device off, then brings back the earlier enabled state. Returns the
// dialog library's own result, or -1 when an error came before there was one.
int PayCard::ShowProperties()
{
    logEntry("ShowProperties");
    error_.reset();
    const bool wasEnabled = isEnable();
    int result = -1;
    // Lives on the stack, so the dialog library may use it only until showProperties returns.
    UnifiedDriver_PayCard adapter(this);
    guarded([&] {
        enable(false);
        FormdeckLib &dialog = FormdeckLib::instance();
        dialog.load(settings_.value(L"SearchDir").toWString());
        result = dialog.showProperties(nullptr, &adapter);
        return 0;
    });
    // The device is as it was before, whatever became of the dialog.
    if (wasEnabled && !isEnable()) {
        // guarded may overwrite error_ while enabling, so the dialog's error is kept aside and put
        // back: the first failure is the one reported. With no earlier failure, an error from
        // enabling stays.
        const PayCardError failure = error_;
        guarded([&] {
            // Builds a new link from the settings as the dialog left them, so changed addresses or
            // protocols take effect here.
            enable(true);
            return 0;
        });
        if (failure.code() != 0)
            error_.init(failure);
    }
    return result;
}

}  // namespace PayCard
}  // namespace Nox
