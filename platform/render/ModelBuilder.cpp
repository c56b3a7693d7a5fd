/*
 * Turns a loaded model into scene objects by walking its node tree, making one object per node and
 * copying the node's pose and mesh parts onto it. The two entries that take a model name load it
 * first and create objects only once that has succeeded, so a failed load leaves the parent as it
 * was. Children of live objects come from the current runtime; during scene building the caller's
 * function makes them.
 */
#include "platform/render/ModelBuilder.h"

#include <utility>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// The pose is relative to the parent, so the object must already hang under the right one. A pivot
// node gets the pose and no renderer.
void Dress(const Model& model, const Model::Node& node, GameObject& object) {
    Transform& t = object.transform();
    t.set_localPosition(node.position);
    t.set_localRotation(node.rotation);
    t.set_localScale(node.scale);
    if (node.mesh < 0) {
        return;
    }
    for (const Model::Part& part : model.meshes[static_cast<size_t>(node.mesh)]) {
        auto* renderer = object.AddComponent<MeshRenderer>();
        renderer->mesh = part.mesh;
        renderer->sharedMaterials = {part.material};
        renderer->castShadows = node.castShadows;
    }
}

// The model was checked to be a tree when it loaded, so this walk ends; it keeps its own
// stack rather than recursing.
void Build(const Model& model, GameObject& parent, const ModelChildMaker& makeChild) {
    // Each entry pairs a node with the object it goes under, so a parent is always made before its
    // children. Pushing in reverse keeps file order: with roots 0 and 1, and 2 and 3 under 0, the
    // objects are made as 0, 2, 3, 1.
    std::vector<std::pair<int, GameObject*>> pending;
    for (auto it = model.roots.rbegin(); it != model.roots.rend(); ++it) {
        pending.emplace_back(*it, &parent);
    }
    while (!pending.empty()) {
        // Copies the pair, which the pop on the next step destroys.
        auto [index, under] = pending.back();
        pending.pop_back();
        const Model::Node& node = model.nodes[static_cast<size_t>(index)];
        GameObject* object = makeChild(node.name, *under);
        Dress(model, node, *object);
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            pending.emplace_back(*it, object);
        }
    }
}

// Installed at start-up: the runtime's scene builder calls it for "model" keys.
const bool installed = [] {
    // The constant exists only so that its initialiser makes this assignment.
    modelHook = &ModelBuilder::BuildFromSceneKey;
    return true;
}();

} // namespace

void ModelBuilder::BuildNodes(const Model& model, GameObject& parent,
                              const ModelChildMaker& makeChild) {
    Build(model, parent, makeChild);
}

bool ModelBuilder::AddTo(GameObject& parent, const std::string& modelName, std::string& error) {
    auto model = AssetDatabase::Load<Model>(modelName, error);
    if (!model) {
        return false;
    }
    Build(*model, parent, [](const std::string& name, GameObject& under) {
        return Runtime::Current().CreateObject(name, &under.transform());
    });
    return true;
}

void ModelBuilder::BuildFromSceneKey(GameObject& object, const Json& model,
                                     const ModelChildMaker& makeChild, LoadContext& context) {
    if (!model.is_string()) {
        context.Fail("\"model\" names a model file, \"cars/Hatchback\"");
        return;
    }
    std::string error;
    auto loaded = AssetDatabase::Load<Model>(model.get<std::string>(), error);
    if (!loaded) {
        context.Fail("cannot load model \"" + model.get<std::string>() + "\": " + error);
        return;
    }
    Build(*loaded, object, makeChild);
}

} // namespace cd
