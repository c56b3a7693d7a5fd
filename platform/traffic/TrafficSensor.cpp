#include "platform/traffic/TrafficSensor.h"

#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace cd {
namespace {

bool OnMask(const ColliderRecord& record, int layerMask) {
    return (layerMask & int(CollisionMatrix::Bit(record.collider->gameObject()->layer()))) != 0;
}

struct ClosestSolid : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSolid(const BulletScene& scene, const btVector3& from, const btVector3& to, int mask)
        : ClosestConvexResultCallback(from, to), scene(scene), mask(mask) {}

    // A body's colliders may sit on several layers; they are judged one by one when hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object->hasContactResponse()) {
            return false;
        }
        return object->getInternalType() == btCollisionObject::CO_RIGID_BODY ||
               (proxy->m_collisionFilterGroup & mask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool worldNormal) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* record = scene.Resolve(result.m_hitCollisionObject, child);
        if (!record || record->isTrigger || !OnMask(*record, mask)) {
            return m_closestHitFraction;
        }
        best = record;
        return ClosestConvexResultCallback::addSingleResult(result, worldNormal);
    }

    const BulletScene& scene;
    int mask;
    const ColliderRecord* best = nullptr;
};

} // namespace

bool TrafficSensor::SweepSphere(const Vector3& origin, float radius, const Vector3& direction,
                                float distance, int layerMask, RaycastHit& hit) {
    PhysicsWorld* world = PhysicsWorld::Existing();
    const Vector3 way = direction.Normalized();
    if (!world || way == Vector3::zero() || !(distance > 0) || !(radius > 0)) {
        return false;
    }
    BulletScene& scene = world->scene();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + way * distance));
    ClosestSolid sweep(scene, from.getOrigin(), to.getOrigin(), layerMask);
    scene.world().convexSweepTest(&sphere, from, to, sweep);
    if (!sweep.best) {
        return false;
    }
    hit.point = FromBt(sweep.m_hitPointWorld);
    hit.normal = FromBt(sweep.m_hitNormalWorld.fuzzyZero() ? sweep.m_hitNormalWorld
                                                           : sweep.m_hitNormalWorld.normalized());
    hit.distance = float(sweep.m_closestHitFraction) * distance;
    hit.collider = sweep.best->collider;
    hit.rigidbody = sweep.best->body ? sweep.best->body->rigidbody : nullptr;
    return true;
}

} // namespace cd
