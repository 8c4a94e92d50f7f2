// The phone's side of the host bridge: CommanBridge reaches the host activity's static methods
// through JNI, and the host activity calls the game's natives (jni_natives.cpp).
//
// Links. On the phone the URL opener belongs to the runtime's Java side; twig has none, so the
// host activity carries it as one more static method,
//     static boolean openURL(String url)   // true when a handler took the link
// called with the link unchanged. A host without it opens nothing (every link counts as refused).
#pragma once
#include <jni.h>

#include <string>

#include "app/base/host_bridge.h"

namespace pw_jni {

// Kept by JNI_OnLoad; nullptr before the library is loaded into a JVM.
JavaVM* javaVM();

// The calling thread's JNI environment. A thread the JVM does not know (the game thread of a
// native runtime) is attached as a daemon and detached again when it ends. nullptr without a VM.
JNIEnv* currentEnv();

// Text in a form NewStringUTF takes on every VM: characters beyond U+FFFF become surrogate pairs
// and bytes that are not UTF-8 become U+FFFD (CheckJNI aborts the app on either otherwise).
std::string toModifiedUtf8(const std::string& utf8);
jstring newHostString(JNIEnv* env, const char* utf8);

class JniHost : public HostBridge {
public:
    bool callStaticVoid(const char* method, const char* signature, const char* arg) override;
    std::optional<bool> callStaticBool(const char* method, const char* signature) override;
    bool openURL(const std::string& url) override;
};

// The host JNI_OnLoad installs with setHostBridge.
JniHost& host();

}  // namespace pw_jni
