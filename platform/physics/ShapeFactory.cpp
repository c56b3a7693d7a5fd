/*
 * Turns a collider's geometry and its object's world scale into a Bullet shape, or into a sentence
 * saying why it cannot. The entry point at the bottom clears the result, rejects non-finite input,
 * places the centre and hands over to one builder per shape kind. A builder checks the authored
 * numbers first and the scaled ones second, so the message blames either the collider or the
 * object's scale. The shape is stored only once its checks have passed, so a refusal leaves it
 * null.
 */
#include "platform/physics/ShapeFactory.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/ValueType.h"

namespace cd {
namespace {

// Bullet keeps a thin skin around convex shapes for robust contacts; on small shapes it must
// stay well inside them or the box would shrink to nothing.
constexpr btScalar kMaxMargin = 0.04f;
// A hull's skin lies outside its points, unlike a box's, so this is kept small to limit how much
// the hull grows.
constexpr btScalar kHullMargin = 0.01f;

// Mirrored objects have negative scale; sizes need only its magnitude.
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The finite test matters after scaling too: a product that overflows to infinity is refused just
// like one that underflows to zero.
bool Positive(float v) {
    return std::isfinite(v) && v > 0;
}

std::string Text(float v) {
    return detail::FloatText(v);
}
std::string Text(const Vector3& v) {
    // Appended rather than added: GCC 12 at -O3 takes "(" + text for overlapping copies.
    return std::string("(")
        .append(Text(v.x))
        .append(", ")
        .append(Text(v.y))
        .append(", ")
        .append(Text(v.z))
        .append(")");
}

bool BuildBox(const ColliderGeometry& g, const Vector3& scale, BuiltShape& out,
              std::string& error) {
    if (!Positive(g.size.x) || !Positive(g.size.y) || !Positive(g.size.z)) {
        error = "size " + Text(g.size) + " must be positive on every axis";
        return false;
    }
    // Bullet takes half extents, so size (2, 1, 4) at scale (1, -2, 1) gives (1, 1, 2).
    Vector3 half = Vector3::Scale(g.size, Abs(scale)) * 0.5f;
    if (!Positive(half.x) || !Positive(half.y) || !Positive(half.z)) {
        error = "the object's scale " + Text(scale) + " flattens it";
        return false;
    }
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet counts a box's margin inside its half extents, so the outer size stays the same. Half
    // extents (0.5, 0.5, 0.05) give a margin of 0.01, while a box with 0.5 on every side is capped
    // at 0.04.
    box->setMargin(std::min(kMaxMargin, btScalar(std::min({half.x, half.y, half.z}) * 0.2f)));
    out.shape = std::move(box);
    return true;
}

bool BuildSphere(const ColliderGeometry& g, const Vector3& scale, BuiltShape& out,
                 std::string& error) {
    if (!Positive(g.radius)) {
        error = "radius " + Text(g.radius) + " must be positive";
        return false;
    }
    Vector3 s = Abs(scale);
    // A ball cannot become an ellipsoid, so the largest axis wins: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5. One zero axis is therefore accepted; only a scale of zero on all three flattens
    // it.
    float radius = g.radius * std::max({s.x, s.y, s.z});
    if (!Positive(radius)) {
        error = "the object's scale " + Text(scale) + " flattens it";
        return false;
    }
    out.shape = std::make_unique<btSphereShape>(radius);
    return true;
}

bool BuildCapsule(const ColliderGeometry& g, const Vector3& scale, BuiltShape& out,
                  std::string& error) {
    if (!Positive(g.radius) || !Positive(g.height)) {
        error = "radius " + Text(g.radius) + " and height " + Text(g.height) + " must be positive";
        return false;
    }
    // Checked before direction is used as an index into the three scale factors below.
    if (g.direction < 0 || g.direction > 2) {
        error = "direction " + std::to_string(g.direction) + " must be 0 (X), 1 (Y) or 2 (Z)";
        return false;
    }
    const float s[3] = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    const int axis = g.direction;
    // The radius follows the larger of the two axes across the capsule, and the height follows the
    // axis along it. For direction 1 (Y), the radius uses Z and X.
    float radius = g.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float height = g.height * s[axis];
    if (!Positive(radius) || !Positive(height)) {
        error = "the object's scale " + Text(scale) + " flattens it";
        return false;
    }
    // Bullet measures the straight part only; a capsule shorter than its ends is a sphere.
    float straight = std::max(0.0f, height - 2 * radius);
    // Height counts both round ends: height 2 with radius 0.5 leaves a straight part of 1, and
    // height 0.5 with the same radius leaves 0. Bullet has a separate class for each axis, with Y
    // as the plain one.
    if (axis == 0) {
        out.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
    } else if (axis == 1) {
        out.shape = std::make_unique<btCapsuleShape>(radius, straight);
    } else {
        out.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
    }
    return true;
}

// Vets the mesh before its data reaches Bullet. It applies to convex meshes as well, so a hull
// also needs a valid triangle list although only its vertices are used.
bool CheckMesh(const ColliderGeometry& g, std::string& error) {
    if (g.vertices.empty() && g.meshName.empty()) {
        return false; // no mesh given yet: nothing to collide with, nothing to complain about
    }
    if (g.vertices.empty()) {
        error = std::string("\"")
                    .append(g.meshName)
                    .append("\" is not a built-in mesh (Plane, Quad or Cube)");
        return false;
    }
    if (g.triangles.empty()) {
        error = "the mesh has no triangles";
        return false;
    }
    if (g.triangles.size() % 3 != 0) {
        error = "the triangle list holds " + std::to_string(g.triangles.size()) +
                " indices, not a multiple of 3";
        return false;
    }
    const auto count = static_cast<int>(g.vertices.size());
    // Bullet reads vertices through these indices without checking them, so a bad one would read
    // outside the vertex array.
    for (int index : g.triangles) {
        if (index < 0 || index >= count) {
            error = "triangle index " + std::to_string(index) + " is outside the " +
                    std::to_string(count) + " vertices";
            return false;
        }
    }
    for (const Vector3& v : g.vertices) {
        if (!v.IsFinite()) {
            error = "a vertex is not a finite number";
            return false;
        }
    }
    return true;
}

// The scale is baked into the points with its sign, so a mirrored object gets a mirrored hull.
void BuildHull(const ColliderGeometry& g, const Vector3& scale, BuiltShape& out) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vector3& v : g.vertices) {
        // False puts off the bounding box update that would otherwise run for each point; the
        // single recalculation after the loop is then required.
        hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
    }
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(kHullMargin);
    out.shape = std::move(hull);
}

// Keeps its own scaled copy of the mesh, because Bullet's triangle array and the shape on top of
// it hold pointers rather than copies.
void BuildTriangles(const ColliderGeometry& g, const Vector3& scale, BuiltShape& out) {
    auto mesh = std::make_unique<BuiltShape::MeshStorage>();
    mesh->vertices.reserve(g.vertices.size() * 3);
    for (const Vector3& v : g.vertices) {
        Vector3 p = Vector3::Scale(v, scale);
        mesh->vertices.insert(mesh->vertices.end(), {p.x, p.y, p.z});
    }
    mesh->indices.assign(g.triangles.begin(), g.triangles.end());
    // The vectors must be completely filled by now and never resized later, since the array keeps
    // their data pointers. Strides are in bytes: three ints per triangle and three scalars per
    // vertex.
    mesh->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), 3 * int(sizeof(int)),
        static_cast<int>(g.vertices.size()), mesh->vertices.data(), 3 * int(sizeof(btScalar)));
    // The constructor builds the bounding volume tree from the vertices at once; true selects
    // compressed tree nodes.
    out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
    // The storage lives on the heap, so handing it over, or moving the result later, leaves the
    // shape's pointers valid.
    out.mesh = std::move(mesh);
}

bool BuildMesh(const ColliderGeometry& g, const Vector3& scale, bool onBody, bool trigger,
               BuiltShape& out, std::string& error) {
    // Comes first so that a collider still waiting for its mesh fails silently, even in a role
    // that demands a convex one.
    if (!CheckMesh(g, error)) {
        return false;
    }
    if (!g.convex && (onBody || trigger)) {
        error = onBody ? "a mesh that moves with a body must be convex"
                       : "a mesh trigger must be convex";
        return false;
    }
    // Any flattened axis is refused, but negative scale passes.
    if (!Positive(std::fabs(scale.x)) || !Positive(std::fabs(scale.y)) ||
        !Positive(std::fabs(scale.z))) {
        error = "the object's scale " + Text(scale) + " flattens it";
        return false;
    }
    if (g.convex) {
        BuildHull(g, scale, out);
    } else {
        BuildTriangles(g, scale, out);
    }
    return true;
}

// The plane is endless, faces up its own Y axis and passes through its own origin, so neither size
// nor scale affects the shape.
bool BuildPlane(bool onBody, bool trigger, BuiltShape& out, std::string& error) {
    if (onBody || trigger) {
        error = onBody ? "a ground plane cannot move with a body"
                       : "a ground plane cannot be a trigger";
        return false;
    }
    out.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    return true;
}

} // namespace

// The error is written only on a refusal that has a reason and is never cleared here, so pass an
// empty string to tell a missing mesh from a rejected one.
bool BuildShape(const ColliderGeometry& geometry, const Vector3& scale, bool onBody, bool trigger,
                BuiltShape& out, std::string& error) {
    out = BuiltShape{};
    if (!geometry.center.IsFinite() || !scale.IsFinite()) {
        error = "its centre or its object's scale is not a finite number";
        return false;
    }
    // The signed scale is used so that a mirrored object moves the offset to the other side.
    out.center = ToBt(Vector3::Scale(geometry.center, scale));
    switch (geometry.shape) {
    case ColliderShape::Box:
        return BuildBox(geometry, scale, out, error);
    case ColliderShape::Sphere:
        return BuildSphere(geometry, scale, out, error);
    case ColliderShape::Capsule:
        return BuildCapsule(geometry, scale, out, error);
    case ColliderShape::Mesh:
        return BuildMesh(geometry, scale, onBody, trigger, out, error);
    case ColliderShape::Plane:
        return BuildPlane(onBody, trigger, out, error);
    }
    // A shape value without a case above builds nothing and gives no reason.
    return false;
}

} // namespace cd
