#pragma once

#include <chrono>

namespace cd {

// The real clock of the window's frame loop: the time between frames, and the wait that keeps
// frames from coming faster than --fps-cap. (The runtime clamps a long frame to a third of a
// second, so a stall does not become one huge step.)
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(int fpsCap = 0) : fpsCap_(fpsCap) {}

    // Seconds since the previous frame began; 1/60 for the first frame.
    double BeginFrame();
    // Sleeps until the capped frame's time is up; returns at once without a cap.
    void WaitForCap() const;

private:
    int fpsCap_;
    Clock::time_point frameStart_{};
    bool started_ = false;
};

} // namespace cd
