#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BulletCommon.h"
#include "platform/physics/Collider.h"

namespace cd {

// A Bullet shape built from a collider's geometry, with what it points into.
struct BuiltShape {
    struct MeshStorage {
        std::vector<btScalar> vertices;
        std::vector<int> indices;
        std::unique_ptr<btTriangleIndexVertexArray> array;
    };

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshStorage> mesh; // triangle meshes only; the shape reads it
    // Where the shape's own origin sits in the object's space, scale applied.
    btVector3 center{0, 0, 0};
};

// Builds the shape at the object's world scale. Returns false, with the reason, for a shape
// the world refuses: a size that is not positive, a broken mesh, or a shape the role cannot
// take (a concave mesh or a plane moving with a body, a concave mesh as a trigger). A mesh
// collider given no mesh yet builds nothing and leaves the error empty.
bool BuildShape(const ColliderGeometry& geometry, const Vector3& scale, bool onBody, bool trigger,
                BuiltShape& out, std::string& error);

} // namespace cd
