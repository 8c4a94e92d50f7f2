// How the library reaches the host activity's static methods, and the platform's URL opener.
// On the phone this is JNI (host/jni); on the desktop, the pebblewick program; in tests, a recorder.
// Every call is made on the game thread.
#pragma once
#include <optional>
#include <string>

class HostBridge {
public:
    virtual ~HostBridge() = default;
    // Calls a static void method taking no argument (arg == nullptr) or one string. The method is
    // looked up by name and JNI signature; returns false when it cannot be found (call skipped).
    virtual bool callStaticVoid(const char* method, const char* signature, const char* arg) = 0;
    // Calls a static method returning a boolean; std::nullopt when it cannot be found.
    virtual std::optional<bool> callStaticBool(const char* method, const char* signature) = 0;
    // Opens a link with the platform's URL opener, text unchanged; true when the device accepted it.
    virtual bool openURL(const std::string& url) = 0;
};

// The host in use; nullptr means no host (every call is skipped, queries answer false).
HostBridge* hostBridge();
void setHostBridge(HostBridge* host);

// The JNI class of the host activity, slash-separated (build setting PW_HOST_ACTIVITY_CLASS).
// The ad layer reads the second one; both hold the same name.
extern const char* AppActivityClassName;
extern const char* AppActivityClassName1;
