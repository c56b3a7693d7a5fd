/*
 * Carries a body's component calls over to its Bullet body and converts its axis locks to and from
 * text and JSON. Enabling registers the component with the physics scene, disabling or destroying
 * it takes it out, and the record in between leads to the Bullet body. Reads use that body as it
 * stands, while pushes first apply changed settings and then wake it. Without a record, velocities
 * read as zero and pushes do nothing.
 */
#include "platform/physics/Rigidbody.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"

namespace cd {

CD_REGISTER(Rigidbody)

namespace {

using RC = RigidbodyConstraints;

// In bit order, each combined name before its axes, so text reads "FreezeRotation" rather
// than its three axes.
constexpr std::pair<const char*, RC> kConstraintNames[] = {
    {"FreezeAll", RC::FreezeAll},
    {"FreezePosition", RC::FreezePosition},
    {"FreezePositionX", RC::FreezePositionX},
    {"FreezePositionY", RC::FreezePositionY},
    {"FreezePositionZ", RC::FreezePositionZ},
    {"FreezeRotation", RC::FreezeRotation},
    {"FreezeRotationX", RC::FreezeRotationX},
    {"FreezeRotationY", RC::FreezeRotationY},
    {"FreezeRotationZ", RC::FreezeRotationZ},
    {"None", RC::None},
};

// The match is exact, including case; `out` is left alone when no name fits.
bool ConstraintNamed(std::string_view name, RC& out) {
    for (const auto& [text, value] : kConstraintNames) {
        if (name == text) {
            out = value;
            return true;
        }
    }
    return false;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

// "FreezeRotationX | FreezeRotationZ", or one name.
bool ParseConstraints(std::string_view text, RC& out, std::string& error) {
    // Names are gathered in a local, so `out` changes only when the whole text is valid.
    // "FreezeRotationX | FreezeRotationZ" takes two rounds: the first cuts at the bar, the second
    // finds none, takes the rest and stops. Empty text or a trailing bar gives an empty name,
    // which is refused.
    RC result = RC::None;
    while (true) {
        size_t bar = text.find('|');
        std::string_view name = Trim(text.substr(0, bar));
        RC one;
        if (!ConstraintNamed(name, one)) {
            error = "unknown constraint \"" + std::string(name) +
                    "\" (None, FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, "
                    "FreezeRotation, FreezeAll)";
            return false;
        }
        result = result | one;
        if (bar == std::string_view::npos) {
            break;
        }
        text.remove_prefix(bar + 1);
    }
    out = result;
    return true;
}

// For reads and waking: settings changed since the last step are not applied first.
btRigidBody* BodyOf(const BodyRecord* record) {
    return record ? record->body.get() : nullptr;
}

// A body whose settings changed since the last step (made dynamic a moment ago, say) takes
// them now, so that a push given right after counts.
btRigidBody* Current(PhysicsWorld* world, BodyRecord* record) {
    if (!record) {
        return nullptr;
    }
    world->scene().RefreshSettings(*record);
    return record->body.get();
}

// Pushes move dynamic bodies only; a kinematic one follows its transform.
btRigidBody* Pushable(PhysicsWorld* world, BodyRecord* record) {
    // The refresh must come before the kinematic test, which looks at the applied flag: a body
    // made dynamic just now would otherwise still refuse the push.
    btRigidBody* body = Current(world, record);
    return body && !record->applied.isKinematic ? body : nullptr;
}

} // namespace

// Each accepted form ends in the same six axis bits, and on failure `d` keeps its former value.
void ValueTraits<RigidbodyConstraints>::FromJson(RigidbodyConstraints& d, const Json& j,
                                                 LoadContext& c) {
    std::string error;
    if (j.is_number_integer()) {
        auto bits = j.get<int64_t>();
        // Checked while still signed and 64 bits wide: narrowing first would turn -1 into a mask
        // with every bit set.
        if (bits < 0 || bits > int64_t(RC::FreezeAll)) {
            c.Fail("constraint bits " + std::to_string(bits) + " are outside 0..63");
            return;
        }
        d = RC(uint32_t(bits));
    } else if (j.is_string()) {
        if (!ParseConstraints(j.get<std::string>(), d, error)) {
            c.Fail(error);
        }
    } else if (j.is_array()) {
        // An item may itself join names with bars, and an empty list means no constraints.
        RC all = RC::None;
        for (const Json& item : j) {
            RC one;
            if (!item.is_string() || !ParseConstraints(item.get<std::string>(), one, error)) {
                // An empty error means the item was not a string, since the parser, which writes
                // the error, was then never called.
                c.Fail(error.empty() ? "constraints lists hold names" : error);
                return;
            }
            all = all | one;
        }
        d = all;
    } else {
        c.Fail("constraints are a name, names joined by '|', a list of names or a number");
    }
}

std::string ValueTraits<RigidbodyConstraints>::ToText(RigidbodyConstraints v) {
    if (v == RC::None) {
        return "None";
    }
    std::string text;
    uint32_t left = uint32_t(v);
    // Each name found clears its bits, so a combined name keeps its axes from being listed again.
    // Y position plus all rotation gives "FreezePositionY|FreezeRotation", which ParseConstraints
    // reads back to the same bits. None is left out because its zero bits would match any value.
    for (const auto& [name, value] : kConstraintNames) {
        if (value != RC::None && (left & uint32_t(value)) == uint32_t(value)) {
            if (!text.empty()) {
                text += '|';
            }
            text += name;
            left &= ~uint32_t(value);
        }
    }
    return text;
}

bool ValueTraits<RigidbodyConstraints>::FromText(RigidbodyConstraints& d, std::string_view t,
                                                 std::string& e) {
    return ParseConstraints(t, d, e);
}

void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
    CD_FIELDS(r, mass, drag, angularDrag, useGravity, isKinematic, constraints, centerOfMass);
    CD_OPS(r, WakeUp, Sleep);
}

Rigidbody::~Rigidbody() {
    // Covers a component destroyed while still registered, so that the scene keeps no pointer to
    // it.
    if (record_ && world_) {
        world_->scene().Remove(*this);
    }
}

void Rigidbody::OnEnable() {
    // The first body or collider to need the world creates it here, along with the hook that steps
    // it.
    world_ = &PhysicsWorld::Current();
    world_->scene().Add(*this);
}

void Rigidbody::OnDisable() {
    if (record_ && world_) {
        world_->scene().Remove(*this);
    }
}

Vector3 Rigidbody::velocity() const {
    const btRigidBody* body = BodyOf(record_);
    return body ? FromBt(body->getLinearVelocity()) : Vector3::zero();
}

// Bullet's axis locks hold against forces, not against a speed set outright.
void Rigidbody::set_velocity(const Vector3& v) {
    if (btRigidBody* body = Pushable(world_, record_)) {
        // A locked axis has factor 0: with factors (1, 0, 1), a velocity of (3, 5, 0) is set as
        // (3, 0, 0).
        body->setLinearVelocity(ToBt(v) * body->getLinearFactor());
        // Setting a velocity does not wake a sleeping Bullet body by itself.
        body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    const btRigidBody* body = BodyOf(record_);
    return body ? FromBt(body->getAngularVelocity()) : Vector3::zero();
}

void Rigidbody::set_angularVelocity(const Vector3& w) {
    if (btRigidBody* body = Pushable(world_, record_)) {
        body->setAngularVelocity(ToBt(w) * body->getAngularFactor());
        body->activate(true);
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    const btRigidBody* body = BodyOf(record_);
    if (!body) {
        return Vector3::zero();
    }
    // Bullet wants the offset from the centre of mass in world axes, and adds the spin's share to
    // the linear velocity. A body spinning at 2 rad/s with its centre still moves at 6 m/s at a
    // point 3 m from the axis.
    return FromBt(
        body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // Without a Bullet body the centre comes from the component's own field and the transform.
    const btRigidBody* body = BodyOf(record_);
    return body ? FromBt(body->getCenterOfMassPosition())
                : transform().TransformPoint(centerOfMass);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* body = Pushable(world_, record_);
    if (!body) {
        return;
    }
    // Bullet stores the inverse mass, and 0 there means immovable, so the mass-free modes then
    // push with nothing instead of dividing by zero.
    const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
    const btVector3 f = ToBt(force);
    // Forces add up until Bullet integrates them in a step; impulses change the velocity at once.
    // The mass-free modes multiply by the mass that Bullet divides out again: at mass 1000, an
    // acceleration of 2 becomes a force of 2000.
    switch (mode) {
    case ForceMode::Force:
        body->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        body->applyCentralForce(f * mass);
        break;
    case ForceMode::Impulse:
        body->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        body->applyCentralImpulse(f * mass);
        break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* body = Pushable(world_, record_);
    if (!body) {
        return;
    }
    btVector3 t = ToBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Mass-free modes turn the body the same whatever its inertia.
        const btMatrix3x3& inverse = body->getInvInertiaTensorWorld();
        if (std::fabs(inverse.determinant()) < SIMD_EPSILON) {
            return;
        }
        // Multiplying by the inertia cancels the inverse inertia Bullet applies later, leaving `t`
        // as the angular acceleration or change of spin. Both are in world axes.
        t = inverse.inverse() * t;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        body->applyTorque(t);
    } else {
        body->applyTorqueImpulse(t);
    }
    body->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                                   ForceMode mode) {
    btRigidBody* body = Pushable(world_, record_);
    if (!body) {
        return;
    }
    const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
    // The arm runs from the centre of mass, not the object's origin. A push of 10 N at right
    // angles to a 2 m arm also turns the body with 20 N·m; one in line with the centre does not
    // turn it.
    const btVector3 arm = ToBt(worldPoint) - body->getCenterOfMassPosition();
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        body->applyForce(f, arm);
        break;
    // Only the mass is cancelled here, for the centre's motion; the turn still depends on the
    // body's inertia.
    case ForceMode::Acceleration:
        body->applyForce(f * mass, arm);
        break;
    case ForceMode::Impulse:
        body->applyImpulse(f, arm);
        break;
    case ForceMode::VelocityChange:
        body->applyImpulse(f * mass, arm);
        break;
    }
    body->activate(true);
}

void Rigidbody::MovePosition(const Vector3& position) {
    // Only notes the target in the record, so a second call before it is used replaces the first.
    // Position and rotation are held apart, and either may be set alone.
    if (record_) {
        record_->movePosition = position;
    }
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (record_) {
        record_->moveRotation = rotation;
    }
}

void Rigidbody::Sleep() {
    btRigidBody* body = Pushable(world_, record_);
    if (!body) {
        return;
    }
    // Speeds are cleared first, or the body would resume its old motion on waking.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = BodyOf(record_)) {
        // Forced, because Bullet otherwise ignores the request for static and kinematic bodies;
        // those are reached here since BodyOf does not filter them out.
        body->activate(true);
    }
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = BodyOf(record_);
    // A body that Bullet merely considers ready for sleep still counts as awake, and so does one
    // without a Bullet body.
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

} // namespace cd
