#pragma once
// Java classes by name, looked up once and kept for the life of the process.
#include <jni.h>

namespace Android {
namespace ClassLoader {

// name in JNI form ("java/util/Date"). A new local reference, or null; without
// clearException the lookup's NoClassDefFoundError stays pending.
jclass load(const char *name, bool clearException);
// Keeps a global reference of the class unless the name is known already.
void set(const char *name, jclass cls);

}  // namespace ClassLoader
}  // namespace Android
