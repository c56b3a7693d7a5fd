#pragma once

#include <cstdint>
#include <ctime>

namespace cd {

// The frame clock. Scaled time stands still at time scale 0; real time always runs.
struct Clock {
    double time = 0;         // game time since launch, scaled
    double unscaledTime = 0; // real time since launch, as the frames counted it
    double deltaTime = 0;    // this frame's scaled delta (the fixed step inside FixedUpdate)
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// Static access to the running game's clock.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void set_timeScale(float scale);
    static uint64_t frameCount();
    // Calendar time in UTC (seconds since the epoch); scenarios may pin it.
    static std::time_t UtcNow();
    static void SetUtcOverride(std::time_t utc); // 0 restores the system clock
};

} // namespace cd
