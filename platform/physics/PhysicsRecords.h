#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/BulletCommon.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeFactory.h"

namespace cd {

class GameObject;
struct BodyRecord;

// Which record a Bullet object stands for. It travels in the object's user indices (slot,
// generation); a handle whose slot was reused since reads as nothing.
struct ObjectHandle {
    int slot = -1;
    int generation = 0;
};

// The world's side of one collider that is switched on. The fields every step reads come
// first, so that checking a collider touches as little memory as possible.
struct ColliderRecord {
    Collider* collider = nullptr;
    const GameObject* owner = nullptr; // the collider's object
    BodyRecord* body = nullptr;        // the body it moves with; null for a static collider
    // The transform chain as last placed: to the root for a static collider, up to the body's
    // object for one on a body.
    uint64_t stamp = 0;
    uint32_t serial = 0; // order of switching on: sorts pairs and query results
    int layer = 0;
    bool isTrigger = false;
    // Its object was static when it was switched on: it is not checked for changes each step.
    bool staticOwner = false;
    bool watched = false; // in the scene's list of colliders checked before each step
    // As last built; compared before each step.
    ColliderGeometry geometry;
    BuiltShape shape; // empty while refused
    Vector3 scale;

    std::string meshName; // geometry.meshName points here, not into the component
    std::string refusal;  // the last reason logged, so a refusal is logged once
    // Its own Bullet object: static solids and every trigger. Solids on a body are children
    // of the body's compound shape instead.
    std::unique_ptr<btCollisionObject> object;
    ObjectHandle handle;
    int childIndex = -1;     // in the body's compound
    btTransform localToBody; // shape pose in the body's centre-of-mass frame

    bool built() const { return shape.shape != nullptr; }
};

// The body's fields as last applied, so a change made by game code is noticed.
struct BodySettings {
    float mass = 0;
    float drag = 0;
    float angularDrag = 0;
    bool useGravity = false;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 centerOfMass;
    float step = 0;
    bool operator==(const BodySettings&) const = default;
};

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    uint32_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    // Several colliders, or one off the centre of mass, make a compound; a single centred one
    // is the body's shape itself, which Bullet handles faster.
    std::unique_ptr<btCompoundShape> compound;
    bool usesCompound = true;
    // Shapes of colliders that left: Bullet's shape may point at them until the next rebuild.
    std::vector<BuiltShape> retired;
    std::vector<ColliderRecord*> solids;   // compound children, by index
    std::vector<ColliderRecord*> triggers; // own objects that follow the body
    BodySettings applied;
    float validMass = 1;
    float refusedMass = std::numeric_limits<float>::quiet_NaN(); // logged once per value
    int layer = 0;
    uint64_t stamp = 0;
    bool shapeDirty = true;
    bool inWorld = false;
    ObjectHandle handle;
    btVector3 comOffset{0, 0, 0}; // centre of mass in the object's space, scale applied
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    // The rotation last written to the transform and the Bullet basis it came from: a body
    // that did not turn in the step is written back without converting its basis again.
    btMatrix3x3 writtenBasis = btMatrix3x3::getIdentity();
    Quaternion writtenRotation = Quaternion::identity();
    // The pose its triggers were last moved to; false while one of them needs placing anew.
    btTransform followedPose;
    bool triggersFollow = false;
    // Velocities and centre as the step began: a hit's speed is the speed before it.
    btVector3 stepLinear{0, 0, 0};
    btVector3 stepAngular{0, 0, 0};
    btVector3 stepCentre{0, 0, 0};
};

} // namespace cd
