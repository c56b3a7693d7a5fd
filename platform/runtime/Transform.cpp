/*
 * Derives world poses from local ones and turns world-space requests back into local values.
 * Setters given a world pose go through the parent's inverse and end in the local setters, which
 * mark the subtree dirty; the next read recomputes the pose, parents first, and caches it. Changes
 * of parent and the order of root objects go through the current Runtime, while sibling order
 * under a parent is kept in that parent's child list.
 */
#include "platform/runtime/Transform.h"

#include <algorithm>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"

namespace cd {

namespace {

// Where the local axes go under a rotation and a scale: the columns of R * S.
void LocalAxes(const Quaternion& q, const Vector3& s, Vector3 axes[3]) {
    // The formula assumes a unit quaternion. For 90 degrees about z (z = w = 0.7071), zz and wz
    // are 0.5, so axes[0] becomes (0, 1, 0) times s.x: local x points along y.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    axes[0] = Vector3(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)) * s.x;
    axes[1] = Vector3(2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)) * s.y;
    axes[2] = Vector3(2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)) * s.z;
}

Vector3 Apply(const Vector3 axes[3], const Vector3& v) {
    return axes[0] * v.x + axes[1] * v.y + axes[2] * v.z;
}

} // namespace

void Transform::Recompute() const {
    Vector3 local[3];
    LocalAxes(localRotation_, localScale_, local);
    if (parent_) {
        // The parent must be clean before its cached values are read. This also keeps the rule
        // Invalidate relies on to stop early: a clean transform never sits below a dirty one.
        parent_->Refresh();
        worldPosition_ = parent_->worldPosition_ + Apply(parent_->worldAxes_, localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        // Only a per-axis product, which ignores rotation between the levels. Under a parent
        // scaled (2, 1, 1), a child turned 90 degrees about z gets x scale 2 here, though its x
        // axis in worldAxes_ has length 1. Points are therefore placed with the axes.
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        for (int i = 0; i < 3; ++i) {
            worldAxes_[i] = Apply(parent_->worldAxes_, local[i]);
        }
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        for (int i = 0; i < 3; ++i) {
            worldAxes_[i] = local[i];
        }
    }
    worldDirty_ = false;
}

void Transform::set_position(const Vector3& world) {
    set_localPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::set_rotation(const Quaternion& world) {
    set_localRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    set_position(p);
    set_rotation(q);
}

void Transform::Rotate(const Vector3& eulerDeg, Space space) {
    Quaternion delta = Quaternion::Euler(eulerDeg);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes, on the left about the
        // world's. Normalizing keeps rounding errors from building up over many small turns.
        set_localRotation((localRotation_ * delta).Normalized());
    } else {
        set_rotation((delta * rotation()).Normalized());
    }
}

void Transform::Rotate(const Vector3& axis, float deg, Space space) {
    Quaternion delta = Quaternion::AngleAxis(deg, axis);
    if (space == Space::Self) {
        set_localRotation((localRotation_ * delta).Normalized());
    } else {
        set_rotation((delta * rotation()).Normalized());
    }
}

void Transform::Translate(const Vector3& delta, Space space) {
    // A Self delta is rotated but not scaled, so its length is in world units.
    Vector3 worldDelta = space == Space::Self ? rotation() * delta : delta;
    set_position(position() + worldDelta);
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    Vector3 dir = worldTarget - position();
    // Closer than about 1e-6 units there is no usable direction, and the rotation is left as it
    // is.
    if (dir.SqrMagnitude() > 1e-12f) {
        set_rotation(Quaternion::LookRotation(dir, up));
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float deg) {
    Quaternion q = Quaternion::AngleAxis(deg, axis);
    set_position(point + q * (position() - point));
    set_rotation((q * rotation()).Normalized());
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    Refresh();
    return worldPosition_ + Apply(worldAxes_, local);
}

// Recurses to the root first, then undoes each level on the way back: translation, rotation,
// scale. An axis with scale 0 yields 0 instead of dividing: scale (2, 0, 1) takes (4, 3, 5) to (2,
// 0, 5).
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 unrotated = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return Quaternion::Inverse(rotation()) * world;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) {
        return;
    }
    if (newParent && newParent->IsChildOf(this)) {
        return; // would make a cycle
    }
    // Read before reparenting, since afterwards the pose would be derived from the new parent.
    // Scale is not restored, so lossyScale may change.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Runtime::Current().Reparent(owner_, newParent ? newParent->owner_ : nullptr);
    if (worldPositionStays) {
        set_position(worldPos);
        set_rotation(worldRot);
    }
}

size_t Transform::GetSiblingIndex() const {
    if (!parent_) {
        return Runtime::Current().RootIndex(owner_);
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<size_t>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) {
        Runtime::Current().MoveRootToEnd(owner_);
        return;
    }
    auto& siblings = parent_->children_;
    // Relies on parent_ and the parent's children_ agreeing: this transform must be in the list.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    siblings.push_back(this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" finds the same child as "a/b".
        if (part.empty()) {
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            if (child->owner_->name() == part) {
                // The first child of that name is taken for good; a later namesake is not tried if
                // the rest of the path fails.
                next = child;
                break;
            }
        }
        current = next;
    }
    // A path without any names, such as "" or "/", never leaves this transform and gives null.
    return const_cast<Transform*>(current == this ? nullptr : current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        // The walk starts at this transform, so it counts as its own child; SetParent's cycle
        // check uses the same walk.
        if (t == ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) {
        t = t->parent_;
    }
    return t;
}

} // namespace cd
