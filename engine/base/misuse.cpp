/*
 * Formats and logs a misuse the first time its kind turns up, and remembers the kinds already told
 * in a set.
 */
#include "engine/base/misuse.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/log.h"

namespace twig {
namespace {
std::mutex g_lock;
std::set<std::string>& told() {
    static std::set<std::string> kinds;
    return kinds;
}
}  // namespace

void reportMisuse(const char* kind, const char* fmt, ...) {
    {
        // The lock is gone before log() runs, so a sink that reports a misuse itself cannot
        // deadlock on it.
        std::lock_guard<std::mutex> hold(g_lock);
        if (!told().insert(kind).second) return;
    }
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    log("twig", "%s (told once)", text);
}

void forgetMisuseReports() {
    std::lock_guard<std::mutex> hold(g_lock);
    told().clear();
}

}  // namespace twig
