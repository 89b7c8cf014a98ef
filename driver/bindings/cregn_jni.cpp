// The driver object for Java: the load hook, the object's life cycle, Java error
// and scanner handlers, the log presets and one native method per operation.
// No C++ exception may reach the Java runtime: every method stops it, logs it
// and returns its family's value for "nothing done".
#include "classloader.h"
#include "jni_env.h"
#include "jniroutines.h"
#include "jregnmethods.h"

#include "encodings.h"
#include "iregn.h"
#include "noxlog.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Nox::Regn::IRegn;

namespace Nox {

// An error handler that reaches a Java object.
class JavaErrorHandler : public AbstractErrorHandler
{
public:
    // The wrapper's own global reference, lent to the caller and not to be deleted by it; null
    // when none could be taken.
    virtual jobject javaHandler() = 0;
};

// A scanner handler holding a global reference to a Java object.
class JniScannerEventHandler : public AbstractScannerEventHandler
{
public:
    // Takes a global reference because the argument is a local one, which ends when the native
    // method returns. If the thread has no environment, handler_ stays null and events are
    // dropped.
    explicit JniScannerEventHandler(jobject handler)
    {
        if (JNIEnv *env = jniEnv())
            handler_ = env->NewGlobalRef(handler);
    }
    ~JniScannerEventHandler() override
    {
        // Looked up again, not kept from the constructor: a JNIEnv is valid on one thread only,
        // and the wrapper may be destroyed on another.
        JNIEnv *env = jniEnv();
        if (env && handler_)
            env->DeleteGlobalRef(handler_);
    }
    // A copy would delete the same global reference a second time.
    JniScannerEventHandler(const JniScannerEventHandler &) = delete;
    JniScannerEventHandler &operator=(const JniScannerEventHandler &) = delete;

protected:
    jobject handler_ = nullptr;
};

}  // namespace Nox

namespace {

// What the methods give for handle 0 or a stopped exception.
const jint UnknownErrorCode = -199;
// Returned by the setters for handle 0, a stopped exception or a date that cannot be read.
const jint NothingDone = -1;
const jint LinkLostCode = -21;
// A text getter's buffer is bounded whatever size the first pass claims.
const int MaxTextSize = 1 << 24;
const int EscapedExceptionLogLevel = 2;
const int HighestPresetLogLevel = 5;

const char ErrorMethod[] = "onErrorOccurred";
// JNI signature of a method that takes one int and returns nothing.
const char ErrorSignature[] = "(I)V";
const char ScannerMethod[] = "onDataHandle";
// JNI signature of a method that takes a byte array and returns nothing.
const char ScannerSignature[] = "([B)V";

void logStopped(const char *method, const char *what)
{
    log().write_log(EscapedExceptionLogLevel, L"Java method %s: exception stopped: %s", method, what);
}

// Goes through intptr_t because a jlong has 64 bits even where a pointer has 32; createInterface
// makes the handle by the reverse casts.
IRegn *regnOf(jlong handle)
{
    return reinterpret_cast<IRegn *>(static_cast<intptr_t>(handle));
}

// Result is deduced from `none`, so its type fixes the type of the method's result; methods
// returning void pass a dummy 0. Only C++ exceptions are stopped here: a pending Java exception is
// not one and passes by unseen.
template <class Result, class Call>
Result guarded(const char *method, Result none, Call &&call)
{
    try {
        return call();
    } catch (const std::exception &e) {
        logStopped(method, e.what());
    } catch (...) {
        logStopped(method, "unknown");
    }
    return none;
}

// Runs the call on the handle's object inside guarded. Handle 0 gives `none` without a log entry;
// any other value is taken as a live object, so Java must not use a handle after destroyInterface.
template <class Result, class Call>
Result onObject(const char *method, jlong handle, Result none, Call &&call)
{
    if (!handle)
        return none;
    return guarded(method, none, [&] { return call(regnOf(handle)); });
}

// Calls the handler object's method; one it lacks is not called. Whatever the
// Java side leaves pending is logged and cleared: the driver goes on.
void callJava(JNIEnv *env, jobject handler, const char *name, const char *signature, jvalue argument)
{
    // The method is looked up on the handler's actual class, so the Java object needs only a
    // method of the right name and signature.
    jclass cls = env->GetObjectClass(handler);
    jmethodID method = cls ? env->GetMethodID(cls, name, signature) : nullptr;
    // When the lookup fails, GetMethodID leaves a NoSuchMethodError pending, which the check below
    // picks up together with whatever the handler itself throws. The A form of the call reads an
    // array of arguments; here it has one element.
    if (method)
        env->CallVoidMethodA(handler, method, &argument);
    if (env->ExceptionCheck()) {
        const std::wstring text = getException();
        log().write_log(EscapedExceptionLogLevel, L"Java handler %s: %ls", name, text.c_str());
    }
    // Freed by hand: on a driver thread that does not return to Java, local references would pile
    // up with every event.
    if (cls)
        env->DeleteLocalRef(cls);
}

// Passes the driver's error codes to a Java object. It keeps the machine, not an environment,
// because the driver may report from a thread other than the one that installed the handler.
class ErrorHandler : public Nox::JavaErrorHandler
{
public:
    ErrorHandler(JavaVM *vm, jobject handler) : vm_(vm)
    {
        if (JNIEnv *env = jniEnvOf(vm_))
            handler_ = env->NewGlobalRef(handler);
    }
    ~ErrorHandler() override
    {
        JNIEnv *env = jniEnvOf(vm_);
        if (env && handler_)
            env->DeleteGlobalRef(handler_);
    }
    ErrorHandler(const ErrorHandler &) = delete;
    ErrorHandler &operator=(const ErrorHandler &) = delete;

    // Warnings are not passed to Java; both texts are ignored.
    int showWarning(const wchar_t *, const wchar_t *) override { return 0; }
    // Returns 0 whether or not Java was reached, so a failing Java handler does not change the
    // driver's course.
    int onErrorOccurred(int code) override
    {
        JNIEnv *env = jniEnvOf(vm_);
        if (env && handler_) {
            jvalue argument;
            argument.i = code;
            callJava(env, handler_, ErrorMethod, ErrorSignature, argument);
        }
        return 0;
    }
    jobject javaHandler() override { return handler_; }

private:
    JavaVM *vm_;
    jobject handler_ = nullptr;
};

// Hands scanner bytes to Java as a new array. The driver's buffer is valid only during the call,
// while the copy may be kept by the Java side.
class ScannerHandler : public Nox::JniScannerEventHandler
{
public:
    using JniScannerEventHandler::JniScannerEventHandler;

    int on_data_event(const unsigned char *data, int length) override
    {
        JNIEnv *env = jniEnv();
        // A length of 0 passes and reaches Java as an empty array.
        if (!env || !handler_ || !data || length < 0)
            return 0;
        jbyteArray bytes = env->NewByteArray(length);
        if (!bytes) {
            // A failed NewByteArray leaves an OutOfMemoryError pending, and most JNI calls may not
            // be made until it is cleared.
            env->ExceptionClear();
            log().write_log(EscapedExceptionLogLevel, L"Java scanner handler: no array of %d bytes", length);
            return 0;
        }
        env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte *>(data));
        jvalue argument;
        argument.l = bytes;
        callJava(env, handler_, ScannerMethod, ScannerSignature, argument);
        // callJava frees only the class reference it made; the array belongs to this method.
        env->DeleteLocalRef(bytes);
        return 0;
    }
};

// The wrappers made for each handle. A replaced wrapper is kept, not deleted:
// a port's reader thread may be running in it at that moment, and the ports
// take no lock around their handler. All of a handle's wrappers go when its
// object is released, after the object's threads have ended.
template <class Wrapper>
class JObjectWrappersMap
{
public:
    virtual ~JObjectWrappersMap() = default;

    // Makes `wrapper` the handle's current one (null: none).
    void install(void *handle, std::unique_ptr<Wrapper> wrapper)
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Creates an empty entry at the handle's first install.
        Entry &entry = wrappers_[handle];
        // Installing A, then B, then null leaves no current wrapper and A and B in `replaced`,
        // both still alive for a thread that is inside them.
        if (entry.current)
            entry.replaced.push_back(std::move(entry.current));
        entry.current = std::move(wrapper);
    }
    void erase(void *handle)
    {
        // Declared outside the locked block so that the wrappers are destroyed after the lock is
        // released: their destructors call into the Java machine, and other handles should not
        // wait for that.
        Entry gone;
        {
            std::lock_guard<std::mutex> lock(lock_);
            const auto found = wrappers_.find(handle);
            if (found == wrappers_.end())
                return;
            gone = std::move(found->second);
            wrappers_.erase(found);
        }
    }

private:
    // One handle's wrappers: the one the driver was last given, and the earlier ones kept until
    // erase.
    struct Entry
    {
        std::unique_ptr<Wrapper> current;
        std::vector<std::unique_ptr<Wrapper>> replaced;
    };
    std::mutex lock_;
    std::map<void *, Entry> wrappers_;
};

// Never destroyed: at process end the machine may be going down, and the
// wrappers would call into it.
JObjectWrappersMap<ErrorHandler> &gErrorHandlers = *new JObjectWrappersMap<ErrorHandler>;
JObjectWrappersMap<ScannerHandler> &gScannerHandlers = *new JObjectWrappersMap<ScannerHandler>;

// The context of the first object made, kept for the life of the process.
class ContextWrapper
{
public:
    // A null context is accepted and leaves context_ null.
    ContextWrapper(JavaVM *vm, jobject context) : vm_(vm)
    {
        if (JNIEnv *env = jniEnvOf(vm_))
            context_ = context ? env->NewGlobalRef(context) : nullptr;
    }
    // Does not release the reference: the one wrapper made is kept to process end.
    virtual ~ContextWrapper() = default;

private:
    JavaVM *vm_;
    jobject context_ = nullptr;
};

// Guards gContextWrapper, as objects may be created on several threads at once.
std::mutex contextLock;
ContextWrapper *gContextWrapper = nullptr;

// The first context wins; contexts passed with later objects are ignored. If the machine cannot be
// obtained nothing is stored, and the next object created tries again.
void keepContext(JNIEnv *env, jobject context)
{
    std::lock_guard<std::mutex> lock(contextLock);
    if (gContextWrapper)
        return;
    JavaVM *vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK)
        return;
    gContextWrapper = new ContextWrapper(vm, context);
}

JavaVM *vmOf(JNIEnv *env)
{
    JavaVM *vm = nullptr;
    return env->GetJavaVM(&vm) == JNI_OK ? vm : nullptr;
}

// Two passes: the size the text needs, then the text into a buffer of that size.
template <class Get>
jstring readText(Get &&get)
{
    // A failed first pass gives -1: the buffer then has one zero, the second pass is offered size
    // 0, and Java gets an empty string, not null. For "abc" the first pass gives 4, terminator
    // included, so the buffer has 6 places and the getter is offered 5.
    const int n = std::min(std::max(get(nullptr, 0), -1), MaxTextSize);
    // One place more than the getter is told of, so the text ends in a zero even if the getter
    // fills all it was offered.
    std::vector<wchar_t> buffer(size_t(n + 2), L'\0');
    get(buffer.data(), n + 1);
    return ws2js(buffer.data());
}

// The last argument of setenv makes it replace a value already in the environment.
void setVariable(const char *name, const std::string &value)
{
    ::setenv(name, value.c_str(), 1);
}

}  // namespace

// The Java machine finds a native method by this exported name, built from package, class and
// method. Renaming or moving the Java class breaks the binding at run time, not at compile time.
#define JREGN_NATIVE(type, name) extern "C" JNIEXPORT type JNICALL Java_com_ovra_drivers_regn_IRegnNative_##name

// Called by the Java machine when the library is loaded, before any native method can run. The
// version returned must be one the machine supports, or loading fails.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void *)
{
    setJavaVM(vm);
    return JniVersion;
}

// Gives Java the object's address as its handle, or 0 when the version is refused or an exception
// was stopped. The context is kept only once an object exists.
JREGN_NATIVE(jlong, createInterface)(JNIEnv *env, jclass, jint version, jobject context)
{
    return guarded("createInterface", jlong(0), [&] {
        IRegn *object = CreateRegnInterface(version);
        if (!object)
            return jlong(0);
        keepContext(env, context);
        return static_cast<jlong>(reinterpret_cast<intptr_t>(object));
    });
}

// The order matters: the object goes first, since its threads may still be calling the wrappers
// until it is released. Only then are the wrappers erased. The key is taken from the handle
// because the release sets `object` to null.
JREGN_NATIVE(void, destroyInterface)(JNIEnv *, jclass, jlong handle)
{
    onObject("destroyInterface", handle, 0, [&](IRegn *object) {
        ReleaseRegnInterface(&object);
        void *key = regnOf(handle);
        gErrorHandlers.erase(key);
        gScannerHandlers.erase(key);
        return 0;
    });
}

// A null handler removes the current one. The map owns the new wrapper before the driver gets its
// bare pointer, and the replaced wrapper stays alive, so the driver holds a valid pointer
// throughout the change.
JREGN_NATIVE(jint, putErrorHandlerNative)(JNIEnv *env, jclass, jlong handle, jobject handler)
{
    return onObject("putErrorHandlerNative", handle, NothingDone, [&](IRegn *object) {
        std::unique_ptr<ErrorHandler> wrapper;
        if (handler)
            wrapper.reset(new ErrorHandler(vmOf(env), handler));
        // Taken before the move below, which leaves `wrapper` empty.
        ErrorHandler *installed = wrapper.get();
        gErrorHandlers.install(object, std::move(wrapper));
        object->put_ErrorHandler(installed);
        return jint(0);
    });
}

// Works as putErrorHandlerNative does, with the scanner wrappers' own map.
JREGN_NATIVE(jint, putScannerHandlerNative)(JNIEnv *, jclass, jlong handle, jobject handler)
{
    return onObject("putScannerHandlerNative", handle, NothingDone, [&](IRegn *object) {
        std::unique_ptr<ScannerHandler> wrapper;
        if (handler)
            wrapper.reset(new ScannerHandler(handler));
        ScannerHandler *installed = wrapper.get();
        gScannerHandlers.install(object, std::move(wrapper));
        object->put_ScannerEventHandler(installed);
        return jint(0);
    });
}

JREGN_NATIVE(jstring, getUserPassword)(JNIEnv *, jclass, jlong handle)
{
    return onObject("getUserPassword", handle, jstring(nullptr), [&](IRegn *object) {
        return readText([&](wchar_t *buffer, int size) { return object->get_UserPassword(buffer, size); });
    });
}

// The log reads these once per process: a Java program presets before its
// first object.
JREGN_NATIVE(void, presetLogLvl)(JNIEnv *, jclass, jint level)
{
    // A level outside 0 to 5 is ignored, and the earlier setting stays.
    if (level < 0 || level > HighestPresetLogLevel)
        return;
    guarded("presetLogLvl", 0, [&] {
        setVariable("ULVAR9_LOG_LVL", std::to_string(level));
        return 0;
    });
}

JREGN_NATIVE(void, presetLogPath)(JNIEnv *, jclass, jstring folder)
{
    guarded("presetLogPath", 0, [&] {
        const std::wstring path = js2ws(folder, false);
        // An empty path leaves the variable as it was.
        if (!path.empty())
            setVariable("ULVAR9_LOG_DIR", Nox::Utils::Encodings::wstr_to_utf8(path));
        return 0;
    });
}

// Sets two variables: the rotation mode, fixed here, and the count in decimal.
JREGN_NATIVE(void, presetLogRotation)(JNIEnv *, jclass, jint count)
{
    guarded("presetLogRotation", 0, [&] {
        setVariable("ULVAR9_LOG_ROTATION", "FULL");
        setVariable("ULVAR9_LOG_ROTATION_COUNT", std::to_string(count));
        return 0;
    });
}

// The operations, one native method each, generated from the family lists.
#define JREGN_COMMAND(name) \
    JREGN_NATIVE(jint, name)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject(#name, handle, UnknownErrorCode, [](IRegn *r) { return jint(r->name()); }); \
    }
// P forms both the Java name, getP, and the driver's, get_P. Java receives the value itself; the
// operation's own result is dropped, so one that fails without writing the value reads as 0.
#define JREGN_INT_GETTER(P) \
    JREGN_NATIVE(jint, get##P)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject("get" #P, handle, UnknownErrorCode, [](IRegn *r) { \
            int value = 0; \
            r->get_##P(&value); \
            return jint(value); \
        }); \
    }
// Setters, unlike getters, return the driver's own result.
#define JREGN_INT_PUTTER(P) \
    JREGN_NATIVE(jint, put##P)(JNIEnv *, jclass, jlong handle, jint value) \
    { \
        return onObject("put" #P, handle, NothingDone, [&](IRegn *r) { return jint(r->put_##P(int(value))); }); \
    }
// Any value but 0 is true. False also stands for handle 0 or a stopped exception.
#define JREGN_BOOLEAN_GETTER(P) \
    JREGN_NATIVE(jboolean, get##P)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject("get" #P, handle, jboolean(JNI_FALSE), [](IRegn *r) { \
            int value = 0; \
            r->get_##P(&value); \
            return jboolean(value != 0 ? JNI_TRUE : JNI_FALSE); \
        }); \
    }
#define JREGN_BOOLEAN_PUTTER(P) \
    JREGN_NATIVE(jint, put##P)(JNIEnv *, jclass, jlong handle, jboolean value) \
    { \
        return onObject("put" #P, handle, NothingDone, [&](IRegn *r) { return jint(r->put_##P(value ? 1 : 0)); }); \
    }
#define JREGN_DOUBLE_GETTER(P) \
    JREGN_NATIVE(jdouble, get##P)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject("get" #P, handle, jdouble(0.0), [](IRegn *r) { \
            double value = 0.0; \
            r->get_##P(&value); \
            return jdouble(value); \
        }); \
    }
#define JREGN_DOUBLE_PUTTER(P) \
    JREGN_NATIVE(jint, put##P)(JNIEnv *, jclass, jlong handle, jdouble value) \
    { \
        return onObject("put" #P, handle, NothingDone, [&](IRegn *r) { return jint(r->put_##P(double(value))); }); \
    }
// Returns the pointer as a number, by the same casts as a handle.
#define JREGN_ADDRESS_GETTER(P) \
    JREGN_NATIVE(jlong, get##P)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject("get" #P, handle, jlong(UnknownErrorCode), [](IRegn *r) { \
            void *value = nullptr; \
            r->get_##P(&value); \
            return static_cast<jlong>(reinterpret_cast<intptr_t>(value)); \
        }); \
    }
// The driver takes day first: a date read as year 2024, month 3, day 5 is passed as (5, 3, 2024).
// A null date is refused before the object is touched, and the null pointers leave out the time
// parts.
#define JREGN_DATE_PUTTER(P) \
    JREGN_NATIVE(jint, put##P)(JNIEnv *, jclass, jlong handle, jobject date) \
    { \
        if (!date) \
            return NothingDone; \
        return onObject("put" #P, handle, NothingDone, [&](IRegn *r) { \
            int year = 0, month = 0, day = 0; \
            if (!fromDate(date, &year, &month, &day, nullptr, nullptr, nullptr)) \
                return NothingDone; \
            return jint(r->put_##P(day, month, year)); \
        }); \
    }
// Only the time parts are read, and they keep their order: hour, minute, second.
#define JREGN_TIME_PUTTER(P) \
    JREGN_NATIVE(jint, put##P)(JNIEnv *, jclass, jlong handle, jobject date) \
    { \
        if (!date) \
            return NothingDone; \
        return onObject("put" #P, handle, NothingDone, [&](IRegn *r) { \
            int hour = 0, minute = 0, second = 0; \
            if (!fromDate(date, nullptr, nullptr, nullptr, &hour, &minute, &second)) \
                return NothingDone; \
            return jint(r->put_##P(hour, minute, second)); \
        }); \
    }
// Reverses the date setter's order: the driver fills day, month, year, and toDate takes the year
// first. The time is given as 0:00:00.
#define JREGN_DATE_GETTER(P) \
    JREGN_NATIVE(jobject, get##P)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject("get" #P, handle, jobject(nullptr), [](IRegn *r) { \
            int day = 0, month = 0, year = 0; \
            r->get_##P(&day, &month, &year); \
            return toDate(year, month, day, 0, 0, 0); \
        }); \
    }
// The date parts are passed to toDate as zeros; only the time comes from the driver.
#define JREGN_TIME_GETTER(P) \
    JREGN_NATIVE(jobject, get##P)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject("get" #P, handle, jobject(nullptr), [](IRegn *r) { \
            int hour = 0, minute = 0, second = 0; \
            r->get_##P(&hour, &minute, &second); \
            return toDate(0, 0, 0, hour, minute, second); \
        }); \
    }
// The converted text is held in a local so that the pointer stays valid throughout the driver's
// call.
#define JREGN_TEXT_PUTTER(P) \
    JREGN_NATIVE(jint, put##P)(JNIEnv *, jclass, jlong handle, jstring value) \
    { \
        return onObject("put" #P, handle, NothingDone, [&](IRegn *r) { \
            const std::wstring text = js2ws(value, false); \
            return jint(r->put_##P(text.c_str())); \
        }); \
    }
// Null means handle 0 or a stopped exception; a getter that merely fails gives an empty string
// through readText.
#define JREGN_TEXT_GETTER(P) \
    JREGN_NATIVE(jstring, get##P)(JNIEnv *, jclass, jlong handle) \
    { \
        return onObject("get" #P, handle, jstring(nullptr), [](IRegn *r) { \
            return readText([r](wchar_t *buffer, int size) { return r->get_##P(buffer, size); }); \
        }); \
    }

// An operation in a list must exist in IRegn with arguments that fit the family's macro, or the
// expansion does not compile.
JREGN_COMMANDS(JREGN_COMMAND)
JREGN_INT_GETTERS(JREGN_INT_GETTER)
JREGN_INT_PUTTERS(JREGN_INT_PUTTER)
JREGN_BOOLEAN_GETTERS(JREGN_BOOLEAN_GETTER)
JREGN_BOOLEAN_PUTTERS(JREGN_BOOLEAN_PUTTER)
JREGN_DOUBLE_GETTERS(JREGN_DOUBLE_GETTER)
JREGN_DOUBLE_PUTTERS(JREGN_DOUBLE_PUTTER)
JREGN_ADDRESS_GETTERS(JREGN_ADDRESS_GETTER)
JREGN_DATE_PUTTERS(JREGN_DATE_PUTTER)
JREGN_TIME_PUTTERS(JREGN_TIME_PUTTER)
JREGN_DATE_GETTERS(JREGN_DATE_GETTER)
JREGN_TIME_GETTERS(JREGN_TIME_GETTER)
JREGN_TEXT_PUTTERS(JREGN_TEXT_PUTTER)
JREGN_TEXT_GETTERS(JREGN_TEXT_GETTER)

// The single settings: by name, one method per value type.
JREGN_NATIVE(jint, putDeviceSingleSettingInt)(JNIEnv *, jclass, jlong handle, jstring name, jint value)
{
    return onObject("putDeviceSingleSettingInt", handle, NothingDone, [&](IRegn *r) {
        // The type of the last argument picks the overload, here the int form. The temporary name
        // lives until the whole call has ended.
        return jint(r->put_DeviceSingleSetting(js2ws(name, false).c_str(), int(value)));
    });
}

JREGN_NATIVE(jint, putDeviceSingleSettingDouble)(JNIEnv *, jclass, jlong handle, jstring name, jdouble value)
{
    return onObject("putDeviceSingleSettingDouble", handle, NothingDone, [&](IRegn *r) {
        return jint(r->put_DeviceSingleSetting(js2ws(name, false).c_str(), double(value)));
    });
}

JREGN_NATIVE(jint, putDeviceSingleSettingString)(JNIEnv *, jclass, jlong handle, jstring name, jstring value)
{
    return onObject("putDeviceSingleSettingString", handle, NothingDone, [&](IRegn *r) {
        const std::wstring text = js2ws(value, false);
        return jint(r->put_DeviceSingleSetting(js2ws(name, false).c_str(), text.c_str()));
    });
}

JREGN_NATIVE(jstring, getDeviceSingleSetting)(JNIEnv *, jclass, jlong handle, jstring name)
{
    return onObject("getDeviceSingleSetting", handle, jstring(nullptr), [&](IRegn *r) {
        // Converted once and held, because readText calls the getter twice with it.
        const std::wstring key = js2ws(name, false);
        return readText([&](wchar_t *buffer, int size) { return r->get_DeviceSingleSetting(key.c_str(), buffer, size); });
    });
}

JREGN_NATIVE(jstring, getDeviceSingleSettingMapping)(JNIEnv *, jclass, jlong handle, jstring name)
{
    return onObject("getDeviceSingleSettingMapping", handle, jstring(nullptr), [&](IRegn *r) {
        const std::wstring key = js2ws(name, false);
        return readText([&](wchar_t *buffer, int size) {
            return r->get_DeviceSingleSettingMapping(key.c_str(), buffer, size);
        });
    });
}
