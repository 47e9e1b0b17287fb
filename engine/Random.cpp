#include "engine/Random.h"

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
        std::random_device rd;
        e.emplace(rd());
    }
    return *e;
}

int randomInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(randomEngine());
}

}  // namespace eng
