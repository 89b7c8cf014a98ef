/*
 * Keeps all of the driver's state in one object and gives its operations a common way to fail.
 * Single settings gather in singleSettings_ and reach settings_ through applySettings, which
 * checks them and reopens the link if it was open. Inputs and outputs share the name-keyed
 * properties_, where setters check against a field table. An Exception raised inside guarded ends
 * up in error_, which the result getters read afterwards.
 */
#pragma once

#include "ipaycard.h"
#include "noxerror.h"
#include "noxlog.h"
#include "settings.h"
#include "terminallink.h"

#include <memory>
#include <new>
#include <string>

namespace Nox {
namespace PayCard {

// The driver object: its properties, settings and result record, and the
// terminal exchange behind its commands.
class PayCard : public IPayCard
{
public:
    // Written into the text of get_DeviceSettings, and the highest version put_DeviceSettings
    // accepts.
    static constexpr int SettingsVersion = 1;

    PayCard();
    ~PayCard() override;

    // The base operations.
    int put_AndroidContext(void *context) override;
    int get_Version(wchar_t *buffer, int size) override;
    int get_DriverName(wchar_t *buffer, int size) override;
    int get_DeviceEnabled(int *enabled) override;
    int put_DeviceEnabled(int enabled) override;
    int get_ResultCode(int *code) override;
    int get_ResultDescription(wchar_t *buffer, int size) override;
    int get_BadParam(int *param) override;
    int get_BadParamDescription(wchar_t *buffer, int size) override;
    int get_ApplicationHandle(void **handle) override;
    int put_ApplicationHandle(void *handle) override;
    int ShowProperties() override;
    int get_DeviceSettings(wchar_t *buffer, int size) override;
    int put_DeviceSettings(const wchar_t *settings) override;
    int get_DeviceSingleSetting(const wchar_t *name, wchar_t *buffer, int size) override;
    int put_DeviceSingleSetting(const wchar_t *name, const wchar_t *value) override;
    int get_DeviceSingleSetting(const wchar_t *name, int *value) override;
    int put_DeviceSingleSetting(const wchar_t *name, int value) override;
    int get_DeviceSingleSetting(const wchar_t *name, double *value) override;
    int put_DeviceSingleSetting(const wchar_t *name, double value) override;
    int get_DeviceSingleSettingMapping(const wchar_t *name, wchar_t *buffer, int size) override;
    int ApplySingleSettings() override;
    int ResetSingleSettings() override;
    int put_ErrorHandler(Nox::AbstractErrorHandler *handler) override;

    // The commands.
    int RunServiceOperation() override;
    int BeginAuthorization() override;
    int EndAuthorization() override;
    int BeginReport() override;
    int AddReportItem() override;
    int EndReport() override;
    int ResetReport() override;
    int get_SlipText(wchar_t *buffer, int size) override;
    int put_PinPadDevice(void *port) override;
    int put_ModemDevice(void *port) override;

    // The stored properties, one line each.
#define PAYCARD_INT(Name) int get_##Name(int *value) override;
// The _IN forms build on the plain ones, so an input gets a getter and a setter while an output
// has only the getter. The signatures must match the interface, or override stops the build.
#define PAYCARD_INT_IN(Name, low, high) PAYCARD_INT(Name) int put_##Name(int value) override;
#define PAYCARD_DOUBLE(Name) int get_##Name(double *value) override;
#define PAYCARD_DOUBLE_IN(Name, low, high) PAYCARD_DOUBLE(Name) int put_##Name(double value) override;
#define PAYCARD_TEXT(Name) int get_##Name(wchar_t *buffer, int size) override;
#define PAYCARD_TEXT_IN(Name, length) PAYCARD_TEXT(Name) int put_##Name(const wchar_t *value) override;
#include "paycardproperties.inc"
#include "paycardpropertiesend.inc"

private:
    // Every raise has to happen inside such a body to become a result code. Its definition follows
    // the class because a template's body must be visible where it is used.
    template <class Body>
    int guarded(Body &&body);
    void logEntry(const char *name);
    void requireEnabled() const;

    // Properties by name: inputs are checked against their field, outputs
    // come from the terminal's answers.
    int readInt(const wchar_t *name, int *value);
    int readDouble(const wchar_t *name, double *value);
    int readText(const wchar_t *name, wchar_t *buffer, int size);
    int writeInt(const wchar_t *name, int value);
    int writeDouble(const wchar_t *name, double value);
    int writeText(const wchar_t *name, const wchar_t *value);

    // Settings.
    static Settings defaultSettings();
    // Raises on a bad value instead of returning a status.
    void checkSettings(const Settings &candidate) const;
    void applySettings(const Settings &candidate);

    // The terminal.
    bool isEnable() const { return link_ != nullptr; }
    // applySettings calls this with false even when the link is already down, so that must stay
    // harmless.
    void enable(bool on);
    std::unique_ptr<Transport> makeTransport() const;
    // Sends one request; an answer of anything but the expected kind, or
    // none, raises the failure's code.
    Message request(const Message &message, bool changesMoney);
    // RESULT: stores its properties and slip; DECLINED raises.
    void takeResult(const Message &answer, bool merge);
    void clearResults();
    std::string property(const char *name) const;

    PayCardError error_;
    // The settings in force; replaced as a whole by applySettings.
    Settings settings_;
    // The edited copy behind the single-setting operations.
    Settings singleSettings_;
    // Uses the Settings type as a plain store from property name to value; it is not part of the
    // saved settings.
    Settings properties_;
    std::wstring slip_;
    void *applicationHandle_ = nullptr;
    Nox::AbstractErrorHandler *errorHandler_ = nullptr;
    Regn::AbstractRegnPort *pinPad_ = nullptr;
    Regn::AbstractRegnPort *modem_ = nullptr;
    // Its presence is the enabled state, so there is no separate flag to keep in step. The
    // destructor closes it before it is freed.
    std::unique_ptr<TerminalLink> link_;
    bool authorizationOpen_ = false;
    bool reportOpen_ = false;
};

// Every command's frame: a failure becomes the result record and -1.
template <class Body>
inline int PayCard::guarded(Body &&body)
{
    try {
        // The body's own result is passed on, which lets text getters return the size they need.
        return body();
    } catch (const Exception &e) {
        // Recorded before logging, so the logged code is the one get_ResultCode will give.
        error_.init(e);
        log().write_log(2, L"Объекту PayCard присвоен код ошибки %d (%ls)", error_.code(),
                        error_.codeDescription().c_str());
    } catch (const std::bad_alloc &) {
        error_.init(Result::OutOfMemory, Param::None, L"");
    }
    // Reached only after one of the handlers above, since a body that succeeds has already
    // returned.
    return -1;
}

}  // namespace PayCard
}  // namespace Nox
