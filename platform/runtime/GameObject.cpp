/*
 * Holds the object's own state and lookups, and tells the Runtime of active changes only once the
 * object is registered.
 */
#include "platform/runtime/GameObject.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::set_layer(int layer) {
    // An out-of-range layer is logged and the old one kept.
    if (layer < 0 || layer > 31) {
        Log::Error("A layer must be between 0 and 31: " + std::to_string(layer) + " on " + Path());
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    if (registered_) {
        Runtime::Current().OnSetActive(this);
    }
}

std::string GameObject::Path() const {
    std::string path;
    // Walks from leaf to root, prepending each name: "/Leaf", then "/Child/Leaf", then
    // "/Root/Child/Leaf".
    for (const Transform* t = &transform_; t; t = t->parent()) {
        path.insert(0, "/" + t->gameObject()->name());
    }
    return path;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    return Runtime::Current().AddComponentTo(this, type);
}

// Returns the first match in component order, derived types included, or null; Binding::Invoke
// relies on this.
Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_) {
        if (c->Type().IsA(type)) {
            return c.get();
        }
    }
    return nullptr;
}

} // namespace cd
