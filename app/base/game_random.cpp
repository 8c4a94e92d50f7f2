/*
 * Keeps the game's random sources apart, so draws from one do not shift the sequence of another.
 * Shuffles and uniform draws each own a Mersenne Twister that lives for the whole process,
 * randomBelow() uses the C library's rand() state, and arc4random() asks the kernel on each call.
 */
#include "app/base/game_random.h"

#include <sys/random.h>

#include <cstdlib>
#include <utility>

namespace pw {

std::mt19937& shuffleEngine() {
    static std::mt19937 engine;  // default seed on purpose: the order repeats from run to run
    return engine;
}

void shuffleWithoutGenerator(std::vector<int32_t>& list) {
    // An empty list must stop here, since end() - 1 below would be invalid.
    if (list.size() < 2) return;
    std::uniform_int_distribution<std::ptrdiff_t> pick;
    using Range = std::uniform_int_distribution<std::ptrdiff_t>::param_type;
    auto first = list.begin();
    auto last = list.end() - 1;
    // For four elements d runs 3, 2, 1; the last one has nothing left to swap with.
    for (std::ptrdiff_t d = std::ptrdiff_t(list.size()) - 1; first < last; ++first, --d) {
        std::ptrdiff_t i = pick(shuffleEngine(), Range(0, d));
        if (i != 0) std::swap(*first, *(first + i));
    }
}

std::mt19937& sharedRandomEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Both ends can come up; lo must not exceed hi.
int randomInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(sharedRandomEngine()); }

int randomBelow(int n) {
    if (n == 0) return std::rand();
    if (n < 0) return 0;
    return std::rand() % n;
}

uint32_t arc4random() {
    uint32_t v = 0;
    auto* p = reinterpret_cast<unsigned char*>(&v);
    size_t got = 0;
    while (got < sizeof v) {
        ssize_t n = getrandom(p + got, sizeof v - got, 0);
        if (n <= 0) break;
        got += size_t(n);
    }
    if (got < sizeof v) {
        static std::random_device device;  // getrandom is always there on our kernels; just in case
        v = device();
    }
    return v;
}

void resetShuffleEngineForTests() { shuffleEngine().seed(std::mt19937::default_seed); }

}  // namespace pw
