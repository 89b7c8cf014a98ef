#pragma once
// The Java virtual machine the library was loaded into, and the JNI environment
// of the calling thread.
#include <jni.h>

#include <string>

// The JNI version the binding speaks.
const jint JniVersion = JNI_VERSION_1_6;

void setJavaVM(JavaVM *vm);
JavaVM *javaVM();
// The calling thread's environment; a thread the machine does not know is
// attached as a daemon and stays attached. Null without a machine or when
// the machine refuses.
JNIEnv *jniEnv();
// The same for a given machine.
JNIEnv *jniEnvOf(JavaVM *vm);
std::wstring nativeLibraryPath();
