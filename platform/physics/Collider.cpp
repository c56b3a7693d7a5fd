/*
 * Ties a collider's on and off switching to the physics scene: enabling joins the current world,
 * while disabling or destruction leaves through that same remembered world. Queries answer from
 * the scene's record while there is one.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace cd {

CD_REGISTER(Collider)

void Collider::Reflect(Reflector<Collider>& r) {
    CD_FIELDS(r, isTrigger);
}

Collider::~Collider() {
    if (record_ && world_) {
        world_->scene().Remove(*this, false);
    }
}

void Collider::OnEnable() {
    world_ = &PhysicsWorld::Current();
    world_->scene().Add(*this);
}

void Collider::OnDisable() {
    if (record_ && world_) {
        world_->scene().Remove(*this);
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    if (record_) {
        return record_->body ? record_->body->rigidbody : nullptr;
    }
    // Switched off: the body it would join.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        // A disabled Rigidbody is passed over, so an enabled one further up the parents can still
        // be found.
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->enabled()) {
            return rb;
        }
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!record_ || !record_->built()) {
        return {transform().position(), Vector3::zero()};
    }
    const Transform& t = transform();
    // The centre offset applies in the object's own axes, before its rotation: centre (1, 0, 0)
    // under a 90 degree turn about y lands on the z axis.
    btTransform pose = ToBt(t.position(), t.rotation()) *
                       btTransform(btQuaternion::getIdentity(), record_->shape.center);
    btVector3 min, max;
    record_->shape.shape->getAabb(pose, min, max);
    return Bounds::FromMinMax(FromBt(min), FromBt(max));
}

} // namespace cd
