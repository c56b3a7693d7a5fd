/*
 * Draws uniform integers from one shared, fixed-seed engine, so each draw shifts the results of
 * later ones.
 */
#include "world/WorldRandom.h"

#include <random>

#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

std::mt19937& Engine() {
    static std::mt19937 engine(1225u);
    return engine;
}

StaticReset resetEngine([] { Engine().seed(1225u); });

} // namespace

// Both ends can come up; minInclusive must not exceed maxInclusive.
int WorldRandomRange(int minInclusive, int maxInclusive) {
    return std::uniform_int_distribution<int>(minInclusive, maxInclusive)(Engine());
}

} // namespace cd
