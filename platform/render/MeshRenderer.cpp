/*
 * Holds the material slots of a drawn mesh and computes its box in the world. Reading
 * sharedMaterials leaves the slots shared, while material() and materials() replace their contents
 * with private copies through OwnCopyAt.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace cd {

CD_REGISTER(MeshRenderer)

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
    CD_FIELDS(r, mesh);
    CD_FIELD(r, sharedMaterials).Alias("materials");
    CD_FIELDS(r, castShadows, receiveShadows);
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void MeshRenderer::set_sharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(material));
    } else {
        sharedMaterials.front() = std::move(material);
    }
}

std::shared_ptr<Material> MeshRenderer::OwnCopyAt(size_t slot) {
    std::shared_ptr<Material>& current = sharedMaterials[slot];
    if (!current) {
        current = Material::Create("Default-Material");
    }
    // A repeated request finds the slot's material here and returns it without copying again. A
    // material held by two slots is copied once for each.
    bool own = std::find(ownCopies_.begin(), ownCopies_.end(), current.get()) != ownCopies_.end();
    if (!own) {
        current = current->Instantiate();
        ownCopies_.push_back(current.get());
    }
    return current;
}

std::shared_ptr<Material> MeshRenderer::material() {
    // An empty slot is enough: OwnCopyAt fills it with a default material.
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(nullptr);
    }
    return OwnCopyAt(0);
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    for (size_t i = 0; i < sharedMaterials.size(); ++i) {
        OwnCopyAt(i);
    }
    return sharedMaterials;
}

Bounds MeshRenderer::bounds() const {
    if (!mesh) {
        return Bounds{transform().position(), Vector3::zero()};
    }
    const Bounds& local = mesh->bounds();
    Vector3 centre = transform().TransformPoint(local.center);
    // Each world axis gets the extents of the rotated, scaled local axes laid end to end.
    Vector3 scaled = Vector3::Scale(local.extents, transform().lossyScale());
    Quaternion q = transform().rotation();
    Vector3 ax = q * Vector3(scaled.x, 0, 0);
    Vector3 ay = q * Vector3(0, scaled.y, 0);
    Vector3 az = q * Vector3(0, 0, scaled.z);
    // Rotated axes can point either way, so absolute values are added. A 1 m cube turned 45
    // degrees about Y gets 0.354 + 0.354 = 0.707 as its x extent.
    Vector3 extents{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                    std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                    std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    return Bounds{centre, extents};
}

} // namespace cd
