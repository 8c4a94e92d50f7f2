// Wall-clock seconds for the few things that need the real date (random seeds, ad intervals).
// Tests replace it so those become repeatable.
#pragma once
#include <cstdint>
#include <functional>

namespace twig {

int64_t wallClockSeconds();
int64_t wallClockMillis();
// Replace the clock; an empty function restores the system clock.
void setWallClock(std::function<int64_t()> millis);

}  // namespace twig
