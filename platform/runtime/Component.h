#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Sequence.h"
#include "platform/runtime/TypeInfo.h"
#include "platform/runtime/ValueType.h"

namespace cd {

class Collider;
struct Collision;

// Base of every behaviour on a scene object. Derived types override only the callbacks they
// need: the runtime detects the overrides when the type is registered, and types without a
// per-frame or per-step callback cost nothing in those phases.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& Type() const { return StaticType(); }

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const { return owner_->transform(); }
    const std::string& name() const { return owner_->name(); }
    bool CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    template <class T> T* GetComponent() const { return owner_->GetComponent<T>(); }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        return owner_->GetComponentInChildren<T>(includeInactive);
    }

    // Starts a timed sequence owned by this component: it runs at once until its first wait,
    // and ends when it finishes, is stopped, or this component is destroyed or switched off
    // with its object.
    Sequence StartCoroutine(Task<> task);
    void StopCoroutine(const Sequence& sequence);
    void StopAllCoroutines();
    // Calls the named reflected operation after a delay of scaled seconds.
    void Invoke(std::string_view operation, float delaySeconds);

    // Callbacks, in the order the frame loop in Runtime.h calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*hit*/) {}

private:
    friend class Runtime;
    friend class GameObject;
    friend class SceneBuilder;
    friend class Scheduler;

    void RefreshTicking();

    GameObject* owner_ = nullptr;
    uint64_t creationIndex_ = 0;
    int liveSequences_ = 0;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    // Active, enabled and started: the only state in which Update and friends run.
    bool ticking_ = false;
};

} // namespace cd
