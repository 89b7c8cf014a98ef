// The driver object's life, its result record, enabling and the log controls.
#include "regnframe.h"

#include "abstractregndriver.h"
#include "propertyid.h"
#include "strutils.h"

namespace Nox {
namespace Regn {

// The table is filled with defaults before the password and the log level are set, so these two
// assignments win. Applying the settings comes last, once their defaults are in place.
Regn::Regn() : properties_(kPropertyCount)
{
    log().write_log(2, L"Создание объекта Regn(0x%llx)", addressOf(this));
    log().write_log(2, L"Версия драйвера - %ls", kVersion);
    writePropertyDefaults(properties_);
    property(properties_, PropertyId::UserPassword) = kFactoryUserPassword;
    property(properties_, PropertyId::LogLvl) = Utils::get_log_level();
    setSettingDefaults();
    applySettingsAndResetSingle();
}

Regn::~Regn()
{
    log().write_log(2, L"Разрушение объекта Regn(0x%llx)", addressOf(this));
    try {
        put_DeviceEnabled(0);
    } catch (...) {
        // Already logged by the frame; a destructor lets nothing out.
    }
    // Members are destroyed in reverse order, which would end error_ and the handler pointers
    // before driver_. Resetting it here lets the driver go while the rest of the object still
    // exists.
    driver_.reset();
}

void Regn::storeFailure(const Exception &e)
{
    // Drops this thread's refusal mark, as result would otherwise keep giving -14 in place of the
    // new record.
    forgetRefusal();
    error_.init(e);
    if (error_.code() == 0)
        return;
    const std::wstring text = error_.codeDescription();
    if (error_.param() != 0)
        log().write_log(2, L"Объекту (0x%llx) присвоен код ошибки %d.%d (%ls)", addressOf(this), error_.code(),
                        error_.param(), text.c_str());
    else
        log().write_log(2, L"Объекту (0x%llx) присвоен код ошибки %d (%ls)", addressOf(this), error_.code(),
                        text.c_str());
}

void Regn::storeOutOfMemory()
{
    forgetRefusal();
    error_.init(Result::OutOfMemory, Param::None, L"");
    log().write_log(2, L"Объекту (0x%llx) присвоен код ошибки %d (%ls) [bad alloc]", addressOf(this),
                    Result::OutOfMemory, error_.codeDescription().c_str());
}

bool Regn::isEnable() const
{
    return driver_ && driver_->isEnable();
}

bool Regn::enable(int state)
{
    if (!driver_)
        return false;
    // Any non-zero state counts as on, so 5 on an enabled device changes nothing. A negative state
    // on a disabled one gets past this test but not the next, and the driver is not called.
    if ((state != 0) == isEnable())
        return isEnable();
    if (state >= 0)
        driver_->enable(state);
    return driver_->isEnable();
}

int Regn::put_AndroidContext(void *context)
{
    log().write_log(3, L">> %ls() %p", L"put_AndroidContext", context);
    return 0;
}

int Regn::put_DeviceEnabled(int enabled)
{
    // The admission lasts until the method returns and is tested before resetResult, so a refused
    // call leaves the running thread's record alone.
    const Admission admission(*this);
    if (!admission)
        return refuse("put_DeviceEnabled");
    log().write_log(3, L">> %ls() %d", L"put_DeviceEnabled", enabled);
    resetResult();
    log().write_log(2, L"%ls объекта Regn(0x%llx)", enabled ? L"Включение" : L"Выключение", addressOf(this));
    return guarded([&] {
        // Switching off an object that was never configured succeeds with nothing to do, which the
        // destructor's call relies on; only switching on is an error.
        if (!configured_) {
            if (enabled)
                raiseError(Result::NotEnabled, Param::None, L"Драйвер не настроен");
            return 0;
        }
        enable(enabled ? 1 : 0);
        return 0;
    });
}

int Regn::get_ResultDescription(wchar_t *buffer, int size)
{
    const Admission admission(*this);
    if (!admission)
        return refuseText("get_ResultDescription", buffer, size);
    logEntry("get_ResultDescription");
    // Without a driver, reading the text replaces the stored record with InitFailed, an earlier
    // failure included. After a refusal the record is left as it is, since this thread is to read
    // -14.
    if (!driver_ && !refusedHere())
        error_.init(Result::InitFailed, Param::None, L"");
    return Utils::String::wstringToBuff(result().codeDescription(), buffer, size);
}

int Regn::get_BadParamDescription(wchar_t *buffer, int size)
{
    const Admission admission(*this);
    if (!admission)
        return refuseText("get_BadParamDescription", buffer, size);
    logEntry("get_BadParamDescription");
    return Utils::String::wstringToBuff(result().paramDescription(), buffer, size);
}

const void *Regn::get_ReleaseFunction()
{
    return reinterpret_cast<const void *>(&ReleaseRegnInterface);
}

int Regn::put_LogLvl(int level)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_LogLvl");
    // The level is only stored here and reaches the log when SetLogLvl is called. The last result
    // is not cleared.
    property(properties_, PropertyId::LogLvl) = level;
    return 0;
}

int Regn::get_LogLvl(int *level)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("get_LogLvl");
    if (level)
        *level = property(properties_, PropertyId::LogLvl).toInt(0);
    return 0;
}

int Regn::SetLogLvl()
{
    const Admission admission(*this);
    if (!admission)
        return refuse("SetLogLvl");
    log().setLogLvl(property(properties_, PropertyId::LogLvl).toInt(0));
    return 0;
}

int Regn::ResetLogLvl()
{
    log().resetLogLvl();
    return 0;
}

int Regn::put_LogMessage(const wchar_t *text)
{
    const Admission admission(*this);
    if (!admission)
        return refuse("put_LogMessage");
    property(properties_, PropertyId::LogMessage) = text ? text : L"";
    return 0;
}

int Regn::WriteLog()
{
    const Admission admission(*this);
    if (!admission)
        return refuse("WriteLog");
    // The message goes in as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    log().write_log(2, L"%ls", property(properties_, PropertyId::LogMessage).toWString());
    return 0;
}

}  // namespace Regn
}  // namespace Nox

namespace {
// The interface version this library speaks; -1 asks for whatever it speaks.
constexpr int kInterfaceVersion = 15;
constexpr int kAnyInterfaceVersion = -1;
}  // namespace

extern "C" {

// A version other than 15 or -1 gives null, and so does a constructor that throws, because the
// catch keeps exceptions from a C caller.
Nox::Regn::IRegn *CreateRegnInterface(int version)
{
    Nox::Utils::logSystemInfo();
    Nox::Utils::logCompilerInfo();
    log().write_log(3, L">> %ls()", L"CreateRegnInterface");
    if (version != kInterfaceVersion && version != kAnyInterfaceVersion) {
        log().write_log(3, L"Несовпадение версии интерфейса");
        return nullptr;
    }
    try {
        return new Nox::Regn::Regn;
    } catch (...) {
        return nullptr;
    }
}

// Takes the address of the caller's pointer so that it can be set to null: a second call with the
// same variable deletes null, which does nothing. Other copies of the pointer are left dangling.
void ReleaseRegnInterface(Nox::Regn::IRegn **object)
{
    log().write_log(3, L">> %ls()", L"ReleaseRegnInterface");
    if (!object)
        return;
    delete *object;
    *object = nullptr;
}

}
