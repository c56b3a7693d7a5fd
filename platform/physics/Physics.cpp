#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// Whether a simple convex shape reaches into the sphere, counted as Bullet's contact test
// counts it: the shape's core grown by its margin. Empty for shapes answered by Bullet.
std::optional<bool> SphereReaches(const btCollisionShape& shape, const btTransform& pose,
                                  const btVector3& centre, btScalar radius) {
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        const btVector3 local = pose.invXform(centre);
        const btVector3& half = box.getHalfExtentsWithoutMargin();
        btVector3 nearest = local;
        nearest.setMax(-half);
        nearest.setMin(half);
        const btScalar reach = radius + box.getMargin();
        return (local - nearest).length2() <= reach * reach;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
        return pose.getOrigin().distance2(centre) <= reach * reach;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int axis = capsule.getUpAxis();
        const btVector3 local = pose.invXform(centre);
        btVector3 nearest(0, 0, 0);
        nearest[axis] = btClamped(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
        const btScalar reach = radius + capsule.getRadius();
        return (local - nearest).length2() <= reach * reach;
    }
    default:
        return std::nullopt;
    }
}

// The sphere query without Bullet's contact generation: the broadphase finds the candidates
// and the common shapes (a car's boxes, a walker's capsule) are tested right here, since making
// and dropping a collision algorithm for every body in reach costs many times the test.
// Other shapes (meshes, hulls) still go through Bullet's pair test.
struct SphereQuery : btBroadphaseAabbCallback {
    SphereQuery(BulletScene& scene, btCollisionObject& probe, const btVector3& centre,
                btScalar radius, int mask, bool triggers)
        : scene(scene), probe(probe), centre(centre), radius(radius), mask(mask),
          includeTriggers(triggers), exact(scene, probe, mask, triggers) {}

    // A city-wide sphere holds thousands of objects: those off the mask are passed on the
    // proxy's own layer, without reading the object. Bodies whose colliders sit on other
    // layers than their own are visited by TestMixedBodies instead.
    bool process(const btBroadphaseProxy* proxy) override {
        if ((proxy->m_collisionFilterGroup & mask) == 0) {
            return true;
        }
        Test(*static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

    void TestMixedBodies(const btVector3& min, const btVector3& max) {
        for (const auto& body : scene.bodies()) {
            const btBroadphaseProxy* proxy = body->body->getBroadphaseHandle();
            if (!body->inWorld || !proxy || (proxy->m_collisionFilterGroup & mask) != 0 ||
                !TestAabbAgainstAabb2(min, max, proxy->m_aabbMin, proxy->m_aabbMax)) {
                continue;
            }
            const bool reachesMask =
                std::any_of(body->solids.begin(), body->solids.end(),
                            [&](const ColliderRecord* record) { return OnMask(*record, mask); });
            if (reachesMask) {
                Test(*body->body);
            }
        }
    }

    void Test(btCollisionObject& object) {
        if (!includeTriggers && !object.hasContactResponse()) {
            return;
        }
        if (!TestSimply(object)) {
            scene.world().contactPairTest(&probe, &object, exact);
        }
    }

    // False when a child's shape is not one answered here (nothing has been added then).
    bool TestSimply(const btCollisionObject& object) {
        const btCollisionShape& shape = *object.getCollisionShape();
        const btTransform& pose = object.getWorldTransform();
        if (!shape.isCompound()) {
            return Consider(object, -1, shape, pose);
        }
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int children = compound.getNumChildShapes();
        for (int i = 0; i < children; ++i) {
            if (!SphereReachesKind(*compound.getChildShape(i))) {
                return false;
            }
        }
        for (int i = 0; i < children; ++i) {
            Consider(object, i, *compound.getChildShape(i), pose * compound.getChildTransform(i));
        }
        return true;
    }

    static bool SphereReachesKind(const btCollisionShape& shape) {
        const int type = shape.getShapeType();
        return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
               type == CAPSULE_SHAPE_PROXYTYPE;
    }

    bool Consider(const btCollisionObject& object, int child, const btCollisionShape& shape,
                  const btTransform& pose) {
        if (!SphereReachesKind(shape)) {
            return false;
        }
        const ColliderRecord* record = scene.Resolve(&object, child);
        // The layer first: it is cheaper than the geometry and rules out most of a crowd.
        if (record && OnMask(*record, mask) && *SphereReaches(shape, pose, centre, radius)) {
            exact.found.push_back(record);
        }
        return true;
    }

    BulletScene& scene;
    btCollisionObject& probe;
    btVector3 centre;
    btScalar radius;
    int mask;
    bool includeTriggers;
    Overlaps exact; // gathers every result, the simple ones too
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
    const btVector3 centre = ToBt(center);
    SphereQuery query(scene, probe, centre, radius, layerMask, includeTriggers);
    const btVector3 reach(radius, radius, radius);
    scene.world().getBroadphase()->aabbTest(centre - reach, centre + reach, query);
    query.TestMixedBodies(centre - reach, centre + reach);
    auto& found = query.exact.found;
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
