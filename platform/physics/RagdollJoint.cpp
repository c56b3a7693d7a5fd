#include "platform/physics/RagdollJoint.h"

#include "platform/physics/BulletCommon.h"
#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace cd {

CD_REGISTER(RagdollJoint)

namespace {

// A frame at the joint whose X axis is the joint's axis, in a body's centre-of-mass space.
btTransform FrameIn(const btRigidBody& body, const btTransform& jointInWorld) {
    return body.getCenterOfMassTransform().inverse() * jointInWorld;
}

btQuaternion TurnXOnto(const btVector3& axis) {
    btVector3 from(1, 0, 0);
    btVector3 to = axis.normalized();
    if (from.dot(to) < -0.9999f) {
        return btQuaternion(btVector3(0, 1, 0), SIMD_PI);
    }
    return shortestArcQuat(from, to);
}

} // namespace

void RagdollJoint::Reflect(Reflector<RagdollJoint>& r) {
    r.Field("connectedBody", &RagdollJoint::connectedBody)
        .Field("anchor", &RagdollJoint::anchor)
        .Field("axis", &RagdollJoint::axis)
        .Field("hinge", &RagdollJoint::hinge)
        .Field("swingLimit", &RagdollJoint::swingLimit)
        .Field("twistLimit", &RagdollJoint::twistLimit)
        .Field("lowLimit", &RagdollJoint::lowLimit)
        .Field("highLimit", &RagdollJoint::highLimit);
}

RagdollJoint::~RagdollJoint() {
    Release();
}

bool RagdollJoint::IsJoined() const {
    return constraint_ && PhysicsWorld::Existing() &&
           constraint_->getUserConstraintId() == kJointInWorld;
}

void RagdollJoint::OnEnable() {
    Join();
}

void RagdollJoint::OnDisable() {
    Release();
}

void RagdollJoint::FixedUpdate() {
    // A body leaving the world takes its joints with it; join again once both are back.
    if (constraint_ && !IsJoined()) {
        constraint_.reset();
    }
    if (!constraint_) {
        Join();
    }
}

void RagdollJoint::Join() {
    Rigidbody* own = GetComponent<Rigidbody>();
    PhysicsWorld* physics = PhysicsWorld::Existing();
    if (constraint_ || !own || !connectedBody || !physics) {
        return;
    }
    // Bodies just made (a figure's parts) are built and join the world at the next step, and
    // rebuilding a body takes its joints out: bring them up to date first, so the figure is
    // jointed from its first step on.
    physics->scene().Sync();
    btRigidBody* a = physics->BulletBodyOf(*own);
    btRigidBody* b = physics->BulletBodyOf(*connectedBody);
    if (!a || !b || a == b) {
        return;
    }
    Vector3 worldAxis = transform().TransformDirection(axis);
    btTransform joint(TurnXOnto(ToBt(worldAxis)), ToBt(transform().TransformPoint(anchor)));
    btTransform inA = FrameIn(*a, joint);
    btTransform inB = FrameIn(*b, joint);
    if (hinge) {
        auto h = std::make_unique<btHingeConstraint>(*a, *b, inA, inB);
        // A hinge turns about the frames' Z axis: turn X (our axis) onto it.
        btTransform xToZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
        h->setFrames(inA * xToZ, inB * xToZ);
        h->setLimit(btRadians(lowLimit), btRadians(highLimit));
        constraint_ = std::move(h);
    } else {
        auto c = std::make_unique<btConeTwistConstraint>(*a, *b, inA, inB);
        c->setLimit(btRadians(swingLimit), btRadians(swingLimit), btRadians(twistLimit));
        constraint_ = std::move(c);
    }
    constraint_->setUserConstraintId(kJointInWorld);
    physics->bulletWorld().addConstraint(constraint_.get(), true);
    a->activate(true);
    b->activate(true);
}

void RagdollJoint::Release() {
    if (!constraint_) {
        return;
    }
    // Both bodies are still in the world while the joint is: a body leaving takes it out.
    if (IsJoined()) {
        PhysicsWorld::Existing()->bulletWorld().removeConstraint(constraint_.get());
    }
    constraint_.reset();
}

} // namespace cd
