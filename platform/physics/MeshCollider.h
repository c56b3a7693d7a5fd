#pragma once

#include <string>
#include <vector>

#include "platform/physics/Collider.h"

namespace cd {

// A triangle mesh: roads, ground, kerbs. Its triangles come from `vertices` and `triangles`,
// or, when those are empty, from the built-in mesh named by `mesh` ("Plane": 10 × 10 m
// facing up, "Quad": 1 × 1 m facing back, "Cube": 1 m). A mesh that moves with a body or
// acts as a trigger must be `convex`: it then collides as the hull of its vertices.
class MeshCollider : public Collider {
    CD_COMPONENT(MeshCollider, Collider)
public:
    static void Reflect(Reflector<MeshCollider>& r);

    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::string mesh;
    bool convex = false;

    // Replaces the triangles; the world rebuilds the shape before the next step. Editing the
    // lists in place needs this call too, as the world does not compare their contents.
    void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles);

    ColliderGeometry geometry() const override;

    struct BuiltInMesh {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
    };
    static const BuiltInMesh* FindBuiltInMesh(std::string_view name);

private:
    uint32_t revision_ = 0;
};

} // namespace cd
