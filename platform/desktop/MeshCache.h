#pragma once

#include <memory>
#include <unordered_map>

namespace cd {

class Mesh;

// A mesh on the GPU: one vertex array with positions, normals and uv, and its triangles.
struct GpuMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
};

// GPU copies of the game's meshes, made on first draw. A mesh whose vertex or triangle count
// changes is uploaded again; copies of meshes nobody holds any more are released.
class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // Null for an empty or inconsistent mesh.
    const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
    void Sweep();

private:
    struct Entry {
        std::weak_ptr<Mesh> source;
        GpuMesh gpu;
        size_t vertices = 0;
        size_t triangles = 0;
    };
    static void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Release(GpuMesh& gpu);

    std::unordered_map<const Mesh*, Entry> entries_;
};

} // namespace cd
