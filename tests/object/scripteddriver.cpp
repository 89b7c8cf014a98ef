/*
 * Plays a register without hardware: each operation writes its name, some with arguments, into a
 * Script shared with the test, then fails if a hook in the script says so, or gives a canned
 * answer. A ScriptedModel puts a maker into the factory for one model number, and the drivers it
 * makes write to the same script. They hold it by reference, so the script must outlive both the
 * model and its drivers. Recording comes before failing, so a refused call is still seen.
 */
#include "scripteddriver.h"

#include "noxerror.h"
#include "propertyid.h"

#include <algorithm>

// Matches the whole recorded text, arguments included: asking for "cut" doesn't find "cut 1".
bool Script::called(const std::string &call) const
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void Script::fire()
{
    if (!failNext)
        return;
    std::function<void()> fail;
    // Emptied before the call, because fail() may throw: the planned failure then hits one
    // operation and the next one passes.
    fail.swap(failNext);
    fail();
}

ScriptedDriver::ScriptedDriver(Script &script, int model)
    : OvraDrv(model, 0x1D9, nullptr, new Nox::Regn::Ovra::Ovra20Protocol), script_(script)
{
    ++script_.created;
}

ScriptedDriver::~ScriptedDriver()
{
    script_.record("destroyed");
}

void ScriptedDriver::setErrorHandler(Nox::AbstractErrorHandler *handler)
{
    script_.record(handler ? "setErrorHandler" : "setErrorHandler(null)");
    // Fails before the pointer is stored, so a refusal leaves the previous handler in the script.
    // The hook isn't used up and fires on later calls until the test clears it.
    if (script_.failHandler)
        script_.failHandler();
    script_.errorHandler = handler;
}

bool ScriptedDriver::enable(int how)
{
    script_.record("enable " + std::to_string(how));
    // failOnEnable doesn't affect switching off, and a failed switch-on leaves enabled_ as it was.
    if (how && script_.failOnEnable)
        Nox::raiseError(Nox::Result::PortUnavailable, Nox::Param::None, L"");
    enabled_ = how != 0;
    return enabled_;
}

int ScriptedDriver::state(Properties &)
{
    script_.record("state");
    // Has its own hook, so asking for the state doesn't use up a failure planned in failNext.
    if (script_.failState)
        script_.failState();
    return script_.modeByte;
}

int ScriptedDriver::info(Properties &properties)
{
    script_.record("info");
    script_.fire();
    // A successful info records two calls, "info" and then "deviceMetrics"; a planned failure
    // stops it before a property is written.
    return deviceMetrics(properties);
}

int ScriptedDriver::setSettings(const Settings &settings)
{
    script_.record("setSettings Model=" + std::to_string(settings.value(L"Model").toInt(-1)));
    return 0;
}

int ScriptedDriver::beep(Properties &)
{
    script_.record("beep");
    script_.fire();
    return 0;
}

int ScriptedDriver::sound(int frequency, int duration, Properties &)
{
    script_.record("sound " + std::to_string(frequency) + " " + std::to_string(duration));
    script_.fire();
    return 0;
}

int ScriptedDriver::openDrawer(Properties &)
{
    script_.record("openDrawer");
    script_.fire();
    return 0;
}

int ScriptedDriver::cut(int type, Properties &)
{
    script_.record("cut " + std::to_string(type));
    script_.fire();
    return 0;
}

int ScriptedDriver::setMode(Nox::Regn::Mode mode, Properties &)
{
    script_.record("setMode " + std::to_string(int(mode)));
    script_.fire();
    return 0;
}

int ScriptedDriver::resetMode(Properties &)
{
    script_.record("resetMode");
    script_.fire();
    return 0;
}

int ScriptedDriver::deviceMetrics(Properties &properties)
{
    script_.record("deviceMetrics");
    properties(Nox::Regn::PropertyId::DeviceDescription) = L"Овра-27";
    properties(Nox::Regn::PropertyId::SerialNumber) = L"00106708";
    properties(Nox::Regn::PropertyId::VerHi) = 3;
    properties(Nox::Regn::PropertyId::VerLo) = 1;
    properties(Nox::Regn::PropertyId::Build) = 6245;
    return 0;
}

int ScriptedDriver::currentMode(Properties &)
{
    script_.record("currentMode");
    script_.fire();
    return 0;
}

long long ScriptedDriver::lastSummary()
{
    script_.record("lastSummary");
    script_.fire();
    return script_.lastSummary;
}

void ScriptedDriver::handOverMode(const char *name, int mode)
{
    // The brackets build a std::string first; name + " " would try to add two pointers.
    script_.record(name + (" " + std::to_string(mode)));
    if (script_.failMode)
        script_.failMode();
}

void ScriptedDriver::setScannerMode(int mode) { handOverMode("setScannerMode", mode); }
void ScriptedDriver::setPinPadMode(int mode) { handOverMode("setPinPadMode", mode); }
void ScriptedDriver::setModemMode(int mode) { handOverMode("setModemMode", mode); }
void ScriptedDriver::setWiFiMode(int mode) { handOverMode("setWiFiMode", mode); }
void ScriptedDriver::setScannerEventHandler(Nox::AbstractScannerEventHandler *handler)
{
    script_.record("setScannerEventHandler");
    if (script_.failHandler)
        script_.failHandler();
    script_.scannerHandler = handler;
}

ScriptedModel::ScriptedModel(Script &script, int model) : model_(model)
{
    Nox::Regn::Factory::setTestMaker(model, [&script](int m, int) { return new ScriptedDriver(script, m); });
}

ScriptedModel::~ScriptedModel()
{
    // Replaces the maker with an empty one, so no lambda referring to the script stays behind in
    // the factory.
    Nox::Regn::Factory::setTestMaker(model_, {});
}
