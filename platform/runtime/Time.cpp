/*
 * Forwards the static accessors to the current runtime's Clock, looked up on each call, with most
 * values narrowed from double to float. Calendar time stands apart: it comes from the system clock
 * or from a process-wide override.
 */
#include "platform/runtime/Time.h"

#include "platform/runtime/Runtime.h"

namespace cd {
namespace {
std::time_t utcOverride = 0;
}

float Time::deltaTime() {
    return static_cast<float>(Runtime::Current().clock().deltaTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(Runtime::Current().clock().unscaledDeltaTime);
}
float Time::fixedDeltaTime() {
    return static_cast<float>(Runtime::Current().clock().fixedDeltaTime);
}
float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    const Clock& c = Runtime::Current().clock();
    // Code run inside a fixed step sees the fixed clock, which time() then returns too.
    return c.inFixedStep ? c.fixedTime : c.time;
}
float Time::unscaledTime() {
    return static_cast<float>(Runtime::Current().clock().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(Runtime::Current().RealTime());
}
float Time::timeScale() {
    return static_cast<float>(Runtime::Current().clock().timeScale);
}
void Time::set_timeScale(float scale) {
    // A negative scale is stored as 0: -0.5 stops game time rather than reversing it.
    Runtime::Current().clock().timeScale = scale < 0 ? 0 : scale;
}
uint64_t Time::frameCount() {
    return Runtime::Current().clock().frameCount;
}
std::time_t Time::UtcNow() {
    // 0 means no override, so the epoch itself cannot be pinned.
    return utcOverride ? utcOverride : std::time(nullptr);
}
void Time::SetUtcOverride(std::time_t utc) {
    utcOverride = utc;
}

} // namespace cd
