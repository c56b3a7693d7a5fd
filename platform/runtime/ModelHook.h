#pragma once

#include <functional>
#include <string>

#include "platform/runtime/ValueType.h"

namespace cd {

class GameObject;

// An object's "model": "NAME" key in a scene or template file gives it the nodes of
// assets/models/NAME.glb as children. The models live with the renderer
// (platform/render/ModelBuilder), which installs the builder here, so that the runtime does
// not depend on the renderer. `makeChild` makes a new object below `parent`, owned by the
// file being built.
using ModelChildMaker = std::function<GameObject*(const std::string& name, GameObject& parent)>;
using ModelHook = void (*)(GameObject& object, const Json& model, const ModelChildMaker& makeChild,
                           LoadContext& context);
inline ModelHook modelHook = nullptr;

} // namespace cd
