/*
 * Reads the system clock in milliseconds unless a replacement function is set, which then supplies
 * both readings.
 */
#include "engine/base/clock.h"

#include <chrono>

namespace twig {
namespace {
std::function<int64_t()>& override() {
    static std::function<int64_t()> fn;
    return fn;
}
}  // namespace

int64_t wallClockMillis() {
    if (override()) return override()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Whole seconds, with the remainder dropped: 1999 ms gives 1.
int64_t wallClockSeconds() { return wallClockMillis() / 1000; }

void setWallClock(std::function<int64_t()> millis) { override() = std::move(millis); }

}  // namespace twig
