#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/Math.h"

namespace cd {

class Rigidbody;
class VehicleWheel;

// A car body riding on wheels that are rays: Bullet's raycast vehicle on the body of a
// Rigidbody. Each wheel casts down from its suspension mount; the springs hold the body up and
// the tyres push it along, turn it and brake it. Game code never sees Bullet: it sets
// steering, engine force and brakes per wheel, before each step.
class RaycastVehicle {
public:
    struct Mount {
        const VehicleWheel* wheel = nullptr;
        Vector3 centre; // the wheel's centre at rest, from the car's origin in its own axes
    };

    RaycastVehicle();
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    enum class State {
        Driving, // the wheels carry the body this step
        Held,    // the body is kinematic or switched off: moved by code, not by its wheels
        NoBody,  // the body has no solid collider in the world to ride on the wheels
    };
    // Puts the wheels under the body, or follows it after the physics world rebuilt it.
    State Track(Rigidbody& body, const std::vector<Mount>& mounts);
    void Release();

    int wheelCount() const;
    void SetSteering(int wheel, float degrees);
    void SetEngineForce(int wheel, float newtons);
    // Brakes with that force this step (the vehicle takes an impulse).
    void SetBrake(int wheel, float newtons, float stepSeconds);
    void SetFrictionSlip(int wheel, float slip);
    bool WheelOnGround(int wheel) const;
    // The tyre's pose in the world: suspension, steering and spin applied.
    void WheelPose(int wheel, Vector3& position, Quaternion& rotation) const;
    // How far each spring is compressed below its rest length, metres.
    float SuspensionCompression(int wheel) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cd
