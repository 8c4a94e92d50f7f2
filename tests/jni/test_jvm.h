// The one JVM of a JNI test process, with the host class stand-in loaded (and with it the game
// library, whose JNI_OnLoad has run).
#pragma once
#include <jni.h>

#include <string>

class HostBridge;

namespace pw_jni_test {

struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;  // of the thread that made the JVM (the test's main thread)
    jclass host = nullptr;  // global reference to the host class
    HostBridge* bridgeAfterLoad = nullptr;
    std::string error;  // why there is no JVM
};

// Made on first use: a JVM cannot be created again after it is destroyed.
Jvm& jvm();

// A global reference to another class of the test host, or nullptr (exception cleared).
jclass findClass(const char* slashName);

std::string toStd(JNIEnv* env, jstring s);

}  // namespace pw_jni_test
