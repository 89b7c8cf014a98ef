// The test side of the Java binding's tests, as a JNI library of its own for
// the class regntest.Support: the recording driver double as a handle and its
// call log, and the runtime support units called directly, with a count of the
// machine's FindClass calls.
#include "classloader.h"
#include "fakeregncontrol.h"
#include "iregn.h"
#include "jni_env.h"
#include "jniroutines.h"

#include <jvmti.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Filled by fakeObject and used by the other fake functions, so a test has to get a nonzero handle
// from fakeObject before it calls them.
FakeRegnControl *control = nullptr;
// Atomic because FindClass may be called on several threads at once. The count is never set back,
// so a test compares the values before and after the step it measures.
std::atomic<int> findClassCalls{0};
// The machine's own entry, saved so that countingFindClass can pass each call on to it.
jclass (*machineFindClass)(JNIEnv *, const char *) = nullptr;

jclass countingFindClass(JNIEnv *env, const char *name)
{
    ++findClassCalls;
    return machineFindClass(env, name);
}

// Every FindClass of the process goes through the counter.
bool countFindClass(JavaVM *vm)
{
    jvmtiEnv *jvmti = nullptr;
    if (vm->GetEnv(reinterpret_cast<void **>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK)
        return false;
    // JVMTI hands out a copy of the function table. Changing the copy has no effect until
    // SetJNIFunctionTable installs it, and the copy has to be given back with Deallocate whether
    // or not that succeeds.
    jniNativeInterface *table = nullptr;
    if (jvmti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE)
        return false;
    // Saved before the new table is installed: from that moment another thread may enter
    // countingFindClass, which would otherwise jump through a null pointer.
    machineFindClass = table->FindClass;
    table->FindClass = countingFindClass;
    const bool set = jvmti->SetJNIFunctionTable(table) == JVMTI_ERROR_NONE;
    jvmti->Deallocate(reinterpret_cast<unsigned char *>(table));
    return set;
}

// The result is in JNI's modified UTF-8, which equals plain text for ASCII names and paths. The
// text must not be null. If the machine cannot supply the characters, the result is empty and
// nothing is released.
std::string narrow(JNIEnv *env, jstring text)
{
    const char *chars = env->GetStringUTFChars(text, nullptr);
    std::string result = chars ? chars : "";
    if (chars)
        env->ReleaseStringUTFChars(text, chars);
    return result;
}

}  // namespace

#define SUPPORT(type, name) extern "C" JNIEXPORT type JNICALL Java_regntest_Support_##name

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void *)
{
    setJavaVM(vm);
    // JNI_ERR makes the load of the library fail in Java, so no test runs with a counter that was
    // never installed.
    return countFindClass(vm) ? JniVersion : JNI_ERR;
}

// Opens the driver double, keeps its control and returns a new object of interface version 15 as a
// number; 0 means that the library could not be opened. The library stays open on purpose of use:
// both the control and the object live in its code.
SUPPORT(jlong, fakeObject)(JNIEnv *env, jclass, jstring library)
{
    void *fake = dlopen(narrow(env, library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!fake)
        return 0;
    control = reinterpret_cast<FakeRegnControlFunction>(dlsym(fake, FAKE_REGN_CONTROL_SYMBOL))();
    auto create = reinterpret_cast<Nox::Regn::IRegn *(*)(int)>(dlsym(fake, "CreateRegnInterface"));
    // The pointer goes through an integer of its own width before it is widened to 64 bits;
    // fakeSetPointer takes the same way back.
    return static_cast<jlong>(reinterpret_cast<intptr_t>(create(15)));
}

SUPPORT(void, fakeReset)(JNIEnv *, jclass)
{
    control->reset();
}

// "op(args)" per call, in order.
SUPPORT(jobjectArray, fakeCalls)(JNIEnv *env, jclass)
{
    // The log is taken into a local vector first, so the array's length and the loop work on the
    // same list.
    const std::vector<FakeRegnControl::Call> calls = control->calls();
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray result = env->NewObjectArray(jsize(calls.size()), stringClass, nullptr);
    for (size_t i = 0; i < calls.size(); ++i) {
        // The name is widened character by character, which is right for ASCII. A call of op Beep
        // with args 1 gives "Beep(1)".
        const std::wstring line = std::wstring(calls[i].op.begin(), calls[i].op.end()) + L"(" + calls[i].args + L")";
        jstring text = ws2js(line);
        env->SetObjectArrayElement(result, jsize(i), text);
        // The array keeps the string alive. Without this, a long log would pile up one local
        // reference per call until the function returns.
        env->DeleteLocalRef(text);
    }
    return result;
}

SUPPORT(void, fakeSetText)(JNIEnv *env, jclass, jstring op, jstring text)
{
    control->setText(narrow(env, op), js2ws(text, false));
}

SUPPORT(void, fakeSetNumbers)(JNIEnv *env, jclass, jstring op, jdoubleArray numbers)
{
    std::vector<double> values(size_t(env->GetArrayLength(numbers)));
    // The region call copies the numbers into the vector, so there is no pinned array to release
    // afterwards.
    env->GetDoubleArrayRegion(numbers, 0, jsize(values.size()), values.data());
    control->setNumbers(narrow(env, op), values);
}

SUPPORT(void, fakeSetPointer)(JNIEnv *env, jclass, jstring op, jlong pointer)
{
    control->setPointer(narrow(env, op), reinterpret_cast<void *>(static_cast<intptr_t>(pointer)));
}

SUPPORT(void, fakeSetResult)(JNIEnv *env, jclass, jstring op, jint result)
{
    control->setResult(narrow(env, op), result);
}

SUPPORT(void, fakeThrowNext)(JNIEnv *env, jclass, jstring op)
{
    control->throwNext(narrow(env, op));
}

// ws2js of the wide characters given (null: a null text).
SUPPORT(jstring, ws2js)(JNIEnv *env, jclass, jintArray characters)
{
    // The cast picks the overload that takes a pointer; a std::wstring cannot stand for a null
    // text.
    if (!characters)
        return ws2js(static_cast<const wchar_t *>(nullptr));
    std::vector<jint> values(size_t(env->GetArrayLength(characters)));
    env->GetIntArrayRegion(characters, 0, jsize(values.size()), values.data());
    // Each int becomes one wide character, so a test can pass values that a Java string literal
    // would not carry unchanged, such as half of a surrogate pair.
    std::wstring text(values.begin(), values.end());
    return ws2js(text);
}

SUPPORT(jintArray, js2ws)(JNIEnv *env, jclass, jstring text)
{
    // The characters go back as numbers, so the test sees what js2ws produced without a second
    // conversion in between.
    const std::wstring wide = js2ws(text, false);
    std::vector<jint> values(wide.begin(), wide.end());
    jintArray result = env->NewIntArray(jsize(values.size()));
    env->SetIntArrayRegion(result, 0, jsize(values.size()), values.data());
    return result;
}

SUPPORT(jobject, toDate)(JNIEnv *, jclass, jint y, jint mo, jint d, jint h, jint mi, jint s)
{
    return toDate(y, mo, d, h, mi, s);
}

// The six parts, -7 where fromDate left one alone; yearOnly passes only the year's pointer.
SUPPORT(jintArray, fromDate)(JNIEnv *env, jclass, jobject date, jboolean yearOnly)
{
    jint parts[6] = {-7, -7, -7, -7, -7, -7};
    // fromDate writes through int pointers, and the result is copied to jint for the array call.
    // With yearOnly, slots 1 to 5 are never handed out and come back as -7.
    int p[6] = {-7, -7, -7, -7, -7, -7};
    if (yearOnly)
        fromDate(date, &p[0], nullptr, nullptr, nullptr, nullptr, nullptr);
    else
        fromDate(date, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
    std::copy(std::begin(p), std::end(p), parts);
    jintArray result = env->NewIntArray(6);
    env->SetIntArrayRegion(result, 0, 6, parts);
    return result;
}

// Makes `thrown` pending (unless null) and reads it back with getException;
// "still pending" tells that something was left behind.
SUPPORT(jstring, exceptionText)(JNIEnv *env, jclass, jthrowable thrown)
{
    if (thrown)
        env->Throw(thrown);
    const std::wstring text = getException();
    // Checked before ws2js, which would otherwise make a string with an exception pending. The
    // null returned here comes with that exception, which Java raises as soon as the native call
    // ends.
    if (env->ExceptionCheck())
        return nullptr;
    return ws2js(text);
}

SUPPORT(jclass, load)(JNIEnv *env, jclass, jstring name, jboolean clearException)
{
    // The narrowed name is a temporary that lives until the end of this statement, so its pointer
    // is good for the whole call.
    return Android::ClassLoader::load(narrow(env, name).c_str(), clearException);
}

SUPPORT(void, setClass)(JNIEnv *env, jclass, jstring name, jclass cls)
{
    Android::ClassLoader::set(narrow(env, name).c_str(), cls);
}

SUPPORT(jint, findClassCalls)(JNIEnv *, jclass)
{
    // The count covers the whole process since the load, including the lookups made here by
    // fakeCalls and daemonState.
    return findClassCalls;
}

// On a thread the machine does not know: whether jniEnv attaches it as a
// daemon, and gives the same environment a second time.
namespace {

std::wstring daemonState(JNIEnv *env)
{
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jmethodID isDaemon = env->GetMethodID(threadClass, "isDaemon", "()Z");
    jobject thread = env->CallStaticObjectMethod(threadClass, current);
    std::wstring state = L"no current thread";
    // CallBooleanMethod may not be called with an exception pending or on a null object, so the
    // state keeps its first text in both cases.
    if (!env->ExceptionCheck() && thread) {
        const jboolean daemon = env->CallBooleanMethod(thread, isDaemon);
        if (!env->ExceptionCheck())
            state = daemon ? L"daemon" : L"not daemon";
    }
    // The references are dropped by hand because a thread attached from native code has no Java
    // frame whose return would free them.
    env->ExceptionClear();
    env->DeleteLocalRef(thread);
    env->DeleteLocalRef(threadClass);
    return state;
}

}  // namespace

SUPPORT(jstring, attachForeignThread)(JNIEnv *, jclass)
{
    std::wstring answer = L"not attached";
    // The thread is joined before the answer is read, so capturing it by reference needs no lock.
    std::thread([&answer] {
        JNIEnv *first = jniEnv();
        JNIEnv *second = jniEnv();
        if (!first)
            return;
        answer = daemonState(first) + (first == second ? L", same environment" : L", another environment");
        // A thread that was attached has to detach before it ends. This comes after daemonState,
        // since the environment is void afterwards.
        javaVM()->DetachCurrentThread();
    }).join();
    return ws2js(answer);
}

// The driver library's load hook, called again with this machine.
SUPPORT(jint, onLoadOf)(JNIEnv *env, jclass, jstring library)
{
    // RTLD_NOLOAD finds the library only if it is already in the process, so the hook runs on the
    // loaded copy. The dlclose below gives back just the reference taken here.
    void *loaded = dlopen(narrow(env, library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!loaded)
        return 0;
    auto onLoad = reinterpret_cast<jint (*)(JavaVM *, void *)>(dlsym(loaded, "JNI_OnLoad"));
    const jint version = onLoad ? onLoad(javaVM(), nullptr) : 0;
    dlclose(loaded);
    return version;
}

SUPPORT(jstring, environment)(JNIEnv *env, jclass, jstring name)
{
    const char *value = std::getenv(narrow(env, name).c_str());
    // An unset variable becomes a Java null, while one set to nothing becomes an empty string.
    return value ? env->NewStringUTF(value) : nullptr;
}
