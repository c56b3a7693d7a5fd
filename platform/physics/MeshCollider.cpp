/*
 * Turns the component's settings into the ColliderGeometry that describes its shape. geometry()
 * copies out either the component's own lists or a shared built-in mesh looked up by name. SetMesh
 * raises a revision that travels with each copy, so replaced lists can be told from the old ones
 * by one number.
 */
#include "platform/physics/MeshCollider.h"

namespace cd {

CD_REGISTER(MeshCollider)

namespace {

MeshCollider::BuiltInMesh MakePlane() {
    // The order 0, 2, 1 makes (v2 - v0) x (v1 - v0) point to +y.
    return {{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}};
}

MeshCollider::BuiltInMesh MakeQuad() {
    return {{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
            {0, 2, 1, 0, 3, 2}};
}

MeshCollider::BuiltInMesh MakeCube() {
    MeshCollider::BuiltInMesh m;
    for (int i = 0; i < 8; ++i) {
        // Corner 5 (binary 101) becomes (0.5, -0.5, 0.5).
        m.vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    }
    // Two triangles per face; corner i has x from bit 0, y from bit 1, z from bit 2.
    m.triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                   2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return m;
}

} // namespace

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
    CD_FIELDS(r, vertices, triangles, mesh, convex);
}

const MeshCollider::BuiltInMesh* MeshCollider::FindBuiltInMesh(std::string_view name) {
    // All three are built on the first call and never change, so returned pointers stay valid
    // between calls.
    static const BuiltInMesh plane = MakePlane();
    static const BuiltInMesh quad = MakeQuad();
    static const BuiltInMesh cube = MakeCube();
    if (name == "Plane") {
        return &plane;
    }
    if (name == "Quad") {
        return &quad;
    }
    if (name == "Cube") {
        return &cube;
    }
    return nullptr;
}

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    ++revision_;
}

ColliderGeometry MeshCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::Mesh;
    g.convex = convex;
    g.meshRevision = revision_;
    // Own vertices win over a name, even when `triangles` is empty.
    if (vertices.empty() && !mesh.empty()) {
        g.meshName = mesh;
        // An unknown name leaves both lists empty, with only meshName set.
        if (const BuiltInMesh* builtIn = FindBuiltInMesh(mesh)) {
            g.vertices = builtIn->vertices;
            g.triangles = builtIn->triangles;
        }
        return g;
    }
    g.vertices = vertices;
    g.triangles = triangles;
    return g;
}

} // namespace cd
