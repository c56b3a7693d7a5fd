#pragma once

#include <string>

#include "platform/render/Model.h"
#include "platform/runtime/ModelHook.h"

namespace cd {

class GameObject;

// Turns a model's nodes into objects: each node a child object of the same name with the
// node's local pose, and one MeshRenderer per mesh part (material order = primitive order).
// Every instance shares the model's meshes and materials.
namespace ModelBuilder {

// Below an object of a scene being built, through the scene builder's `makeChild`.
void BuildNodes(const Model& model, GameObject& parent, const ModelChildMaker& makeChild);

// Below a live object (a garage fitting other wheels); false with `error` when the model
// cannot be loaded.
bool AddTo(GameObject& parent, const std::string& modelName, std::string& error);

// What a scene file's "model" key does: loads the named model or fails `context` naming it.
void BuildFromSceneKey(GameObject& object, const Json& model, const ModelChildMaker& makeChild,
                       LoadContext& context);

} // namespace ModelBuilder
} // namespace cd
