#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics/Bounds.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Math.h"

namespace cd {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// Triangle geometry in the object's own space. Front faces wind clockwise as seen from the
// front (so the face normal is Cross(b - a, c - a) in our left-handed axes).
//
// Built-in shapes, by asset name: "Cube" (1 m edges), "Sphere" (1 m across), "Cylinder" and
// "Capsule" (2 m high, 1 m across, along Y), "Plane" (10 m square on XZ, facing up) and
// "Quad" (1 m square on XY, facing -Z). Other names load assets/meshes/<name>.json:
//   {"vertices": [x, y, z, ...], "triangles": [i, j, k, ...],
//    "normals": [x, y, z, ...], "uv": [u, v, ...]}
// with normals and uv optional (normals are then computed from the faces).
class Mesh : public Asset {
public:
    static constexpr const char* kKind = "meshes";
    static std::shared_ptr<Mesh> LoadAsset(const std::filesystem::path& root,
                                           const std::string& name, std::string& error);
    static std::shared_ptr<Mesh> FromJson(std::string_view text, const std::string& source,
                                          std::string& error);
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    static std::optional<PrimitiveType> PrimitiveNamed(std::string_view name);

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<int> triangles;

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted mean of its faces' normals.
    void RecalculateNormals();
    // Empty when the mesh is consistent, else what is wrong with it.
    std::string Validate() const;

private:
    Bounds bounds_;
};

} // namespace cd
