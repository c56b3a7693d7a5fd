#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Object.h"
#include "platform/runtime/Transform.h"

namespace cd {

class Component;
struct TypeInfo;

// A scene object: name, tag, layer, active flag, a transform and its components.
class GameObject : public Object {
public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // A static object promises not to move or change its colliders while it is active (the
    // world's buildings, zones and pickups): physics then skips it in its per-step check for
    // changes. To move one, switch it off, move it, and switch it on again.
    bool isStatic() const { return static_; }
    void set_isStatic(bool isStatic) { static_ = isStatic; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // The scene path, "/Root/Child/Leaf".
    std::string Path() const;
    bool IsSurvivor() const { return survivor_; }
    // Part of the live world (false while a scene file is still being built).
    bool IsRegistered() const { return registered_; }
    bool IsDestroying() const { return destroying_; }

    template <class T> T* AddComponent() { return static_cast<T*>(AddComponent(T::StaticType())); }
    Component* AddComponent(const TypeInfo& type);

    template <class T> T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                return typed;
            }
        }
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                out.push_back(typed);
            }
        }
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (Transform* child : transform_.children()) {
            if (T* found =
                    child->gameObject()->template GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            if (T* c = t->gameObject()->template GetComponent<T>()) {
                return c;
            }
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Runtime;
    friend class SceneBuilder;

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) {
            return;
        }
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get())) {
                out.push_back(typed);
            }
        }
        for (Transform* child : transform_.children()) {
            child->gameObject()->template CollectInChildren<T>(out, includeInactive);
        }
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool registered_ = false; // part of the live world (false while a load is being built)
    bool survivor_ = false;
    bool static_ = false;
    bool destroying_ = false;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace cd
