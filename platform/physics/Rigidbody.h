#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/ValueType.h"

namespace cd {

class PhysicsWorld;
struct BodyRecord;

enum class ForceMode {
    Force,          // newtons, spread over the step
    Acceleration,   // m/s², spread over the step, whatever the mass
    Impulse,        // N·s, at once
    VelocityChange, // m/s, at once, whatever the mass
};

// Axes a body may not move along or turn about, in world space. Combine with |.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = 0x7,
    FreezeRotation = 0x38,
    FreezeAll = 0x3f,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
    return (uint32_t(set) & uint32_t(bits)) != 0;
}

// Scene files write constraints as a name ("FreezeRotation"), names joined by '|', a list
// of names, or the bit number.
template <> struct ValueTraits<RigidbodyConstraints> : PlainTraits<RigidbodyConstraints> {
    static std::string Name() { return "RigidbodyConstraints"; }
    static void FromJson(RigidbodyConstraints& d, const Json& j, LoadContext& c);
    static std::string ToText(RigidbodyConstraints v);
    static bool FromText(RigidbodyConstraints& d, std::string_view t, std::string& e);
};

// A body moved by the physics world: its colliders and those of its child objects (down to the
// next body) move with it as one. The fields are read before every step, so changes made by
// game code or scene data take effect at the next step.
class Rigidbody : public Component {
    CD_COMPONENT(Rigidbody, Component)
public:
    static void Reflect(Reflector<Rigidbody>& r);
    ~Rigidbody() override;

    float mass = 1; // kg
    // Air resistance: each step divides the speed by (1 + drag × step length).
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by its transform (placed) and MovePosition and MoveRotation (travels); forces
    // do not move it. Switching either way leaves it at rest.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 centerOfMass; // where the body turns, in the object's local space

    // Velocities in world space; angular velocity in radians per second.
    Vector3 velocity() const;
    void set_velocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void set_angularVelocity(const Vector3& w);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 worldCenterOfMass() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    // A kinematic body travels to the pose during the next step, pushing what is in its way
    // and reporting its speed in hits; a dynamic one is placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class BulletScene;
    PhysicsWorld* world_ = nullptr;
    BodyRecord* record_ = nullptr;
};

} // namespace cd
