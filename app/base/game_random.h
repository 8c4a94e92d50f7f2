// The random sources of the game. Each one mirrors what the phone build draws from, so the
// orders and chances behave the same: an unseeded shuffle engine, the C library's rand() after
// srand(time), a shared Mersenne Twister for chances, and fresh 32-bit values for park spots.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace pw {

// The engine behind the standard shuffle that takes no generator: one per process, never seeded,
// so its sequence of orders is the same in every run.
std::mt19937& shuffleEngine();
// Shuffles with shuffleEngine() the way that shuffle walks the list: from the front, each element
// swapped with one drawn from itself to the end.
void shuffleWithoutGenerator(std::vector<int32_t>& list);

// The shared Mersenne Twister of uniform integer draws (praise chances, level 7's object).
std::mt19937& sharedRandomEngine();
// Uniform integer in [lo, hi] from sharedRandomEngine().
int randomInt(int lo, int hi);

// The second pass of the shuffles: rand() mod n for n > 0; the raw rand() for 0 and 0 for a
// negative n, which have no range to draw from.
int randomBelow(int n);

// A fresh, unpredictable 32-bit value (getrandom), like the platform's arc4random.
uint32_t arc4random();

// Tests: the shuffle engine back to its state at process start.
void resetShuffleEngineForTests();

}  // namespace pw
