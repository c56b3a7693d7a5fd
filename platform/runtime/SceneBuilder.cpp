#include "platform/runtime/SceneBuilder.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/ModelHook.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

const char* const kObjectKeys[] = {"name",       "tag",      "layer",    "active",
                                   "static",     "position", "rotation", "scale",
                                   "components", "children", "template", "model"};

bool IsObjectKey(const std::string& key) {
    for (const char* k : kObjectKeys) {
        if (key == k) {
            return true;
        }
    }
    return false;
}

} // namespace

SceneBuilder::SceneBuilder(std::string fileLabel) : file_(std::move(fileLabel)) {}

SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::Fail(std::string message) {
    if (failed_) {
        return; // the first error is the one worth reading
    }
    failed_ = true;
    error_ = file_ + ": " + (location_.empty() ? "" : location_ + ": ") + message;
}

void SceneBuilder::DeferReference(std::string path,
                                  std::function<bool(GameObject*, std::string&)> assign) {
    deferred_.push_back(Deferred{std::move(path), std::move(assign), location_});
}

bool SceneBuilder::BuildScene(const Json& root) {
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        Fail("a scene file is {\"objects\": [...]}");
        return false;
    }
    for (const Json& object : root["objects"]) {
        if (failed_) {
            break;
        }
        BuildObject(object, nullptr);
    }
    if (!failed_) {
        ResolveReferences();
    }
    return !failed_;
}

bool SceneBuilder::BuildTemplate(const Json& object) {
    BuildObject(object, nullptr);
    if (!failed_ && roots_.size() != 1) {
        Fail("a template file holds one object");
    }
    if (!failed_) {
        ResolveReferences();
    }
    return !failed_;
}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::TakeObjects() {
    roots_.clear();
    return std::move(objects_);
}

void SceneBuilder::Adopt(GameObject* child, GameObject* parent) {
    if (parent) {
        child->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&child->transform_);
    } else {
        roots_.push_back(child);
    }
}

GameObject* SceneBuilder::BuildObject(const Json& j, GameObject* parent) {
    if (!j.is_object()) {
        Fail("an object is a JSON object, got " + j.dump().substr(0, 40));
        return nullptr;
    }
    if (j.contains("template")) {
        return BuildFromTemplate(j, parent);
    }
    std::string name = j.value("name", std::string("GameObject"));
    auto owned = std::make_unique<GameObject>(name);
    GameObject* object = owned.get();
    objects_.push_back(std::move(owned));
    Adopt(object, parent);
    std::string savedLocation = location_;
    location_ = object->Path();
    ApplyObjectKeys(object, j);
    if (j.contains("components")) {
        if (!j["components"].is_array()) {
            Fail("\"components\" is a list");
        } else {
            for (const Json& c : j["components"]) {
                if (failed_) {
                    break;
                }
                BuildComponent(object, c);
            }
        }
    }
    location_ = savedLocation;
    BuildChildren(object, j);
    return object;
}

GameObject* SceneBuilder::BuildFromTemplate(const Json& j, GameObject* parent) {
    if (!j["template"].is_string()) {
        Fail("\"template\" names a template file");
        return nullptr;
    }
    std::string name = j["template"].get<std::string>();
    std::string error;
    auto prefab = AssetDatabase::Load<Prefab>(name, error);
    if (!prefab) {
        Fail("cannot load template \"" + name + "\": " + error);
        return nullptr;
    }
    // The template's own paths resolve inside the copy, so it is built apart and adopted.
    SceneBuilder sub(prefab->File());
    if (!sub.BuildTemplate(prefab->Data())) {
        Fail(sub.Error());
        return nullptr;
    }
    GameObject* root = sub.roots_.front();
    for (auto& o : sub.TakeObjects()) {
        objects_.push_back(std::move(o));
    }
    Adopt(root, parent);
    if (j.contains("name") && j["name"].is_string()) {
        root->set_name(j["name"].get<std::string>());
    }
    std::string savedLocation = location_;
    location_ = root->Path();
    ApplyObjectKeys(root, j);
    if (j.contains("components") && j["components"].is_array()) {
        for (const Json& c : j["components"]) {
            if (failed_) {
                break;
            }
            BuildComponent(root, c);
        }
    }
    location_ = savedLocation;
    BuildChildren(root, j);
    return root;
}

void SceneBuilder::ApplyObjectKeys(GameObject* object, const Json& j) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!IsObjectKey(it.key())) {
            Fail("unknown object key \"" + it.key() + "\"");
            return;
        }
    }
    if (j.contains("tag")) {
        std::string tag;
        detail::JsonToString(tag, j["tag"], *this);
        object->set_tag(tag);
    }
    if (j.contains("layer")) {
        int layer = 0;
        detail::JsonToInt(layer, j["layer"], *this);
        if (layer < 0 || layer > 31) {
            Fail("a layer is 0 to 31, got " + std::to_string(layer));
        }
        object->layer_ = layer;
    }
    if (j.contains("active")) {
        detail::JsonToBool(object->activeSelf_, j["active"], *this);
    }
    if (j.contains("static")) {
        detail::JsonToBool(object->static_, j["static"], *this);
    }
    Transform& t = object->transform_;
    if (j.contains("position")) {
        detail::JsonToVector3(t.localPosition_, j["position"], *this);
    }
    if (j.contains("rotation")) {
        detail::JsonToQuaternion(t.localRotation_, j["rotation"], *this);
    }
    if (j.contains("scale")) {
        detail::JsonToVector3(t.localScale_, j["scale"], *this);
    }
    if (j.contains("model") && !failed_) {
        // The model's nodes come first, so the file's own children and overrides can name them.
        modelHook(
            *object, j["model"],
            [this](const std::string& name, GameObject& parent) {
                objects_.push_back(std::make_unique<GameObject>(name));
                Adopt(objects_.back().get(), &parent);
                return objects_.back().get();
            },
            *this);
    }
}

void SceneBuilder::BuildChildren(GameObject* object, const Json& j) {
    if (!j.contains("children")) {
        return;
    }
    if (!j["children"].is_array()) {
        Fail("\"children\" is a list");
        return;
    }
    for (const Json& child : j["children"]) {
        if (failed_) {
            return;
        }
        BuildObject(child, object);
    }
}

void SceneBuilder::BuildComponent(GameObject* object, const Json& j) {
    // A component whose own fields include one called "type" (an image's fill type, a light's
    // kind) names its component type with "component" instead.
    const char* typeKey = j.is_object() && j.contains("component") ? "component" : "type";
    if (!j.is_object() || !j.contains(typeKey) || !j[typeKey].is_string()) {
        Fail("a component is {\"type\": NAME, FIELD: VALUE, ...} or {\"component\": NAME, "
             "\"type\": VALUE, ...}");
        return;
    }
    std::string typeName = j[typeKey].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->create) {
        Fail("unknown component type \"" + typeName + "\"");
        return;
    }
    Component* c = type->create();
    c->owner_ = object;
    object->components_.emplace_back(c);
    std::string objectLocation = location_;
    for (auto it = j.begin(); it != j.end() && !failed_; ++it) {
        const std::string& key = it.key();
        if (key == typeKey) {
            continue;
        }
        location_ = objectLocation + " " + typeName + "." + key;
        if (key == "enabled") {
            detail::JsonToBool(c->enabled_, it.value(), *this);
            continue;
        }
        const FieldInfo* field = type->FindField(key);
        if (!field) {
            Fail("unknown field");
            break;
        }
        field->type->FromJson(field->address(c), it.value(), *this);
    }
    location_ = objectLocation;
}

void SceneBuilder::ResolveReferences() {
    for (Deferred& d : deferred_) {
        GameObject* target = Resolve(d.path);
        std::string error;
        if (!d.assign(target, error)) {
            location_ = d.location;
            Fail("reference \"" + d.path + "\": " + error);
            return;
        }
    }
    deferred_.clear();
}

GameObject* SceneBuilder::Resolve(const std::string& path) const {
    std::string_view rest(path);
    while (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    }
    size_t slash = rest.find('/');
    std::string_view rootName = rest.substr(0, slash);
    std::string_view below =
        slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    for (GameObject* root : roots_) {
        if (root->name() != rootName) {
            continue;
        }
        if (below.empty()) {
            return root;
        }
        if (Transform* t = root->transform_.Find(below)) {
            return t->gameObject();
        }
    }
    return Runtime::Exists() ? Runtime::Current().FindByPath(path) : nullptr;
}

} // namespace cd
