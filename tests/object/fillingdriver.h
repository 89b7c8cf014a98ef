#pragma once
// The scripted register driver with the register's side of the status reads:
// its status and mode queries fill the properties as the test says, and its
// answer to the model-flag question is the test's.

#include "scripteddriver.h"

#include <functional>

struct Filling {
    // Run by the status query (GetStatus and GetCurrentStatus).
    std::function<void(Properties &)> status;
    // Run by the mode query (GetStatus and GetCurrentMode).
    std::function<void(Properties &)> mode;
    // Whether the model reports its paper sensors (model flag 8).
    bool paperSensors = true;
    int flagQuestions = 0;
};

class FillingDriver : public ScriptedDriver
{
public:
    FillingDriver(Script &script, Filling &filling, int model) : ScriptedDriver(script, model), filling_(filling) {}

    bool isFlag(int bits) const override
    {
        ++filling_.flagQuestions;
        return bits == kPaperSensors ? filling_.paperSensors : ScriptedDriver::isFlag(bits);
    }
    int info(Properties &p) override
    {
        ScriptedDriver::info(p);
        currentMode(p);
        return currentStatus(p);
    }
    int currentStatus(Properties &p) override
    {
        if (filling_.status)
            filling_.status(p);
        return 0;
    }
    int currentMode(Properties &p) override
    {
        ScriptedDriver::currentMode(p);
        if (filling_.mode)
            filling_.mode(p);
        return 0;
    }

private:
    static constexpr int kPaperSensors = 8;
    Filling &filling_;
};

// While alive, the model makes filling drivers.
class FillingModel
{
public:
    FillingModel(Script &script, Filling &filling, int model) : model_(model)
    {
        Nox::Regn::Factory::setTestMaker(
            model, [&script, &filling](int m, int) { return new FillingDriver(script, filling, m); });
    }
    ~FillingModel() { Nox::Regn::Factory::setTestMaker(model_, {}); }
    FillingModel(const FillingModel &) = delete;
    FillingModel &operator=(const FillingModel &) = delete;

private:
    int model_;
};
