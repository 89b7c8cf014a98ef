#include "classloader.h"

#include "jni_env.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// Never destroyed: the global references live to process end, and a thread
// still loading at exit finds the map.
std::mutex cacheLock;
std::map<std::string, jclass> *const cache = new std::map<std::string, jclass>;

jclass cached(const std::string &name)
{
    std::lock_guard<std::mutex> lock(cacheLock);
    const auto found = cache->find(name);
    return found == cache->end() ? nullptr : found->second;
}

// The first reference kept wins; a later one for the name is dropped.
jclass keep(JNIEnv *env, const std::string &name, jclass cls)
{
    jclass global = static_cast<jclass>(env->NewGlobalRef(cls));
    if (!global)
        return nullptr;
    std::lock_guard<std::mutex> lock(cacheLock);
    const auto inserted = cache->emplace(name, global);
    if (!inserted.second)
        env->DeleteGlobalRef(global);
    return inserted.first->second;
}

}  // namespace

namespace Android {
namespace ClassLoader {

jclass load(const char *name, bool clearException)
{
    JNIEnv *env = jniEnv();
    if (!env || !name)
        return nullptr;
    jclass cls = cached(name);
    if (!cls) {
        jclass found = env->FindClass(name);
        if (found) {
            cls = keep(env, name, found);
            env->DeleteLocalRef(found);
        }
    }
    if (clearException)
        env->ExceptionClear();
    return cls ? static_cast<jclass>(env->NewLocalRef(cls)) : nullptr;
}

void set(const char *name, jclass cls)
{
    JNIEnv *env = jniEnv();
    if (!env || !name || !cls || cached(name))
        return;
    keep(env, name, cls);
}

}  // namespace ClassLoader
}  // namespace Android
