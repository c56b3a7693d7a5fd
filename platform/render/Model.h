#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Math.h"

namespace cd {

// A model from a glTF 2.0 binary file, assets/models/<name>.glb (names may have folders:
// "cars/Hatchback"): a tree of named nodes with their local poses, the meshes they show and
// the materials and textures those meshes use. Loaded once and shared, so forty traffic cars
// of one model hold the same meshes and materials (scene data gives an instance its own paint
// by naming another material).
//
// glTF is right-handed; the game is left-handed with the same up (+Y) and forward (+Z). Loading
// mirrors X (positions, normals, rotations), turns the triangles round so their fronts stay
// fronts, and flips texture rows (glTF's v runs down the picture, ours up).
//
// A glTF mesh of several primitives (one per material) becomes several parts here, each a Mesh
// with one material: the node's object gets one MeshRenderer per part, in primitive order.
// Base colour factor becomes "_Color", the base colour texture "_MainTex", emission
// "_EmissionColor", 1 - roughness "_Glossiness", metallic "_Metallic"; alpha mode BLEND draws
// with the "Transparent" shader; double-sided surfaces get back faces. Textures are embedded (a
// buffer view or a data URI) or files next to the model; a file URI must be a relative path that
// stays inside the asset folder.
//
// Anything malformed (missing or truncated file, not glTF, an index or a byte range out of
// range, a node with two parents or none reachable, a cycle) refuses the whole model with a
// message naming the file.
class Model : public Asset {
public:
    static constexpr const char* kKind = "models";
    static std::shared_ptr<Model> LoadAsset(const std::filesystem::path& root,
                                            const std::string& name, std::string& error);
    // `source` names the model in messages; relative URIs resolve in `folder`, which must lie
    // inside `assetsRoot`, and may not leave `assetsRoot`.
    static std::shared_ptr<Model> FromGlb(std::span<const uint8_t> bytes, const std::string& source,
                                          const std::filesystem::path& folder,
                                          const std::filesystem::path& assetsRoot,
                                          std::string& error);

    struct Part {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
    };
    struct Node {
        std::string name;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::one();
        int mesh = -1; // index into meshes, -1 for an empty node (a pivot)
        // False when the node's extras say "castShadows": false (a part inside a shape that
        // casts the shadow already: a car's glass, doors and interior).
        bool castShadows = true;
        std::vector<int> children;
    };

    std::vector<Node> nodes;
    std::vector<int> roots; // the top nodes of the model's scene, in file order
    std::vector<std::vector<Part>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture>> textures;

    // A node by its path of names from a root, "Body/Door_FL"; null when there is none.
    const Node* FindNode(std::string_view path) const;
};

} // namespace cd
