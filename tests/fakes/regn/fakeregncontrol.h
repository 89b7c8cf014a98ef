#pragma once

#include <string>
#include <thread>
#include <vector>

// Controls of the scripted driver double. Each fake library (libregn.so,
// libquillet.so) holds one control; a test that loaded a library reaches it
// through the same file: resolve "fakeRegnControl" in it and call it.
//
// Every call of every interface operation is logged in order with its
// arguments. Scripts are keyed by operation name; an operation without a
// script returns 0 (a text getter the size its text needs) and writes 0,
// 0.0, a null pointer or an empty text (get_DeviceSettings: the text the
// object was last given by put_DeviceSettings).
class FakeRegnControl
{
public:
    struct Call
    {
        std::string op;
        int slot;             // position among the interface's operations, from 0
        std::wstring args;    // arguments as text, separated by ", "
        const void *object;   // the driver object called
        std::thread::id thread;  // the thread that called
    };

    virtual ~FakeRegnControl() = default;

    // Forgets calls, scripts, settings, versions and releases; unblocks.
    virtual void reset() = 0;

    virtual std::vector<Call> calls() const = 0;
    virtual std::vector<Call> callsOf(const std::string &op) const = 0;

    // What an operation returns. A negative result leaves a getter's outputs
    // untouched; any other result still writes them (so a text getter can
    // claim a size its text does not have).
    virtual void setResult(const std::string &op, int result) = 0;
    // Outputs of getters: the text of a text getter, the numbers of the
    // int* and double* arguments in argument order, the pointer of a void**.
    virtual void setText(const std::string &op, const std::wstring &text) = 0;
    virtual void setNumbers(const std::string &op, const std::vector<double> &numbers) = 0;
    virtual void setPointer(const std::string &op, void *pointer) = 0;
    // Answers used up one per call, ahead of the standing ones above: the
    // next calls of `op` return these results, texts or output numbers in
    // order; once a queue is empty the standing script answers again.
    virtual void queueResults(const std::string &op, const std::vector<int> &results) = 0;
    virtual void queueTexts(const std::string &op, const std::vector<std::wstring> &texts) = 0;
    virtual void queueNumbers(const std::string &op, const std::vector<std::vector<double>> &numbers) = 0;

    // Single settings are shared by the text, int and double forms and are
    // also written by put_DeviceSingleSetting; mappings are read-only.
    virtual void setSingleSetting(const std::wstring &name, const std::wstring &value) = 0;
    virtual std::wstring singleSetting(const std::wstring &name) const = 0;
    virtual void setMapping(const std::wstring &name, const std::wstring &mapping) = 0;

    // CreateRegnInterface: the versions asked for, and whether it hands out null.
    virtual std::vector<int> requestedVersions() const = 0;
    virtual void setCreateNull(bool null) = 0;
    // Objects this library's ReleaseRegnInterface was given, with the name of
    // the library that made each ("regn", "quillet", or "" for a foreign one).
    virtual std::vector<std::pair<const void *, std::string>> releases() const = 0;
    virtual int liveObjects() const = 0;

    // The next call of `op` blocks until unblock(); blockedCalls() counts the
    // calls waiting now.
    virtual void blockNext(const std::string &op) = 0;
    virtual int blockedCalls() const = 0;
    virtual void unblock() = 0;

    // The library's name: "regn" or "quillet".
    virtual std::string library() const = 0;

    // The next call of `op` throws a std::runtime_error after it is logged, as
    // an operation that lets an exception through.
    virtual void throwNext(const std::string &op) = 0;
};

using FakeRegnControlFunction = FakeRegnControl *(*)();
#define FAKE_REGN_CONTROL_SYMBOL "fakeRegnControl"
