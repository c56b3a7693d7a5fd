#pragma once

#include <memory>
#include <vector>

#include "platform/physics/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/runtime/Component.h"

namespace cd {

// Draws a mesh with its object's transform. Material i draws the mesh's submesh i; with one
// submesh (all our meshes) the first material draws it.
//
// The materials are shared with every other user (a paint change on the car body material
// shows on every renderer using it) until the renderer is asked for its own with material():
// from then on that slot holds a copy only this renderer uses.
class MeshRenderer : public Component {
    CD_COMPONENT(MeshRenderer, Component)
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    static void Reflect(Reflector<MeshRenderer>& r);

    std::shared_ptr<Material> sharedMaterial() const;
    void set_sharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of the first material, made on first use.
    std::shared_ptr<Material> material();
    // Own copies of every material.
    const std::vector<std::shared_ptr<Material>>& materials();

    // The mesh's box moved into the world: an axis-aligned box around the transformed box.
    Bounds bounds() const;

private:
    std::shared_ptr<Material> OwnCopyAt(size_t slot);

    std::vector<const Material*> ownCopies_;
};

} // namespace cd
