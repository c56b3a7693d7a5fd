#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/physics/Bounds.h"
#include "platform/physics/Collision.h"
#include "platform/runtime/Component.h"

namespace cd {

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

enum class ColliderShape { Box, Sphere, Capsule, Mesh, Plane };

// What a collider asks the world to build, in its object's unscaled local space. The world
// compares it before every step, so a changed field rebuilds the shape.
struct ColliderGeometry {
    ColliderShape shape = ColliderShape::Box;
    Vector3 center;
    Vector3 size;                      // box
    float radius = 0;                  // sphere, capsule
    float height = 0;                  // capsule, end to end
    int direction = 1;                 // capsule axis: 0 X, 1 Y, 2 Z
    std::span<const Vector3> vertices; // mesh
    std::span<const int> triangles;    // mesh, three vertex indices each
    std::string_view meshName;         // mesh, the built-in mesh asked for, if any
    uint32_t meshRevision = 0;
    bool convex = false;

    bool operator==(const ColliderGeometry& o) const {
        return shape == o.shape && center == o.center && size == o.size && radius == o.radius &&
               height == o.height && direction == o.direction &&
               vertices.data() == o.vertices.data() && vertices.size() == o.vertices.size() &&
               triangles.data() == o.triangles.data() && triangles.size() == o.triangles.size() &&
               meshName == o.meshName && meshRevision == o.meshRevision && convex == o.convex;
    }
};

// A shape in the physics world. Without a Rigidbody on its object or a parent it stands still
// (moving its transform moves it); with one it is part of that body. A trigger volume reports
// bodies entering and leaving it instead of stopping them.
class Collider : public Component {
    CD_COMPONENT(Collider, Component)
public:
    static void Reflect(Reflector<Collider>& r);
    ~Collider() override;

    bool isTrigger = false;

    // The world box around the shape as its object stands now; empty, at the object's
    // position, while the collider is off or refused.
    Bounds bounds() const;
    // The body this collider moves with: the nearest Rigidbody on its object or a parent.
    Rigidbody* attachedRigidbody() const;

    virtual ColliderGeometry geometry() const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class BulletScene;
    PhysicsWorld* world_ = nullptr;
    ColliderRecord* record_ = nullptr;
};

} // namespace cd
