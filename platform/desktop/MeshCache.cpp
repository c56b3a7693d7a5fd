/*
 * Keeps vertex arrays and buffers for meshes, looked up by the mesh's address. Get uploads when
 * the entry is new or out of date and otherwise returns the existing copy, while Sweep frees the
 * copies whose mesh has died. Entries hold only weak references, so the cache never keeps a mesh
 * alive. The GL context must be current for uploads, sweeps and destruction.
 */
#include "platform/desktop/MeshCache.h"

#include <vector>

#include "platform/desktop/GlHeaders.h"
#include "platform/render/Mesh.h"

namespace cd {

MeshCache::~MeshCache() {
    for (auto& [key, entry] : entries_) {
        Release(entry.gpu);
    }
}

// The pointer returned leads into the map and stays good until Sweep erases that entry, even if
// other meshes are added.
const GpuMesh* MeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->vertices.empty() || mesh->triangles.empty()) {
        return nullptr;
    }
    Entry& entry = entries_[mesh.get()];
    // An address can be reused by a new mesh after the old one dies; the weak reference then no
    // longer matches and forces an upload. Edits that keep both counts the same go unnoticed.
    bool stale = entry.source.lock() != mesh || entry.vertices != mesh->vertices.size() ||
                 entry.triangles != mesh->triangles.size();
    if (stale) {
        // Checked before the entry is updated, so a rejected mesh stays stale and is checked again
        // on the next call.
        if (!mesh->Validate().empty()) {
            return nullptr;
        }
        entry.source = mesh;
        entry.vertices = mesh->vertices.size();
        entry.triangles = mesh->triangles.size();
        Upload(*mesh, entry.gpu);
    }
    return &entry.gpu;
}

void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    // Names are made once; a later upload refills the same buffers.
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    // Interleaved position, normal, uv: 8 floats a vertex.
    std::vector<float> data;
    data.reserve(mesh.vertices.size() * 8);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        // Short or missing normals and uv are filled in with up and zero, so each vertex still has
        // its 8 floats.
        Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
        Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2();
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<unsigned> indices(mesh.triangles.begin(), mesh.triangles.end());
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // The vertex array records the index buffer binding, so this must happen while it is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STATIC_DRAW);
    // 32 bytes a vertex: position at byte 0, normal at 12, uv at 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<int>(indices.size());
}

void MeshCache::Release(GpuMesh& gpu) {
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    glDeleteVertexArrays(1, &gpu.vertexArray);
    gpu = {};
}

void MeshCache::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            Release(it->second.gpu);
            // erase returns the next entry, so the iterator isn't advanced again.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace cd
