/*
 * Turns stored pedal and steering inputs into motion once per physics step. Move() only clamps and
 * keeps the inputs, which stay in force until its next call; FixedUpdate() then changes the signed
 * speed, turns the object and shifts its position. The measured velocity is kept apart from that
 * speed.
 */
#include "platform/demo/ArcadeVehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Time.h"

namespace cd {

CD_REGISTER(ArcadeVehicle)

void ArcadeVehicle::Reflect(Reflector<ArcadeVehicle>& r) {
    r.Field("maxSpeed", &ArcadeVehicle::maxSpeed)
        .Field("maxReverse", &ArcadeVehicle::maxReverse)
        .Field("acceleration", &ArcadeVehicle::acceleration)
        .Field("braking", &ArcadeVehicle::braking)
        .Field("handbrakeDecel", &ArcadeVehicle::handbrakeDecel)
        .Field("rolling", &ArcadeVehicle::rolling)
        .Field("turnRate", &ArcadeVehicle::turnRate)
        .Field("speed", &ArcadeVehicle::speed);
}

void ArcadeVehicle::Start() {
    last_ = transform().position();
    hasLast_ = true;
}

void ArcadeVehicle::Move(float steering, float accel, float footBrake, float handbrake) {
    steering_ = std::clamp(steering, -1.0f, 1.0f);
    accel_ = std::clamp(accel, 0.0f, 1.0f);
    footBrake_ = std::clamp(footBrake, -1.0f, 0.0f);
    handbrake_ = std::clamp(handbrake, 0.0f, 1.0f);
}

void ArcadeVehicle::FixedUpdate() {
    float dt = Time::fixedDeltaTime();
    Vector3 now = transform().position();
    if (hasLast_ && dt > 0) {
        // last_ was taken before the previous step's own move, so the distance covers that move
        // and whatever else shifted the object since: 0.4 m in 0.02 s reports 20 m/s.
        reported_ = Vector3::Distance(now, last_) / dt;
    }
    if (accel_ > 0) {
        speed += accel_ * acceleration * dt;
    } else if (footBrake_ < 0) {
        // Braking while rolling forwards, then reversing.
        speed += footBrake_ * (speed > 0 ? braking : acceleration) * dt;
    } else {
        // Stopping at zero keeps slowing from turning into motion the other way.
        speed =
            speed > 0 ? std::max(0.0f, speed - rolling * dt) : std::min(0.0f, speed + rolling * dt);
    }
    if (handbrake_ > 0) {
        float cut = handbrake_ * handbrakeDecel * dt;
        speed = speed > 0 ? std::max(0.0f, speed - cut) : std::min(0.0f, speed + cut);
    }
    speed = std::clamp(speed, -maxReverse, maxSpeed);
    if (std::fabs(speed) > 0.1f) {
        // The sign flips in reverse, so the same lock swings the nose the opposite way.
        float turn = steering_ * turnRate * dt * (speed > 0 ? 1.0f : -1.0f);
        transform().Rotate(Vector3{0, turn, 0});
    }
    transform().set_position(transform().position() + transform().forward() * (speed * dt));
    last_ = now;
}

} // namespace cd
