#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/Runtime.h"

namespace cd {

// The platform's static services (input, the audio pause, quality, application requests)
// outlive any one Runtime. Each keeps a RuntimeWatch to notice that a new Runtime is running
// (a new test, a restarted game) and start that Runtime with fresh state and its own hooks.
//
// The watch ties a hook to the Runtime it was added to: when that Runtime is destroyed, its
// hooks go with it, and so does the token the watch holds weakly.
class RuntimeWatch {
public:
    RuntimeWatch() = default;
    // The hook runs in that phase of every frame of each Runtime the watch sees.
    RuntimeWatch(FramePhase phase, std::function<void()> hook)
        : phase_(phase), hook_(std::move(hook)) {}

    // True once per Runtime, on the first call under it; installs the hook then. False when
    // no Runtime exists.
    bool CheckNewRuntime();

private:
    FramePhase phase_ = FramePhase::Draw;
    std::function<void()> hook_;
    std::weak_ptr<int> token_;
};

} // namespace cd
