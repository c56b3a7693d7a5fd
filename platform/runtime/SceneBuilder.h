#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
//                 a struct field is an object of its fields, or set one by one: "s.f": VALUE;
//                 "model": "cars/Hatchback" (the nodes of that model file as children, made
//                 before the file's own children), "children": [OBJECT],
//                 "template": "Name" (a copy of that template, with the
//                 other keys overriding its root),
//                 "overrides": {PATH: {"active", "static", "position", "rotation", "scale",
//                               "tag", "layer", "set": {"Type.field": V, "Type#N.field": V}}}
//                 (PATH by child names below this object, "" for the object itself; applied
//                 once all its children exist; "Type#N" is the N-th component of that type)}
// References are paths inside the same file, "/Root/Child"; a path not found there is looked
// up among the live objects (those that survive scene changes). Objects nest at most
// kMaxObjectDepth deep (templates included) and JSON values at most kJsonDepthLimit.
class SceneBuilder final : public LoadContext {
public:
    static constexpr int kMaxObjectDepth = 64;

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
    void EnterField(std::string_view name) override;
    void LeaveField() override;

private:
    struct Deferred {
        std::string path;
        std::function<bool(GameObject*, std::string&)> assign;
        // Where it was written, for the message and for replacing a value set twice.
        GameObject* object;
        Component* component;
        std::string field;
    };
    class ObjectScope;

    SceneBuilder(std::string fileLabel, const SceneBuilder* outer, std::string templateName,
                 int depth);
    bool Finish(const std::function<void()>& build);
    GameObject* BuildObject(const Json& j, GameObject* parent, int depth);
    GameObject* BuildFromTemplate(const Json& name, GameObject* parent, int depth);
    void ApplyObjectKeys(GameObject* object, const Json& j);
    void BuildModel(GameObject* object, const Json& model);
    void BuildComponents(GameObject* object, const Json& j);
    void BuildChildren(GameObject* object, const Json& j, int depth);
    void BuildComponent(GameObject* object, const Json& j);
    void ApplyOverrides(GameObject* object, const Json& j);
    void ApplySet(GameObject* object, const Json& set);
    void SetField(Component* c, std::string_view fieldPath, const Json& value);
    void Adopt(GameObject* child, GameObject* parent);
    void ResolveReferences();
    void CheckRequired();
    GameObject* Resolve(const std::string& path) const;
    std::string Location() const;

    std::string file_;
    const SceneBuilder* outer_ = nullptr; // the file whose template instance this builds
    std::string template_;
    int baseDepth_ = 0;
    // The object being read (its path built as the walk goes, so paths cost nothing per
    // level), and the component and field within it.
    std::string objectPath_;
    GameObject* object_ = nullptr;
    Component* component_ = nullptr;
    std::string componentLabel_;
    std::string field_;
    std::vector<size_t> fieldMarks_;
    std::string error_;
    bool failed_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Deferred> deferred_;
    std::unordered_map<Component*, std::vector<size_t>> deferredOf_;
};

} // namespace cd
