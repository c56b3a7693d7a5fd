#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/runtime/Math.h"

namespace cd {

class GameObject;

enum class Space { Self, World };

// Position, rotation and scale of a scene object, and its place in the hierarchy. World values
// are derived from the parent chain on demand, so moving a parent moves its children.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner), worldStamp_(++stampCounter_) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void set_localPosition(const Vector3& p) {
        localPosition_ = p;
        Changed();
    }
    void set_localRotation(const Quaternion& q) {
        localRotation_ = q;
        Changed();
    }
    void set_localScale(const Vector3& s) {
        localScale_ = s;
        Changed();
    }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void set_localEulerAngles(const Vector3& e) { set_localRotation(Quaternion::Euler(e)); }

    Vector3 position() const {
        Refresh();
        return worldPosition_;
    }
    Quaternion rotation() const {
        Refresh();
        return worldRotation_;
    }
    Vector3 lossyScale() const {
        Refresh();
        return worldScale_;
    }
    void set_position(const Vector3& world);
    void set_rotation(const Quaternion& world);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void set_eulerAngles(const Vector3& e) { set_rotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    void Rotate(const Vector3& eulerDeg, Space space = Space::Self);
    // Rotation by a precomputed delta, in the object's own frame.
    void Rotate(const Quaternion& delta) {
        set_localRotation((localRotation_ * delta).Normalized());
    }
    void Rotate(const Vector3& axis, float deg, Space space = Space::Self);
    void Translate(const Vector3& delta, Space space = Space::Self);
    void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3::up());
    void RotateAround(const Vector3& point, const Vector3& axis, float deg);

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const;

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return children_[i]; }
    const std::vector<Transform*>& children() const { return children_; }
    size_t GetSiblingIndex() const;
    void SetAsLastSibling();
    // A child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* root();

    // Grows on every change of the local pose; physics compares it to follow moved objects.
    uint32_t version() const { return version_; }
    // Changes whenever the world pose may have: a move of this transform or of any parent, or
    // a new parent. Physics compares it to follow moved objects without walking the chain.
    uint64_t worldStamp() const {
        Refresh(); // a change above a transform still marked would not reach it otherwise
        return worldStamp_;
    }

private:
    friend class Runtime;
    friend class GameObject;
    friend class SceneBuilder;

    void Changed() {
        ++version_;
        Invalidate();
    }
    // Marks the world pose of this transform and everything below it for recomputing. A
    // transform found already marked has its whole subtree marked: a child's pose is only ever
    // worked out after its parent's.
    void Invalidate() {
        if (!worldDirty_) {
            worldDirty_ = true;
            worldStamp_ = ++stampCounter_;
            for (Transform* child : children_) {
                child->Invalidate();
            }
        }
    }
    void Refresh() const {
        if (worldDirty_) {
            Recompute();
        }
    }
    void Recompute() const;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    uint32_t version_ = 0;
    // The world pose, kept since most objects are asked for it far more often than they move.
    mutable bool worldDirty_ = true;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::one();
    // The world rotation and scale together as a matrix's columns (the images of the local
    // axes), so a point is placed in one step, sheared chains included.
    mutable Vector3 worldAxes_[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    uint64_t worldStamp_;
    static inline uint64_t stampCounter_ = 0;
};

} // namespace cd
