#pragma once

#include <array>
#include <cstddef>

namespace cd {

// The last few seconds of frame timings, for the developer overlay's graphs.
class FrameStats {
public:
    static constexpr size_t kSamples = 240;

    struct Series {
        std::array<float, kSamples> values{}; // milliseconds, oldest first from `next`
        size_t next = 0;
        size_t count = 0;

        void Add(float ms);
        float Average() const;
        float Max() const;
        float Last() const;
    };

    Series frame;   // the whole frame, present to present
    Series update;  // the game's own frame: scripts, physics, scene changes
    Series physics; // the fixed steps of the frame
    Series draw;    // drawing the world and the widgets
};

} // namespace cd
