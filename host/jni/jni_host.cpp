/*
 * Carries the game's calls to static methods of the host's Java class. JNI_OnLoad keeps the VM and
 * a global reference to the class, then installs the JniHost singleton as the bridge. From there
 * each call gets its thread's environment, looks up class and method, converts its text if it has
 * some, makes the call and clears what the method threw. A missing class or method comes back as a
 * failure value, not as a pending exception.
 */
#include "host/jni/jni_host.h"

#include <atomic>

#include "engine/base/log.h"

namespace pw_jni {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};
// The host class as seen from JNI_OnLoad. FindClass on a thread attached from native code
// searches the system class loader only, which on the phone does not know the app's classes.
jclass g_hostClass = nullptr;

// One per thread, destroyed as the thread ends. The flag is set only where currentEnv did the
// attaching, so threads the JVM already knew are never detached from here.
struct Attachment {
    bool attached = false;
    ~Attachment() {
        if (JavaVM* vm = g_vm.load(); attached && vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

#ifdef __ANDROID__
using EnvOut = JNIEnv**;
#else
using EnvOut = void**;
#endif

jclass findHostClass(JNIEnv* env) {
    if (jclass c = env->FindClass(AppActivityClassName)) return c;
    env->ExceptionClear();
    // A fresh local reference, because callers delete the one they get whichever way it was found.
    return g_hostClass ? static_cast<jclass>(env->NewLocalRef(g_hostClass)) : nullptr;
}

// The class and method, or false (and nothing pending) when either is missing.
bool lookUp(JNIEnv* env, const char* method, const char* signature, jclass& cls, jmethodID& id) {
    cls = findHostClass(env);
    if (!cls) return false;
    id = env->GetStaticMethodID(cls, method, signature);
    if (id) return true;
    env->ExceptionClear();
    env->DeleteLocalRef(cls);
    return false;
}

// A host method that throws must not leave the exception pending for the next JNI call.
bool clearThrown(JNIEnv* env, const char* method) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    twig::log("jni", "host method %s threw; ignored", method);
    return true;
}

// Writes at most three bytes, so cp must be below 0x10000. Surrogate halves are let through, as
// toModifiedUtf8 encodes each half of a pair on its own.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

JavaVM* javaVM() { return g_vm.load(); }

JNIEnv* currentEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    // Attaching helps only a detached thread; other results, such as an unsupported version, give
    // up.
    if (r != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("pebblewick-game"), nullptr};
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<EnvOut>(&env), &args) != JNI_OK) return nullptr;
    t_attachment.attached = true;
    return env;
}

std::string toModifiedUtf8(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size(), i = 0;
    while (i < n) {
        unsigned c = s[i];
        // These defaults stand for a bad byte: one U+FFFD, and decoding resumes at the very next
        // byte. E2 82 41 thus gives U+FFFD twice, then 'A'.
        unsigned cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            size_t need = c >= 0xC2 && c <= 0xDF   ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
            if (need && i + need <= n) {
                // Keeps the payload bits of the lead byte: for need 3 the mask is 0xFF >> 4 =
                // 0x0F.
                unsigned v = c & (0xFF >> (need + 1));
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    if ((s[i + k] & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (s[i + k] & 0x3F);
                }
                // Overlong forms, surrogates written as UTF-8 and values past U+10FFFF are not text.
                static const unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
                if (ok && v >= kMin[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        i += len;
        if (cp == 0) {
            out += "\xC0\x80";  // cannot occur from a C string, but keep the form exact
        } else if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 make the pair
            // D83D DE00, six bytes in all.
            cp -= 0x10000;
            appendUtf8(out, 0xD800 + (cp >> 10));
            appendUtf8(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendUtf8(out, cp);
        }
    }
    return out;
}

jstring newHostString(JNIEnv* env, const char* utf8) {
    if (!utf8) return nullptr;
    jstring s = env->NewStringUTF(toModifiedUtf8(utf8).c_str());
    if (!s) env->ExceptionClear();  // out of memory: the host gets null
    return s;
}

// True means the method was found and called, even if it threw.
bool JniHost::callStaticVoid(const char* method, const char* signature, const char* arg) {
    JNIEnv* env = currentEnv();
    jclass cls;
    jmethodID id;
    if (!env || !lookUp(env, method, signature, cls, id)) return false;
    jstring s = newHostString(env, arg);
    env->CallStaticVoidMethod(cls, id, s);  // a "()V" method ignores the extra argument
    clearThrown(env, method);
    if (s) env->DeleteLocalRef(s);
    // An attached native thread has no Java caller whose return would free local references, so
    // they would pile up until it detaches.
    env->DeleteLocalRef(cls);
    return true;
}

// nullopt means the question could not be asked; a method that threw counts as an answer of false.
std::optional<bool> JniHost::callStaticBool(const char* method, const char* signature) {
    JNIEnv* env = currentEnv();
    jclass cls;
    jmethodID id;
    if (!env || !lookUp(env, method, signature, cls, id)) return std::nullopt;
    jboolean r = env->CallStaticBooleanMethod(cls, id);
    bool threw = clearThrown(env, method);
    env->DeleteLocalRef(cls);
    return !threw && r == JNI_TRUE;
}

bool JniHost::openURL(const std::string& url) {
    JNIEnv* env = currentEnv();
    jclass cls;
    jmethodID id;
    if (!env || !lookUp(env, "openURL", "(Ljava/lang/String;)Z", cls, id)) return false;
    jstring s = newHostString(env, url.c_str());
    jboolean r = env->CallStaticBooleanMethod(cls, id, s);
    bool threw = clearThrown(env, "openURL");
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
    return !threw && r == JNI_TRUE;
}

JniHost& host() {
    static JniHost h;
    return h;
}

}  // namespace pw_jni

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    pw_jni::g_vm.store(vm);
    // Loaded from the host activity's class loader, so the class is found here if anywhere.
    if (jclass c = env->FindClass(AppActivityClassName)) {
        // The local reference dies when JNI_OnLoad returns; the global one outlives it and works
        // on every thread.
        pw_jni::g_hostClass = static_cast<jclass>(env->NewGlobalRef(c));
        env->DeleteLocalRef(c);
    } else {
        env->ExceptionClear();
    }
    setHostBridge(&pw_jni::host());
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    // A bridge installed by someone else in the meantime stays in place.
    if (hostBridge() == &pw_jni::host()) setHostBridge(nullptr);
    JNIEnv* env = nullptr;
    if (pw_jni::g_hostClass && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK)
        env->DeleteGlobalRef(pw_jni::g_hostClass);
    pw_jni::g_hostClass = nullptr;
    pw_jni::g_vm.store(nullptr);
}
