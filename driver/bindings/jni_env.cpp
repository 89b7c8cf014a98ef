#include "jni_env.h"

#include <atomic>

namespace {
std::atomic<JavaVM *> gJavaVM{nullptr};
}

void setJavaVM(JavaVM *vm)
{
    gJavaVM = vm;
}

JavaVM *javaVM()
{
    return gJavaVM;
}

JNIEnv *jniEnvOf(JavaVM *vm)
{
    if (!vm)
        return nullptr;
    void *env = nullptr;
    const jint got = vm->GetEnv(&env, JniVersion);
    if (got == JNI_EDETACHED) {
        // Reader threads of the ports are not Java threads; a daemon does not
        // keep the machine from ending.
        JavaVMAttachArgs arguments{JniVersion, nullptr, nullptr};
        if (vm->AttachCurrentThreadAsDaemon(&env, &arguments) != JNI_OK)
            return nullptr;
        return static_cast<JNIEnv *>(env);
    }
    return got == JNI_OK ? static_cast<JNIEnv *>(env) : nullptr;
}

JNIEnv *jniEnv()
{
    return jniEnvOf(gJavaVM);
}

std::wstring nativeLibraryPath()
{
    return std::wstring();
}
