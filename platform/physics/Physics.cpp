#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletScene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// An endless ray stops somewhere: far beyond any city.
constexpr float kLongestRay = 100000;

BulletScene& SyncedScene() {
    BulletScene& scene = PhysicsWorld::Current().scene();
    scene.Sync(); // objects moved since the last step are found where they are now
    return scene;
}

bool OnMask(const ColliderRecord& record, int layerMask) {
    return (layerMask & int(CollisionMatrix::Bit(record.collider->gameObject()->layer()))) != 0;
}

// A quick first cut: a collider's own object carries its layer; a body's children may sit on
// several layers, so bodies are judged collider by collider when hit.
bool QueryMayHit(const btBroadphaseProxy* proxy, int layerMask, bool includeTriggers) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!includeTriggers && !object->hasContactResponse()) {
        return false;
    }
    const bool ownsOneCollider = object->getInternalType() != btCollisionObject::CO_RIGID_BODY;
    return !ownsOneCollider || (proxy->m_collisionFilterGroup & layerMask) != 0;
}

void Fill(RaycastHit& hit, const ColliderRecord& record, const btVector3& point,
          const btVector3& normal, float distance) {
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
    hit.distance = distance;
    hit.collider = record.collider;
    hit.rigidbody = record.body ? record.body->rigidbody : nullptr;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const BulletScene& scene, const btVector3& from, const btVector3& to, int mask,
               bool triggers)
        : ClosestRayResultCallback(from, to), scene(scene), mask(mask), triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryMayHit(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool worldNormal) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* record = scene.Resolve(result.m_collisionObject, child);
        if (!record || !OnMask(*record, mask)) {
            return m_closestHitFraction;
        }
        best = record;
        return ClosestRayResultCallback::addSingleResult(result, worldNormal);
    }

    const BulletScene& scene;
    int mask;
    bool triggers;
    const ColliderRecord* best = nullptr;
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const BulletScene& scene, const btVector3& from, const btVector3& to, int mask,
                 bool triggers)
        : ClosestConvexResultCallback(from, to), scene(scene), mask(mask), triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryMayHit(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool worldNormal) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* record = scene.Resolve(result.m_hitCollisionObject, child);
        if (!record || !OnMask(*record, mask)) {
            return m_closestHitFraction;
        }
        best = record;
        return ClosestConvexResultCallback::addSingleResult(result, worldNormal);
    }

    const BulletScene& scene;
    int mask;
    bool triggers;
    const ColliderRecord* best = nullptr;
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(const BulletScene& scene, const btCollisionObject& probe, int mask, bool triggers)
        : scene(scene), probe(probe), mask(mask), triggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryMayHit(proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                             int indexA, const btCollisionObjectWrapper* b, int,
                             int indexB) override {
        if (point.getDistance() > 0) {
            return 0;
        }
        const bool probeIsA = a->getCollisionObject() == &probe;
        const ColliderRecord* record = probeIsA ? scene.Resolve(b->getCollisionObject(), indexB)
                                                : scene.Resolve(a->getCollisionObject(), indexA);
        if (record && OnMask(*record, mask)) {
            found.push_back(record);
        }
        return 0;
    }

    const BulletScene& scene;
    const btCollisionObject& probe;
    int mask;
    bool triggers;
    std::vector<const ColliderRecord*> found;
};

bool SweepSphere(BulletScene& scene, const Vector3& origin, float radius, const Vector3& direction,
                 float maxDistance, RaycastHit& hit, int layerMask, bool includeTriggers) {
    const Vector3 dir = direction.Normalized();
    const float length = std::min(maxDistance, kLongestRay);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    ClosestSweep sweep(scene, from.getOrigin(), to.getOrigin(), layerMask, includeTriggers);
    scene.world().convexSweepTest(&sphere, from, to, sweep);
    if (!sweep.best) {
        return false;
    }
    Fill(hit, *sweep.best, sweep.m_hitPointWorld, sweep.m_hitNormalWorld,
         float(sweep.m_closestHitFraction) * length);
    return true;
}

} // namespace

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      RaycastHit& hit, int layerMask, bool includeTriggers) {
    const Vector3 dir = direction.Normalized();
    if (dir == Vector3::zero() || !(maxDistance > 0)) {
        return false;
    }
    const float length = std::min(maxDistance, kLongestRay);
    BulletScene& scene = SyncedScene();
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    ClosestRay ray(scene, from, to, layerMask, includeTriggers);
    scene.world().rayTest(from, to, ray);
    if (!ray.best) {
        return false;
    }
    Fill(hit, *ray.best, ray.m_hitPointWorld, ray.m_hitNormalWorld,
         float(ray.m_closestHitFraction) * length);
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int layerMask, bool includeTriggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, maxDistance, ignored, layerMask, includeTriggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask,
                       bool includeTriggers) {
    const Vector3 along = end - start;
    return Raycast(start, along, along.Magnitude(), hit, layerMask, includeTriggers);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask,
                       bool includeTriggers) {
    RaycastHit ignored;
    return Linecast(start, end, ignored, layerMask, includeTriggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         float maxDistance, RaycastHit& hit, int layerMask, bool includeTriggers) {
    if (direction.Normalized() == Vector3::zero() || !(maxDistance > 0) || !(radius > 0)) {
        return false;
    }
    return SweepSphere(SyncedScene(), origin, radius, direction, maxDistance, hit, layerMask,
                       includeTriggers);
}

bool Physics::SphereCastAsOfLastStep(const Vector3& origin, float radius, const Vector3& direction,
                                     float maxDistance, RaycastHit& hit, int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Existing();
    if (!world || direction.Normalized() == Vector3::zero() || !(maxDistance > 0) ||
        !(radius > 0)) {
        return false;
    }
    return SweepSphere(world->scene(), origin, radius, direction, maxDistance, hit, layerMask,
                       false);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              bool includeTriggers) {
    std::vector<Collider*> colliders;
    if (!(radius > 0)) {
        return colliders;
    }
    BulletScene& scene = SyncedScene();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Overlaps overlaps(scene, probe, layerMask, includeTriggers);
    scene.world().contactTest(&probe, overlaps);
    auto& found = overlaps.found;
    std::sort(found.begin(), found.end(), [](const ColliderRecord* a, const ColliderRecord* b) {
        return a->serial < b->serial;
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const ColliderRecord* record : found) {
        colliders.push_back(record->collider);
    }
    return colliders;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!CollisionMatrix::ValidLayer(layerA) || !CollisionMatrix::ValidLayer(layerB)) {
        Log::Error("IgnoreLayerCollision: layers must be between 0 and 31, not " +
                   std::to_string(layerA) + " and " + std::to_string(layerB));
        return;
    }
    PhysicsWorld::Current().scene().SetIgnoreLayers(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (!CollisionMatrix::ValidLayer(layerA) || !CollisionMatrix::ValidLayer(layerB)) {
        return false;
    }
    return PhysicsWorld::Current().scene().matrix().Ignores(layerA, layerB);
}

Vector3 Physics::gravity() {
    return PhysicsWorld::Current().scene().gravity();
}

void Physics::set_gravity(const Vector3& gravity) {
    PhysicsWorld::Current().scene().SetGravity(gravity);
}

} // namespace cd
