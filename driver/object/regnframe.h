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

namespace Nox {
namespace Regn {

// The object's address as its log lines print it, after one "0x".
inline unsigned long long addressOf(const void *object)
{
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object));
}

inline Value &property(Properties &properties, PropertyId::Id id)
{
    return properties(static_cast<unsigned>(id));
}

// A property's text, read without marking the property as assigned.
inline std::wstring propertyText(Properties &properties, PropertyId::Id id)
{
    return property(properties, id).toWString();
}

template <class Body>
int Regn::guarded(Body &&body)
{
    try {
        return body();
    } catch (const Exception &e) {
        storeFailure(e);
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
    logEntry(name);
    error_.reset();
    const bool enabled = isEnable();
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
    logEntry(name);
    if (!out)
        return 0;
    return guarded([&] {
        const T value = read();
        *out = value;
        return 0;
    });
}

template <class Read>
int Regn::getTextOf(const char *name, wchar_t *buffer, int size, Read &&read)
{
    logEntry(name);
    return guarded([&] { return Utils::String::wstringToBuff(read(), buffer, size); });
}

template <class Work>
int Regn::getter(const char *name, Work &&work)
{
    logEntry(name);
    return guarded(work);
}

template <class Store>
int Regn::setter(const char *name, Store &&store)
{
    logEntry(name);
    error_.reset();
    return guarded([&] {
        store();
        return 0;
    });
}

template <class Store>
int Regn::setter(const char *name, int value, Store &&store)
{
    logEntry(name, value);
    error_.reset();
    return guarded([&] {
        store();
        return 0;
    });
}

template <class Store>
int Regn::setter(const char *name, double value, Store &&store)
{
    logEntry(name, value);
    error_.reset();
    return guarded([&] {
        store();
        return 0;
    });
}

template <class Store>
int Regn::setter(const char *name, const wchar_t *text, Store &&store)
{
    logEntry(name, text ? text : L"");
    error_.reset();
    return guarded([&] {
        store();
        return 0;
    });
}

}  // namespace Regn
}  // namespace Nox
