#pragma once
// The frame every operation of the driver object runs in.

#include "encodings.h"
#include "noxlog.h"
#include "propertyid.h"
#include "regn.h"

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

}  // namespace Regn
}  // namespace Nox
