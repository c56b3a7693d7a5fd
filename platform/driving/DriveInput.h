#pragma once

#include <algorithm>
#include <cmath>

namespace cd {

// What the driver asks of a car for one physics step. Keyboard, gamepad, the on-screen
// controls, traffic drivers and scenario scripts all fill one; the car reads nothing else.
struct DriveInput {
    float steer = 0;    // -1 full left .. 1 full right
    float throttle = 0; // 0..1
    float brake = 0;    // 0..1; held at a standstill it selects reverse
    bool handbrake = false;

    // One axis for both pedals, as the "Vertical" axis gives them: up is throttle, down brake.
    static DriveInput FromAxes(float horizontal, float vertical, bool handbrake) {
        DriveInput in;
        in.steer = std::clamp(horizontal, -1.0f, 1.0f);
        in.throttle = std::clamp(vertical, 0.0f, 1.0f);
        in.brake = std::clamp(-vertical, 0.0f, 1.0f);
        in.handbrake = handbrake;
        return in;
    }

    // Two sources at once (a finger on the screen and a key): the stronger wins on each control.
    static DriveInput Strongest(const DriveInput& a, const DriveInput& b) {
        DriveInput in;
        in.steer = std::fabs(a.steer) >= std::fabs(b.steer) ? a.steer : b.steer;
        in.throttle = std::max(a.throttle, b.throttle);
        in.brake = std::max(a.brake, b.brake);
        in.handbrake = a.handbrake || b.handbrake;
        return in;
    }

    bool IsIdle() const { return steer == 0 && throttle == 0 && brake == 0 && !handbrake; }
};

} // namespace cd
