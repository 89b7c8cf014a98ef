/*
 * Holds the scripts, call log and settings behind a driver double and answers its operations from
 * them. Constructing an Invocation logs the call in Core and takes a private copy of the
 * operation's script; out(), text() and result() then answer from that copy. A test steers the
 * same Core through fakeRegnControl(), from any thread, under one mutex. The create and release
 * entry points note versions and objects there too, and objects count themselves as live from
 * constructor to destructor.
 */
#include "fakeregncore.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

#ifndef FAKE_REGN_LIBRARY
#error "FAKE_REGN_LIBRARY names the library this double is built as"
#endif

namespace {

using Script = FakeRegnScript;

// The mutex is not recursive, so a method that holds it must not call another one that locks.
class Core : public FakeRegnControl
{
public:
    static Core &instance()
    {
        // Built on first use, with thread-safe initialization. The unnamed namespace gives each
        // library compiled from this source its own Core.
        static Core core;
        return core;
    }

    // --- FakeRegnControl
    void reset() override
    {
        // live_ and blocked_ are left alone, as they count objects that still exist and calls that
        // are still waiting.
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
        scripts_.clear();
        queued_.clear();
        settings_.clear();
        mappings_.clear();
        deviceSettings_.clear();
        versions_.clear();
        releases_.clear();
        createNull_ = false;
        blockOp_.clear();
        throwOp_.clear();
        // Lets a call that is blocked now run on; it then finds the scripts already cleared.
        released_ = true;
        blockedChanged_.notify_all();
    }
    std::vector<Call> calls() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<Call> callsOf(const std::string &op) const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Call> found;
        for (const Call &c : calls_)
            if (c.op == op)
                found.push_back(c);
        return found;
    }
    void setResult(const std::string &op, int result) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Tells a scripted 0 from no script at all: for a text getter the first returns 0, the
        // second the size of the text.
        scripts_[op].hasResult = true;
        scripts_[op].result = result;
    }
    void setText(const std::string &op, const std::wstring &text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Makes a scripted empty text win over a stored setting.
        scripts_[op].hasText = true;
        scripts_[op].text = text;
    }
    void setNumbers(const std::string &op, const std::vector<double> &numbers) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scripts_[op].numbers = numbers;
    }
    void setPointer(const std::string &op, void *pointer) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scripts_[op].pointer = pointer;
    }
    void queueResults(const std::string &op, const std::vector<int> &results) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Adds to what is already queued. The three queues run down separately: with results {1,
        // 2} and texts {"a"}, the second call returns 2 with the standing text.
        queued_[op].results.insert(queued_[op].results.end(), results.begin(), results.end());
    }
    void queueTexts(const std::string &op, const std::vector<std::wstring> &texts) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_[op].texts.insert(queued_[op].texts.end(), texts.begin(), texts.end());
    }
    void queueNumbers(const std::string &op, const std::vector<std::vector<double>> &numbers) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_[op].numbers.insert(queued_[op].numbers.end(), numbers.begin(), numbers.end());
    }
    void setSingleSetting(const std::wstring &name, const std::wstring &value) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        settings_[name] = value;
    }
    std::wstring singleSetting(const std::wstring &name) const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = settings_.find(name);
        // An unknown name and a stored empty value look the same to the caller.
        return it == settings_.end() ? std::wstring() : it->second;
    }
    void setMapping(const std::wstring &name, const std::wstring &mapping) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mappings_[name] = mapping;
    }
    std::vector<int> requestedVersions() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return versions_;
    }
    void setCreateNull(bool null) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        createNull_ = null;
    }
    std::vector<std::pair<const void *, std::string>> releases() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return releases_;
    }
    int liveObjects() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return live_;
    }
    void blockNext(const std::string &op) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One operation can be armed at a time; a second call replaces the first name.
        blockOp_ = op;
        released_ = false;
    }
    int blockedCalls() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocked_;
    }
    void unblock() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Also disarms a block that no call has reached yet.
        blockOp_.clear();
        released_ = true;
        blockedChanged_.notify_all();
    }
    std::string library() const override { return FAKE_REGN_LIBRARY; }
    void throwNext(const std::string &op) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        throwOp_ = op;
    }

    // --- used by the double and the entry points
    Script record(const void *object, const std::string &op, int slot, std::wstring args)
    {
        // A unique_lock, because the wait below has to give up the mutex; otherwise unblock()
        // could never get in.
        std::unique_lock<std::mutex> lock(mutex_);
        // Logged before blocking or throwing, so a test can see a call that is still waiting or
        // that failed.
        calls_.push_back({op, slot, std::move(args), object, std::this_thread::get_id()});
        if (!blockOp_.empty() && op == blockOp_) {
            // Disarmed before the wait, so a second call of the same operation passes through.
            blockOp_.clear();
            ++blocked_;
            // The condition is checked again after each wake-up, which covers spurious ones.
            blockedChanged_.wait(lock, [this] { return released_; });
            --blocked_;
        }
        // Comes after the wait, so an operation armed for both blocks first and throws once let
        // go. A throwing call uses up no queued answer.
        if (!throwOp_.empty() && op == throwOp_) {
            throwOp_.clear();
            throw std::runtime_error("scripted failure of " + op);
        }
        // Looked up after the wait, so a script set while the call was blocked still applies to
        // it. The copy keeps queued answers from changing the standing script.
        auto it = scripts_.find(op);
        Script script = it == scripts_.end() ? Script() : it->second;
        auto queued = queued_.find(op);
        if (queued != queued_.end()) {
            Queued &next = queued->second;
            if (!next.results.empty()) {
                script.hasResult = true;
                script.result = next.results.front();
                next.results.pop_front();
            }
            if (!next.texts.empty()) {
                script.hasText = true;
                script.text = next.texts.front();
                next.texts.pop_front();
            }
            if (!next.numbers.empty()) {
                script.numbers = next.numbers.front();
                next.numbers.pop_front();
            }
        }
        return script;
    }
    std::wstring setting(const std::string &op, const std::wstring &name) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Just the mapping getter reads the mappings; other names go to the settings shared by the
        // text, int and double forms.
        const auto &table = op == "get_DeviceSingleSettingMapping" ? mappings_ : settings_;
        auto it = table.find(name);
        return it == table.end() ? std::wstring() : it->second;
    }
    void setDeviceSettings(const void *object, const std::wstring &settings)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deviceSettings_[object] = settings;
    }
    std::wstring deviceSettings(const void *object) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = deviceSettings_.find(object);
        return it == deviceSettings_.end() ? std::wstring() : it->second;
    }
    void created(int version)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        versions_.push_back(version);
    }
    bool createNull() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return createNull_;
    }
    void released(const void *object, const std::string &maker)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        releases_.emplace_back(object, maker);
    }
    void liveChanged(int delta)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_ += delta;
    }

private:
    struct Queued
    {
        std::deque<int> results;
        std::deque<std::wstring> texts;
        std::deque<std::vector<double>> numbers;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Queued> queued_;
    std::condition_variable blockedChanged_;
    std::vector<Call> calls_;
    std::map<std::string, Script> scripts_;
    std::map<std::wstring, std::wstring> settings_;
    std::map<std::wstring, std::wstring> mappings_;
    std::map<const void *, std::wstring> deviceSettings_;
    std::vector<int> versions_;
    std::vector<std::pair<const void *, std::string>> releases_;
    bool createNull_ = false;
    std::string blockOp_;
    std::string throwOp_;
    // True while nothing is armed; blockNext() clears it, unblock() and reset() set it.
    bool released_ = true;
    int blocked_ = 0;
    int live_ = 0;
};

}  // namespace

FakeRegnObject::FakeRegnObject()
    : library(FAKE_REGN_LIBRARY)
{
    Core::instance().liveChanged(1);
}

FakeRegnObject::~FakeRegnObject()
{
    // Slot -1 marks a call that is not one of the interface's operations.
    Core::instance().record(this, "destroy", -1, std::wstring());
    // A later object may get the same address.
    Core::instance().setDeviceSettings(this, std::wstring());
    Core::instance().liveChanged(-1);
}

std::wstring arg(int value)
{
    return std::to_wstring(value);
}

std::wstring arg(double value)
{
    // %g keeps six significant digits: 2.50 logs as 2.5 and 1234567 as 1.23457e+06.
    wchar_t text[64];
    std::swprintf(text, 64, L"%g", value);
    return text;
}

std::wstring arg(const wchar_t *text)
{
    // The quotes tell an empty text, logged as "", from a null pointer, logged as null.
    return text ? L"\"" + std::wstring(text) + L"\"" : L"null";
}

std::wstring arg(wchar_t *buffer)
{
    // Chosen for writable buffers: just their presence is logged, since their content is output.
    return buffer ? L"buffer" : L"null";
}

std::wstring arg(const void *pointer)
{
    if (!pointer)
        return L"null";
    wchar_t text[32];
    std::swprintf(text, 32, L"%p", pointer);
    return text;
}

const void *releaseFunction()
{
    return reinterpret_cast<const void *>(&ReleaseRegnInterface);
}

Invocation::Invocation(const FakeRegnObject *object, const char *op, int slot,
                       std::initializer_list<std::wstring> args)
    : object_(object),
      op_(op)
{
    std::wstring joined;
    // The arguments 5 and "a" become 5, "a" in the log. The arg() helpers never return an empty
    // text, so an empty joined means the first argument.
    for (const std::wstring &a : args)
        joined += (joined.empty() ? L"" : L", ") + a;
    // May block or throw here, before the operation has produced any output.
    script_ = Core::instance().record(object, op_, slot, joined);
}

void Invocation::setKey(const wchar_t *name)
{
    // From now on out() and text() fall back to the setting of this name; a null name counts as
    // empty.
    hasKey_ = true;
    key_ = name ? name : L"";
}

void Invocation::store(const wchar_t *name, const std::wstring &value)
{
    if (!writes() || !name)
        return;
    // Texts arrive quoted by arg(); the setting holds the bare text.
    std::wstring bare = value;
    // The text "12" in quotes is stored as 12. The length check keeps a lone quote from counting
    // as both ends, and numbers arrive without quotes.
    if (bare.size() >= 2 && bare.front() == L'"' && bare.back() == L'"')
        bare = bare.substr(1, bare.size() - 2);
    Core::instance().setSingleSetting(name, bare);
}

void Invocation::storeDeviceSettings(const wchar_t *settings)
{
    if (writes())
        Core::instance().setDeviceSettings(object_, settings ? settings : L"");
}

double Invocation::nextNumber()
{
    // Each numeric output takes the next position: with numbers {3} the first output gets 3, the
    // second the keyed setting or 0.
    const size_t index = nextOutput_++;
    if (index < script_.numbers.size())
        return script_.numbers[index];
    if (hasKey_) {
        const std::wstring text = Core::instance().setting(op_, key_);
        // Reads the leading number, so "12abc" gives 12 and text without one gives 0.
        return text.empty() ? 0.0 : std::wcstod(text.c_str(), nullptr);
    }
    return 0.0;
}

void Invocation::out(int *value)
{
    // Taken before the null check, so a null argument still uses its position: with {1, 2} and a
    // null first output, the second gets 2.
    const double number = nextNumber();
    if (value && writes())
        *value = static_cast<int>(number);
}

void Invocation::out(double *value)
{
    const double number = nextNumber();
    if (value && writes())
        *value = number;
}

void Invocation::out(void **value)
{
    // Pointers have a slot of their own in the script and don't advance the number position.
    if (value && writes())
        *value = script_.pointer;
}

// The driver's copy rule: the needed size back, the copy cut to the buffer.
int Invocation::text(wchar_t *buffer, int size)
{
    if (!writes())
        return result();
    // A scripted text comes first, then the keyed setting, then the object's own device settings,
    // else empty.
    std::wstring text = script_.text;
    if (!script_.hasText && hasKey_)
        text = Core::instance().setting(op_, key_);
    else if (!script_.hasText && op_ == "get_DeviceSettings")
        text = Core::instance().deviceSettings(object_);
    if (buffer && size > 0) {
        // One place is kept for the terminator: "hello" into a buffer of 4 copies "hel" and
        // returns 6, the size the whole text needs.
        const size_t count = std::min(text.size(), static_cast<size_t>(size - 1));
        text.copy(buffer, count);
        buffer[count] = L'\0';
    }
    return script_.hasResult ? script_.result : static_cast<int>(text.size()) + 1;
}

int Invocation::result() const
{
    return script_.hasResult ? script_.result : 0;
}

// --- entry points

extern "C" {

Nox::Regn::IRegn *CreateRegnInterface(int version)
{
    // The version is noted even when null is handed out.
    Core::instance().created(version);
    return Core::instance().createNull() ? nullptr : makeFakeRegn();
}

void ReleaseRegnInterface(Nox::Regn::IRegn **object)
{
    if (!object)
        return;
    if (*object) {
        // Gives null for an object that is not one of these doubles, which is then listed with an
        // empty maker name.
        const auto *fake = dynamic_cast<FakeRegnObject *>(*object);
        // Must come before the delete, since the maker's name is read from the object.
        Core::instance().released(*object, fake ? fake->library : "");
        delete *object;
    }
    *object = nullptr;
}

__attribute__((visibility("default"))) FakeRegnControl *fakeRegnControl()
{
    // The pointer stays owned by the library; callers must not delete it.
    return &Core::instance();
}

}
