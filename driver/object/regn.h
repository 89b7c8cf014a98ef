#pragma once
// The driver object behind the library's public interface: the property table,
// the device settings, the register driver built from them and the result of
// the last operation.

#include "iregn.h"
#include "noxerror.h"
#include "regnpending.h"
#include "regnreceiptlist.h"
#include "settings.h"

#include <functional>
#include <memory>
#include <string>

namespace Nox {
namespace Regn {

class AbstractRegnDriver;

class Regn : public IRegn
{
public:
    static constexpr const wchar_t *kVersion = L"9.12.3.6332";
    static constexpr const wchar_t *kDriverName = L"Овра: Драйвер ККТ";
    // The settings text version this library writes; older ones are migrated.
    static constexpr int kSettingsVersion = 5;
    // The default register address: private, and never enabled by a test.
    static constexpr const wchar_t *kDefaultIPAddress = L"192.168.137.111";

    Regn();
    ~Regn() override;
    Regn(const Regn &) = delete;
    Regn &operator=(const Regn &) = delete;

    // Base interface.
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
    int put_ErrorHandler(AbstractErrorHandler *handler) override;

    const void *get_ReleaseFunction() override;

    // Device commands.
    int Beep() override;
    int Sound() override;
    int OpenDrawer() override;
    int AdvancedOpenDrawer() override;
    int PartialCut() override;
    int FullCut() override;
    int SetMode() override;
    int ResetMode() override;
    int PrintLastCheckCopy() override;
    int GetDeviceMetrics() override;
    int GetCurrentMode() override;
    int GetCurrentStatus() override;
    int GetStatus() override;
    int GetLastSummary() override;
    int GetUnitVersion() override;
    int ContinuePrint() override;
    int Feed() override;
    int FlushBuffer() override;
    int ClearOutput() override;
    int BeginAdd() override;
    int SetRecord() override;
    int EndAdd() override;
    int get_InfoLine(wchar_t *buffer, int size) override;

    // Log controls.
    int put_LogLvl(int level) override;
    int get_LogLvl(int *level) override;
    int SetLogLvl() override;
    int ResetLogLvl() override;
    int put_LogMessage(const wchar_t *text) override;
    int WriteLog() override;

    // Receipts, discounts, taxes, payments, cash and registers.
#define REGN_DECLARE_REGISTRATION(name, kind) int name() override;
    REGN_REGISTRATION_COMMANDS(REGN_DECLARE_REGISTRATION)
#undef REGN_DECLARE_REGISTRATION
#define REGN_DECLARE_RECEIPT(name) int name() override;
    REGN_RECEIPT_COMMANDS(REGN_DECLARE_RECEIPT)
#undef REGN_DECLARE_RECEIPT

#define REGN_DECLARE_PENDING(name, arguments) int name arguments override;
    REGN_PENDING_OPERATIONS(REGN_DECLARE_PENDING)
#undef REGN_DECLARE_PENDING

    // Tests only: the property table, for inputs whose setters are not built
    // and outputs whose getters are not.
    Properties &testProperties() { return properties_; }
    AbstractRegnDriver *testDriver() const { return driver_.get(); }

private:
    // The command frame: entry line, error reset, enabled test, then the body
    // under the failure handling.
    template <class Body>
    int command(const char *name, Body &&body);
    // The failure handling alone: driver failures and lack of memory are
    // stored and give -1; anything else is logged and passed on.
    template <class Body>
    int guarded(Body &&body);
    void storeFailure(const Exception &e);
    void storeOutOfMemory();
    void logEntry(const char *name);
    int notYetBuilt(const char *name);

    bool isEnable() const;
    bool enable(int state);
    void info();
    int checkMode(int force);
    int deviceCommand(const char *name, int (AbstractRegnDriver::*operation)(Properties &));

    // Receipts and payments: the frame of the commands that make their own
    // enabled test, the registrations' common body, the refreshes of what
    // the register holds and the amounts read from the property table.
    int selfTestedCommand(const char *name, const std::function<void()> &body);
    void registration(RegistrationType kind);
    void updateChequeState();
    void updateChequeLineWidth();
    void updatePointPosition();
    int testFlag();
    void discount(bool charge);
    void payment(bool storno);
    void moveCash(CashMoveDirection direction);

    // Settings.
    void setSettingDefaults();
    void applySettingsAndResetSingle();
    void checkSettings(const Settings &candidate) const;
    std::wstring mapping(const std::wstring &name, bool &known) const;
    static std::wstring maskedText(const Settings &settings);

    void *applicationHandle_ = nullptr;
    Settings settings_;
    Settings singleSettings_;
    Properties properties_;
    std::unique_ptr<AbstractRegnDriver> driver_;
    RegnError error_;
    AbstractErrorHandler *errorHandler_ = nullptr;
    AbstractScannerEventHandler *scannerHandler_ = nullptr;
    bool configured_ = false;
    // Whether the register's decimal places were set for this driver.
    bool pointPositionSet_ = false;
};

}  // namespace Regn
}  // namespace Nox
