/*
 * Times frames from start to start on a steady clock; WaitForCap counts from the start BeginFrame
 * stored.
 */
#include "platform/desktop/FramePacer.h"

#include <thread>

namespace cd {

double FramePacer::BeginFrame() {
    Clock::time_point now = Clock::now();
    double delta = 1.0 / 60.0;
    if (started_) {
        delta = std::chrono::duration<double>(now - frameStart_).count();
    }
    frameStart_ = now;
    started_ = true;
    return delta;
}

void FramePacer::WaitForCap() const {
    if (fpsCap_ <= 0 || !started_) {
        return;
    }
    // A cap of 50 gives 20 ms; if the frame already took longer, sleep_until returns at once.
    auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fpsCap_));
    std::this_thread::sleep_until(frameStart_ + period);
}

} // namespace cd
