/*
 * Gives operations their common steps: admit the calling thread, log the entry, reset the stored
 * result for commands and setters, then run the body in guarded. The getter forms skip the reset,
 * so the last result can still be read after them. Admission keeps its state in the object's
 * caller_ and callDepth_, which lets one thread nest calls while others are refused. These are
 * templates over the body, so a source file that defines operations with them needs this header.
 */
#pragma once
// The frame every operation of the driver object runs in.

#include "encodings.h"
#include "noxlog.h"
#include "propertyid.h"
#include "regn.h"
#include "strutils.h"

#include <cstdint>
#include <exception>
#include <new>
#include <thread>

namespace Nox {
namespace Regn {

// The object's address as its log lines print it, after one "0x".
inline unsigned long long addressOf(const void *object)
{
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object));
}

// Returns a reference, so callers assign to the result to store a property.
inline Value &property(Properties &properties, PropertyId::Id id)
{
    return properties(static_cast<unsigned>(id));
}

// A property's text, read without marking the property as assigned.
inline std::wstring propertyText(Properties &properties, PropertyId::Id id)
{
    return property(properties, id).toWString();
}

// Holds the object for one thread until the end of the scope. It does not wait: a thread that
// finds the object taken is simply not admitted, so the caller must test the admission before
// touching the object.
class Regn::Admission
{
public:
    explicit Admission(Regn &object) : object_(object)
    {
        const std::thread::id self = std::this_thread::get_id();
        // A default thread id means no thread, which is also what caller_ holds while the object
        // is free.
        std::thread::id running;
        // On failure the exchange writes the current owner into running, so the second test
        // recognises a nested call by the owning thread.
        if (object_.caller_.compare_exchange_strong(running, self) || running == self) {
            admitted_ = true;
            ++object_.callDepth_;
        }
    }
    ~Admission()
    {
        // Only the outermost call frees the object: get_InfoLine raises the depth to 1 and its
        // GetStatus to 2, the inner exit goes back to 1, and the outer one reaches 0 and releases.
        if (admitted_ && --object_.callDepth_ == 0)
            object_.caller_.store(std::thread::id());
    }
    Admission(const Admission &) = delete;
    Admission &operator=(const Admission &) = delete;
    explicit operator bool() const { return admitted_; }

private:
    Regn &object_;
    bool admitted_ = false;
};

// Returns what the body returns, or -1 after storing the failure of an Exception or of exhausted
// memory. Anything else is logged and thrown on to the caller.
template <class Body>
int Regn::guarded(Body &&body)
{
    try {
        return body();
    } catch (const Exception &e) {
        storeFailure(e);
        // bad_alloc derives from std::exception, so its handler must stand before the general one.
        return -1;
    } catch (const std::bad_alloc &) {
        storeOutOfMemory();
        return -1;
    } catch (const std::exception &e) {
        log().write_log(2, L"Необрабатываемое исключение (%ls)", Utils::Encodings::utf8_to_wstr(e.what()).c_str());
        throw;
    } catch (...) {
        log().write_log(2, L"Неизвестное исключение");
        throw;
    }
}

template <class Body>
int Regn::command(const char *name, Body &&body)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    logEntry(name);
    resetResult();
    const bool enabled = isEnable();
    // The enabled check raises inside guarded so that it ends as a stored NotEnabled and -1, like
    // a failure of the body.
    return guarded([&] {
        if (!enabled)
            raiseError(Result::NotEnabled, Param::None, L"");
        body();
        return 0;
    });
}

template <class T, class Read>
int Regn::getValue(const char *name, T *out, Read &&read)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    logEntry(name);
    // A null out is accepted: the entry is logged, nothing is read and the call succeeds.
    if (!out)
        return 0;
    return guarded([&] {
        // Read into a local first, so a read that raises leaves the caller's variable untouched.
        const T value = read();
        *out = value;
        return 0;
    });
}

template <class Read>
int Regn::getTextOf(const char *name, wchar_t *buffer, int size, Read &&read)
{
    const Admission admission(*this);
    if (!admission)
        return refuseText(name, buffer, size);
    logEntry(name);
    // On success the result is whatever wstringToBuff returns, not a fixed 0.
    return guarded([&] { return Utils::String::wstringToBuff(read(), buffer, size); });
}

// Unlike getValue, the work returns the operation's result code itself.
template <class Work>
int Regn::getter(const char *name, Work &&work)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    logEntry(name);
    return guarded(work);
}

template <class Store>
int Regn::setter(const char *name, Store &&store)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    logEntry(name);
    resetResult();
    return guarded([&] {
        store();
        return 0;
    });
}

// The value is passed only for the log entry; storing is up to the body, which captures what it
// needs. The double and text forms work the same way, so the logged text may differ from the
// stored one.
template <class Store>
int Regn::setter(const char *name, int value, Store &&store)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    logEntry(name, value);
    resetResult();
    return guarded([&] {
        store();
        return 0;
    });
}

template <class Store>
int Regn::setter(const char *name, double value, Store &&store)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    logEntry(name, value);
    resetResult();
    return guarded([&] {
        store();
        return 0;
    });
}

template <class Store>
int Regn::setter(const char *name, const wchar_t *text, Store &&store)
{
    const Admission admission(*this);
    if (!admission)
        return refuse(name);
    logEntry(name, text ? text : L"");
    resetResult();
    return guarded([&] {
        store();
        return 0;
    });
}

}  // namespace Regn
}  // namespace Nox
