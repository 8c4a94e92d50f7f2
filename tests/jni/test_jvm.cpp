/*
 * Starts a single Java VM for the test process, first compiling the Java test classes if they are
 * out of date, and gives tests class references and string conversion on top of it. jvm() builds
 * the shared Jvm on its first call and returns that same object from then on, so a failed start is
 * also kept, with the reason in `error`. findClass() goes through jvm() and so may itself start
 * the VM, while toStd() works on the env it is given.
 */
#include "tests/jni/test_jvm.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/base/host_bridge.h"

extern char** environ;

namespace fs = std::filesystem;

namespace pw_jni_test {
namespace {

// A class file missing or older than its source.
bool stale(const char* slashClass, const char* source) {
    // The slash form of a class name doubles as a relative path: "a/b/C" is looked for at
    // a/b/C.class under PW_JNI_CLASSES.
    fs::path cls = fs::path(PW_JNI_CLASSES) / (std::string(slashClass) + ".class");
    std::error_code ec;
    return !fs::exists(cls, ec) || fs::last_write_time(cls, ec) < fs::last_write_time(source, ec);
}

bool compileHostActivity(std::string& error) {
    // The ctest fixture compiles them; a test program run by hand after an edit does it here.
    if (!stale(PW_HOST_ACTIVITY_CLASS, PW_JNI_JAVA_SOURCE) && !stale(PW_JNI_PHONE_CLASS, PW_JNI_PHONE_SOURCE))
        return true;
    fs::path cls = fs::path(PW_JNI_CLASSES) / (std::string(PW_HOST_ACTIVITY_CLASS) + ".class");
    std::vector<std::string> args = {PW_JAVAC,           "-encoding",        "UTF-8", "-d", PW_JNI_CLASSES,
                                     PW_JNI_JAVA_SOURCE, PW_JNI_PHONE_SOURCE};
    // posix_spawn takes a null-terminated array of mutable pointers. These point into the strings
    // of `args`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, PW_JAVAC, nullptr, nullptr, argv.data(), environ) != 0) {
        error = "cannot start " PW_JAVAC;
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A successful spawn only means that a child was made, so the compiler's exit code and the
    // class file are checked too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(cls)) {
        error = "javac failed on " PW_JNI_JAVA_SOURCE;
        return false;
    }
    return true;
}

}  // namespace

Jvm& jvm() {
    static Jvm j = [] {
        Jvm r;
        if (!compileHostActivity(r.error)) return r;
        std::string classPath = std::string("-Djava.class.path=") + PW_JNI_CLASSES;
        std::string library = std::string("-Dpebblewick.jni.library=") + PW_JNI_LIBRARY;
        std::vector<std::string> opts = {
            classPath, library, "-Xrs", "-Xmx128m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1", "-Xss2m"};
        std::vector<JavaVMOption> options;
        // Each option points into a string of `opts`, so `opts` must not grow or go away before
        // JNI_CreateJavaVM returns.
        for (auto& o : opts) options.push_back({o.data(), nullptr});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = jint(options.size());
        args.options = options.data();
        // With JNI_FALSE an option the VM does not know makes its creation fail instead of being
        // skipped.
        args.ignoreUnrecognized = JNI_FALSE;
        if (JNI_CreateJavaVM(&r.vm, reinterpret_cast<void**>(&r.env), &args) != JNI_OK) {
            r.error = "JNI_CreateJavaVM failed";
            return r;
        }
        jclass c = r.env->FindClass(PW_HOST_ACTIVITY_CLASS);
        if (!c) {
            r.env->ExceptionDescribe();
            r.env->ExceptionClear();
            r.error = "class " PW_HOST_ACTIVITY_CLASS " not found in " PW_JNI_CLASSES;
            return r;
        }
        // The global reference stays valid across calls and threads, which a local one does not.
        r.host = static_cast<jclass>(r.env->NewGlobalRef(c));
        r.env->DeleteLocalRef(c);
        // The first static call initialises the class: its System.load runs JNI_OnLoad.
        jmethodID take = r.env->GetStaticMethodID(r.host, "takeCalls", "()[Ljava/lang/String;");
        jobject none = take ? r.env->CallStaticObjectMethod(r.host, take) : nullptr;
        // Looking up a static method already initialises the class, so a failed library load can
        // show up as a null `take` as well as in the call; this check covers both.
        if (r.env->ExceptionCheck()) {
            r.env->ExceptionDescribe();
            r.env->ExceptionClear();
            r.error = "HostActivity failed to load " PW_JNI_LIBRARY;
            return r;
        }
        if (none) r.env->DeleteLocalRef(none);
        r.bridgeAfterLoad = hostBridge();
        return r;
    }();
    return j;
}

jclass findClass(const char* slashName) {
    JNIEnv* env = jvm().env;
    if (!env) return nullptr;
    jclass c = env->FindClass(slashName);
    if (!c) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        return nullptr;
    }
    // The caller owns this reference; nothing here deletes it.
    auto global = static_cast<jclass>(env->NewGlobalRef(c));
    env->DeleteLocalRef(c);
    return global;
}

std::string toStd(JNIEnv* env, jstring s) {
    if (!s) return "<null>";
    const char* p = env->GetStringUTFChars(s, nullptr);
    std::string out = p;  // callers only pass ASCII here
    env->ReleaseStringUTFChars(s, p);
    return out;
}

}  // namespace pw_jni_test
