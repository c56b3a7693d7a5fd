#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ValueType.h"

namespace cd {

class GameObject;
class Component;

// Builds the objects of a scene or template file without touching the live world, so that a
// file with an unknown type, field or path is refused whole and the game keeps the scene it
// had. Runtime::Commit then makes the built objects live.
//
// Scene file:    {"objects": [OBJECT, ...]}
// Template file: OBJECT
// OBJECT:        {"name", "tag", "layer", "active", "static", "position", "rotation" (degrees),
//                 "scale", "components": [{"type": "Text", "enabled": true, FIELD: VALUE}],
//                 a component with a field named "type" names its own type with "component":
//                 {"component": "Image", "type": "Filled"};
//                 "children": [OBJECT], "template": "Name" (a copy of that template, with the
//                 other keys overriding its root)}
// References are paths inside the same file, "/Root/Child"; a path not found there is looked
// up among the live objects (those that survive scene changes).
class SceneBuilder final : public LoadContext {
public:
    explicit SceneBuilder(std::string fileLabel);
    ~SceneBuilder() override;

    bool BuildScene(const Json& root);
    bool BuildTemplate(const Json& object);

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    const std::vector<GameObject*>& Roots() const { return roots_; }
    std::vector<std::unique_ptr<GameObject>> TakeObjects();

    void Fail(std::string message) override;
    void DeferReference(std::string path,
                        std::function<bool(GameObject*, std::string& error)> assign) override;

private:
    struct Deferred {
        std::string path;
        std::function<bool(GameObject*, std::string&)> assign;
        std::string location;
    };

    GameObject* BuildObject(const Json& j, GameObject* parent);
    GameObject* BuildFromTemplate(const Json& j, GameObject* parent);
    void ApplyObjectKeys(GameObject* object, const Json& j);
    void BuildChildren(GameObject* object, const Json& j);
    void BuildComponent(GameObject* object, const Json& j);
    void Adopt(GameObject* child, GameObject* parent);
    void ResolveReferences();
    GameObject* Resolve(const std::string& path) const;

    std::string file_;
    std::string location_;
    std::string error_;
    bool failed_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Deferred> deferred_;
};

} // namespace cd
