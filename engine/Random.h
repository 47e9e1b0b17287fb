#pragma once
// The engine-wide random source: one std::mt19937, seeded once at first use
// from the system's random device unless a host or a test seeds it first.
#include <cstdint>
#include <random>

namespace eng {

void seedRandom(std::uint32_t seed);
std::mt19937& randomEngine();
// A uniform integer in [lo, hi].
int randomInt(int lo, int hi);

}  // namespace eng
