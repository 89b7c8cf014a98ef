// The C functions: a null test and one call of the operation, its arguments and
// result untouched. A C caller cannot catch a C++ exception and one reaching it
// ends the process, so whatever escapes an operation becomes -1.
#include "cregn.h"

#include "iregn.h"

#include <atomic>
#include <map>
#include <mutex>

using Nox::Regn::IRegn;

namespace {

// Only null is refused: the handle contract keeps no table of live objects.
inline bool checkRegnObject(void *handle)
{
    return handle != nullptr;
}

template <class Call>
int forward(void *handle, Call &&call)
{
    if (!checkRegnObject(handle))
        return -1;
    try {
        return call(static_cast<IRegn *>(handle));
    } catch (...) {
        return -1;
    }
}

// Carries the driver's scanner data to a caller's plain function.
class ScanerEventHandler : public Nox::AbstractScannerEventHandler
{
public:
    int on_data_event(const unsigned char *data, int length) override
    {
        const RegnScannerFunction function = function_;
        if (function)
            function(data, length);
        return 0;
    }
    virtual void setEventHandlerFunc(RegnScannerFunction function) { function_ = function; }

private:
    // Changed by the caller's thread while a driver thread may be delivering.
    std::atomic<RegnScannerFunction> function_{nullptr};
};

// One handler per handle, made on first use and kept to process end: the driver
// may still hold it after its object is gone, and a later object at the same
// address takes it over. The map is never destroyed, so a driver thread still
// delivering at exit finds its handler. C callers may use several handles on
// several threads.
std::mutex handlersLock;
std::map<void *, ScanerEventHandler *> *const scanerEventHandlers = new std::map<void *, ScanerEventHandler *>;

ScanerEventHandler *handlerOf(void *handle)
{
    std::lock_guard<std::mutex> lock(handlersLock);
    ScanerEventHandler *&handler = (*scanerEventHandlers)[handle];
    if (!handler)
        handler = new ScanerEventHandler;
    return handler;
}

}  // namespace

extern "C" {

#define CREGN_DEFINE_COMMAND(name) \
    int name(void *handle) { return forward(handle, [&](IRegn *r) { return r->name(); }); }
#define CREGN_DEFINE_RENAMED(name, operation) \
    int name(void *handle) { return forward(handle, [&](IRegn *r) { return r->operation(); }); }
#define CREGN_DEFINE_INT_GETTER(name) \
    int name(void *handle, int *value) { return forward(handle, [&](IRegn *r) { return r->name(value); }); }
#define CREGN_DEFINE_DOUBLE_GETTER(name) \
    int name(void *handle, double *value) { return forward(handle, [&](IRegn *r) { return r->name(value); }); }
#define CREGN_DEFINE_POINTER_GETTER(name) \
    int name(void *handle, void **value) { return forward(handle, [&](IRegn *r) { return r->name(value); }); }
#define CREGN_DEFINE_INT_PUTTER(name) \
    int name(void *handle, int value) { return forward(handle, [&](IRegn *r) { return r->name(value); }); }
#define CREGN_DEFINE_DOUBLE_PUTTER(name) \
    int name(void *handle, double value) { return forward(handle, [&](IRegn *r) { return r->name(value); }); }
#define CREGN_DEFINE_TEXT_PUTTER(name) \
    int name(void *handle, const wchar_t *value) { return forward(handle, [&](IRegn *r) { return r->name(value); }); }
#define CREGN_DEFINE_POINTER_PUTTER(name) \
    int name(void *handle, void *value) { return forward(handle, [&](IRegn *r) { return r->name(value); }); }
#define CREGN_DEFINE_TEXT_GETTER(name) \
    int name(void *handle, wchar_t *buffer, int size) \
    { \
        return forward(handle, [&](IRegn *r) { return r->name(buffer, size); }); \
    }
#define CREGN_DEFINE_DATETIME_GETTER(name) \
    int name(void *handle, int *first, int *second, int *third) \
    { \
        return forward(handle, [&](IRegn *r) { return r->name(first, second, third); }); \
    }
#define CREGN_DEFINE_DATETIME_PUTTER(name) \
    int name(void *handle, int first, int second, int third) \
    { \
        return forward(handle, [&](IRegn *r) { return r->name(first, second, third); }); \
    }

CREGN_COMMANDS(CREGN_DEFINE_COMMAND, CREGN_DEFINE_RENAMED)
CREGN_INT_GETTERS(CREGN_DEFINE_INT_GETTER)
CREGN_DOUBLE_GETTERS(CREGN_DEFINE_DOUBLE_GETTER)
CREGN_TEXT_GETTERS(CREGN_DEFINE_TEXT_GETTER)
CREGN_POINTER_GETTERS(CREGN_DEFINE_POINTER_GETTER)
CREGN_DATETIME_GETTERS(CREGN_DEFINE_DATETIME_GETTER)
CREGN_INT_PUTTERS(CREGN_DEFINE_INT_PUTTER)
CREGN_DOUBLE_PUTTERS(CREGN_DEFINE_DOUBLE_PUTTER)
CREGN_TEXT_PUTTERS(CREGN_DEFINE_TEXT_PUTTER)
CREGN_POINTER_PUTTERS(CREGN_DEFINE_POINTER_PUTTER)
CREGN_DATETIME_PUTTERS(CREGN_DEFINE_DATETIME_PUTTER)

int get_DeviceSingleSettingAsBuff(void *handle, const wchar_t *name, wchar_t *buffer, int size)
{
    return forward(handle, [&](IRegn *r) { return r->get_DeviceSingleSetting(name, buffer, size); });
}

int put_DeviceSingleSettingAsBuff(void *handle, const wchar_t *name, const wchar_t *value)
{
    return forward(handle, [&](IRegn *r) { return r->put_DeviceSingleSetting(name, value); });
}

int get_DeviceSingleSettingAsInt(void *handle, const wchar_t *name, int *value)
{
    return forward(handle, [&](IRegn *r) { return r->get_DeviceSingleSetting(name, value); });
}

int put_DeviceSingleSettingAsInt(void *handle, const wchar_t *name, int value)
{
    return forward(handle, [&](IRegn *r) { return r->put_DeviceSingleSetting(name, value); });
}

int get_DeviceSingleSettingAsDouble(void *handle, const wchar_t *name, double *value)
{
    return forward(handle, [&](IRegn *r) { return r->get_DeviceSingleSetting(name, value); });
}

int put_DeviceSingleSettingAsDouble(void *handle, const wchar_t *name, double value)
{
    return forward(handle, [&](IRegn *r) { return r->put_DeviceSingleSetting(name, value); });
}

int get_DeviceSingleSettingMapping(void *handle, const wchar_t *name, wchar_t *buffer, int size)
{
    return forward(handle, [&](IRegn *r) { return r->get_DeviceSingleSettingMapping(name, buffer, size); });
}

int put_ScannerEventHandler(void *handle, void *handler)
{
    return forward(handle, [&](IRegn *r) {
        return r->put_ScannerEventHandler(static_cast<Nox::AbstractScannerEventHandler *>(handler));
    });
}

int put_ScannerEventHandlerFunc(void *handle, RegnScannerFunction function)
{
    if (!checkRegnObject(handle))
        return -1;
    ScanerEventHandler *handler = nullptr;
    try {
        handler = handlerOf(handle);
    } catch (...) {
        return -1;
    }
    handler->setEventHandlerFunc(function);
    return forward(handle, [&](IRegn *r) { return r->put_ScannerEventHandler(handler); });
}

}  // extern "C"
