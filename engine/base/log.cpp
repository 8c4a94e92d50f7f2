/*
 * Formats a line, then hands it to stderr if enabled and to the registered sinks in id order. One
 * mutex guards the settings shared by all threads.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace twig {
namespace {
std::mutex g_mutex;
std::map<int, LogSink> g_sinks;
int g_nextId = 1;
bool g_stderr = true;
}  // namespace

void log(const char* tag, const char* fmt, ...) {
    char buf[2048];
    va_list args;
    va_start(args, fmt);
    // Longer lines are cut to 2047 characters.
    vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    std::map<int, LogSink> sinks;
    bool toStderr;
    {
        // The sinks are copied so they run unlocked; one that logs or removes itself would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        sinks = g_sinks;
        toStderr = g_stderr;
    }
    if (toStderr) std::fprintf(stderr, "[%s] %s\n", tag, buf);
    for (auto& [id, sink] : sinks) sink(tag, buf);
}

int addLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int id = g_nextId++;
    g_sinks[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sinks.erase(id);
}

void setLogToStderr(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stderr = on;
}

}  // namespace twig
