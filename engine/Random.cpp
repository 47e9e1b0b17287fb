/*
 * Keeps one generator, made on first use; seedRandom replaces it at any time and so restarts the
 * sequence for all its users.
 */
#include "engine/Random.h"

#include <chrono>
#include <optional>
#include <utility>

namespace eng {
namespace {
std::optional<std::mt19937>& engineSlot() {
    static std::optional<std::mt19937> e;
    return e;
}
}  // namespace

void seedRandom(std::uint32_t seed) { engineSlot().emplace(seed); }

std::mt19937& randomEngine() {
    auto& e = engineSlot();
    if (!e) {
        // A machine without a usable random device still gets a source.
        std::uint32_t seed = 0;
        try {
            std::random_device rd;
            seed = rd();
        } catch (...) {
            seed = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        }
        e.emplace(seed);
    }
    return *e;
}

int randomInt(int lo, int hi) {
    // The distribution requires lo <= hi, so reversed bounds are swapped: (6, 1) draws from 1..6,
    // both ends included.
    if (lo > hi) std::swap(lo, hi);
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(randomEngine());
}

}  // namespace eng
