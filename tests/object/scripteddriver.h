#pragma once
// A register driver the test scripts, made through the factory's test hook:
// it records what the driver object asks of it and fails where told to.

#include "factory.h"
#include "ovra20protocol.h"
#include "ovradrv.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What every scripted driver of a test records, in order, across applies.
struct Script {
    std::vector<std::string> calls;
    // Thrown by the next device operation, then cleared.
    std::function<void()> failNext;
    // Thrown by every read of the register mode.
    std::function<void()> failState;
    // Thrown by every hand-over of a tunnelled-port mode.
    std::function<void()> failMode;
    // Thrown by every hand-over of a handler, which is then not taken.
    std::function<void()> failHandler;
    // The handlers the last driver took.
    Nox::AbstractErrorHandler *errorHandler = nullptr;
    Nox::AbstractScannerEventHandler *scannerHandler = nullptr;
    int modeByte = 0;
    long long lastSummary = 0;
    int created = 0;
    bool failOnEnable = false;

    void record(const std::string &call) { calls.push_back(call); }
    bool called(const std::string &call) const;
    void fire();
};

class ScriptedDriver : public Nox::Regn::Ovra::OvraDrv
{
public:
    ScriptedDriver(Script &script, int model);
    ~ScriptedDriver() override;

    void setErrorHandler(Nox::AbstractErrorHandler *) override;
    bool enable(int how) override;
    bool isEnable() const override { return enabled_; }
    int state(Properties &) override;
    int info(Properties &) override;
    int setSettings(const Settings &) override;
    int beep(Properties &) override;
    int sound(int frequency, int duration, Properties &) override;
    int openDrawer(Properties &) override;
    int cut(int type, Properties &) override;
    int setMode(Nox::Regn::Mode mode, Properties &) override;
    int resetMode(Properties &) override;
    int deviceMetrics(Properties &) override;
    int currentMode(Properties &) override;
    long long lastSummary() override;
    void setScannerMode(int) override;
    void setPinPadMode(int) override;
    void setModemMode(int) override;
    void setWiFiMode(int) override;
    void setScannerEventHandler(Nox::AbstractScannerEventHandler *) override;

private:
    void handOverMode(const char *name, int mode);

    Script &script_;
    bool enabled_ = false;
};

// While alive, the model makes scripted drivers.
class ScriptedModel
{
public:
    ScriptedModel(Script &script, int model);
    ~ScriptedModel();

private:
    int model_;
};
