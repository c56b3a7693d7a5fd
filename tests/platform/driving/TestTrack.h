#pragma once

#include <memory>
#include <string>

#include "platform/driving/PlayerCarController.h"
#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"

namespace cd::test {

// The test ground loaded in a Runtime of its own, stepped a frame (1/60 s) at a time, as the
// game's headless backend does.
class TestTrack {
public:
    TestTrack() {
        runtime_ = std::make_unique<Runtime>();
        loaded_ = runtime_->LoadSceneNow("TestTrack");
    }

    bool loaded() const { return loaded_; }
    Runtime& runtime() { return *runtime_; }

    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) {
            runtime_->Frame(1.0 / 60);
        }
    }

    PlayerCarController* car() { return PlayerCarController::Active(); }

private:
    std::unique_ptr<Runtime> runtime_;
    bool loaded_ = false;
};

} // namespace cd::test
