#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The vehicle of the character-and-vehicle demo: an arcade mover with no wheels or physics.
// Move() takes steering (-1..1), acceleration (0..1), a foot brake (-1..0: pressed below 0,
// which reverses once stopped) and a handbrake (0..1); every physics step the object goes
// along its forward axis at its speed and turns with the steering while it rolls.
class ArcadeVehicle : public Component {
    CD_COMPONENT(ArcadeVehicle, Component)
public:
    float maxSpeed = 20;       // m/s forwards
    float maxReverse = 6;      // m/s backwards
    float acceleration = 6;    // m/s²
    float braking = 12;        // m/s², the foot brake
    float handbrakeDecel = 20; // m/s²
    float rolling = 1.5f;      // m/s², slowing with no pedal pressed
    float turnRate = 60;       // degrees a second at full lock

    // ---- state
    float speed = 0; // m/s along its forward axis

    static void Reflect(Reflector<ArcadeVehicle>& r);
    void Start() override;
    void FixedUpdate() override;

    void Move(float steering, float accel, float footBrake, float handbrake);
    // How fast the object really travels (m/s), whatever moves it.
    float ReportedVelocity() const { return reported_; }

private:
    float steering_ = 0;
    float accel_ = 0, footBrake_ = 0, handbrake_ = 0;
    Vector3 last_;
    bool hasLast_ = false;
    float reported_ = 0;
};

} // namespace cd
