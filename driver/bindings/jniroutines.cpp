/*
 * Moves text, date parts and exceptions across the JNI boundary, fetching the calling thread's
 * environment through jniEnv() in each public function, so callers pass none. Text is rebuilt unit
 * by unit between wide characters and UTF-16, one direction undoing the other for valid text.
 * Dates go through the Java class's own constructor and getters, looked up by name on each call.
 * The date functions leave a Java exception pending; getException is the step that turns it into
 * text and clears it, so it belongs right after a failed call and before further JNI work.
 */
#include "jniroutines.h"

#include "classloader.h"
#include "jni_env.h"

#include <vector>

namespace {

// Stands in, in both directions, for anything that cannot be encoded, so one bad character costs
// one character and not the whole text.
const wchar_t ReplacementCharacter = 0xFFFD;
// High surrogates run from 0xD800 to 0xDBFF and low ones from 0xDC00 to 0xDFFF; the first low
// value therefore doubles as the exclusive end of the high range.
const char32_t SurrogateFirst = 0xD800, LowSurrogateFirst = 0xDC00, SurrogateLast = 0xDFFF;
const char32_t PlaneSize = 0x10000, UnicodeLast = 0x10FFFF;

bool isHighSurrogate(jchar unit)
{
    return unit >= SurrogateFirst && unit < LowSurrogateFirst;
}

bool isLowSurrogate(jchar unit)
{
    return unit >= LowSurrogateFirst && unit <= SurrogateLast;
}

// Appends one unit, or two for a character above U+FFFF, so the unit count can exceed the
// character count.
void appendUtf16(std::vector<jchar> &units, wchar_t character)
{
    // The unsigned cast makes a negative wchar_t a huge value, which the upper bound check then
    // catches along with other values beyond Unicode.
    const char32_t c = static_cast<char32_t>(character);
    if (c > UnicodeLast || (c >= SurrogateFirst && c <= SurrogateLast)) {
        units.push_back(ReplacementCharacter);
    } else if (c >= PlaneSize) {
        // The 20-bit offset is split into two halves of 10 bits. For U+1F600 the offset is 0xF600:
        // the upper half 0x3D gives 0xD83D and the lower half 0x200 gives 0xDE00.
        const char32_t offset = c - PlaneSize;
        units.push_back(jchar(SurrogateFirst + (offset >> 10)));
        units.push_back(jchar(LowSurrogateFirst + (offset & 0x3FF)));
    } else {
        units.push_back(jchar(c));
    }
}

// Calls a Java method without arguments that returns int. A failed lookup or a throwing method
// gives 0 and leaves the exception pending, so the caller must check for one: 0 is also a valid
// result.
jint callIntMethod(JNIEnv *env, jobject object, const char *name)
{
    jclass cls = env->GetObjectClass(object);
    jmethodID method = cls ? env->GetMethodID(cls, name, "()I") : nullptr;
    jint value = method ? env->CallIntMethod(object, method) : 0;
    if (env->ExceptionCheck())
        value = 0;
    // Deleting a local reference is one of the few JNI calls allowed while an exception is
    // pending, so this needs no check first.
    if (cls)
        env->DeleteLocalRef(cls);
    return value;
}

}  // namespace

jstring ws2js(const wchar_t *text)
{
    JNIEnv *env = jniEnv();
    if (!text || !env)
        return nullptr;
    std::vector<jchar> units;
    for (const wchar_t *c = text; *c; ++c)
        appendUtf16(units, *c);
    return env->NewString(units.data(), jsize(units.size()));
}

// Goes through the pointer overload, which stops at the first zero: a text with an embedded null
// character is converted only up to it.
jstring ws2js(const std::wstring &text)
{
    return ws2js(text.c_str());
}

// Gives "" for a null string or without an environment; in both cases it returns before the
// reference would be dropped.
std::wstring js2ws(jstring text, bool deleteLocalRef)
{
    JNIEnv *env = jniEnv();
    std::wstring result;
    if (!text || !env)
        return result;
    const jsize length = env->GetStringLength(text);
    const jchar *units = env->GetStringChars(text, nullptr);
    // When the machine cannot hand out the characters, the result stays "", and the reference is
    // still dropped below if asked. Characters that were handed out must be released again.
    if (units) {
        result.reserve(size_t(length));
        for (jsize i = 0; i < length; ++i) {
            const jchar unit = units[i];
            // The bound is tested before the next unit is read, so a high surrogate at the very
            // end falls through to the replacement branch.
            if (isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(units[i + 1])) {
                // Reverses the split in appendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The result fits one element only where wchar_t is wider than 16
                // bits.
                const char32_t c = PlaneSize + ((char32_t(unit) - SurrogateFirst) << 10) +
                                   (char32_t(units[i + 1]) - LowSurrogateFirst);
                result.push_back(wchar_t(c));
                // Skips the low half just used; otherwise the next round would see it as unpaired
                // and add a replacement character.
                ++i;
            } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
                result.push_back(ReplacementCharacter);
            } else {
                result.push_back(wchar_t(unit));
            }
        }
        env->ReleaseStringChars(text, units);
    }
    if (deleteLocalRef)
        env->DeleteLocalRef(text);
    return result;
}

// Returns a new local reference. When the constructor is not found or throws, the result is null
// and the exception stays pending for getException.
jobject toDate(int year, int month, int day, int hour, int minute, int second)
{
    JNIEnv *env = jniEnv();
    if (!env)
        return nullptr;
    jclass cls = Android::ClassLoader::load("java/util/Date", false);
    if (!cls)
        return nullptr;
    jobject date = nullptr;
    // This Date constructor counts years from 1900 and months from 0, so March 2024 is passed as
    // 124 and 2. It does not reject parts out of range but carries them over: month 13 becomes
    // January of the next year.
    jmethodID constructor = env->GetMethodID(cls, "<init>", "(IIIIII)V");
    if (constructor)
        date = env->NewObject(cls, constructor, year - 1900, month - 1, day, hour, minute, second);
    env->DeleteLocalRef(cls);
    return date;
}

// Also returns true without an environment, with no part written, so callers should set their
// defaults beforehand. On false, parts read before the exception are already written: if getMonth
// throws, a requested year has been stored.
bool fromDate(jobject date, int *year, int *month, int *day, int *hour, int *minute, int *second)
{
    JNIEnv *env = jniEnv();
    if (!date || !env)
        return true;
    struct Part
    {
        int *out;
        const char *getter;
        // Added to what the getter returns, undoing the shifts of toDate: getYear 124 becomes 2024
        // and getMonth 2 becomes 3.
        int offset;
    };
    const Part parts[] = {{year, "getYear", 1900}, {month, "getMonth", 1}, {day, "getDate", 0},
                          {hour, "getHours", 0},   {minute, "getMinutes", 0}, {second, "getSeconds", 0}};
    for (const Part &part : parts) {
        if (!part.out)
            continue;
        const jint value = callIntMethod(env, date, part.getter);
        // Tested before the store, since callIntMethod reports failure as 0 and the year would
        // otherwise come out as 1900. Leaving at once also avoids calling the next getter with an
        // exception pending.
        if (env->ExceptionCheck())
            return false;
        *part.out = value + part.offset;
    }
    return true;
}

std::wstring getException()
{
    JNIEnv *env = jniEnv();
    if (!env || !env->ExceptionCheck())
        return std::wstring();
    jthrowable pending = env->ExceptionOccurred();
    // The exception must be cleared before the class lookup and the toString call, because JNI
    // forbids most calls while one is pending. The local reference taken just before keeps the
    // object reachable.
    env->ExceptionClear();
    jstring text = nullptr;
    jclass throwable = Android::ClassLoader::load("java/lang/Throwable", false);
    if (throwable) {
        jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        if (toString)
            text = static_cast<jstring>(env->CallObjectMethod(pending, toString));
        env->DeleteLocalRef(throwable);
    }
    env->DeleteLocalRef(pending);
    // A toString that throws leaves nothing pending either.
    env->ExceptionClear();
    // A null text becomes "", so an exception that could not be described looks the same to the
    // caller as none at all.
    return js2ws(text, true);
}
