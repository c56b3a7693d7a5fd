/*
 * Keeps each timing series in a fixed ring, where Add overwrites the oldest sample once full.
 */
#include "platform/desktop/FrameStats.h"

#include <algorithm>

namespace cd {

void FrameStats::Series::Add(float ms) {
    values[next] = ms;
    next = (next + 1) % kSamples;
    count = std::min(count + 1, kSamples);
}

float FrameStats::Series::Average() const {
    if (count == 0) {
        return 0;
    }
    float sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // Steps back from the newest sample; adding kSamples first keeps the unsigned index from
        // wrapping below zero: next = 0, i = 0 gives 239.
        sum += values[(next + kSamples - 1 - i) % kSamples];
    }
    return sum / static_cast<float>(count);
}

float FrameStats::Series::Max() const {
    float best = 0;
    for (size_t i = 0; i < count; ++i) {
        best = std::max(best, values[(next + kSamples - 1 - i) % kSamples]);
    }
    return best;
}

float FrameStats::Series::Last() const {
    return count ? values[(next + kSamples - 1) % kSamples] : 0;
}

} // namespace cd
