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

// Whether the mask's layers hold few objects beside the rest of the broadphase. A city-wide
// sphere over the traffic's layer then visits its thirty cars, not the thousands of houses,
// kerbs and props a walk of the broadphase's trees would pass through.
bool FewOnMask(const BulletScene& scene, int layerMask) {
    constexpr size_t kSparseShare = 8;
    size_t onMask = 0, all = 0;
    for (int layer = 0; layer < 32; ++layer) {
        const size_t count = scene.ObjectsOnLayer(layer).size();
        all += count;
        if ((layerMask & int(CollisionMatrix::Bit(layer))) != 0) {
            onMask += count;
        }
    }
    return onMask * kSparseShare <= all;
}

void FindCandidates(BulletScene& scene, int layerMask, const btVector3& min, const btVector3& max,
                    btBroadphaseAabbCallback& query) {
    if (!FewOnMask(scene, layerMask)) {
        scene.world().getBroadphase()->aabbTest(min, max, query);
        return;
    }
    for (int layer = 0; layer < 32; ++layer) {
        if ((layerMask & int(CollisionMatrix::Bit(layer))) == 0) {
            continue;
        }
        for (const btCollisionObject* object : scene.ObjectsOnLayer(layer)) {
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (TestAabbAgainstAabb2(min, max, proxy->m_aabbMin, proxy->m_aabbMax)) {
                query.process(proxy);
            }
        }
    }
}

// Where a ray from o along the unit d first meets a ball of radius r at c, within [0, length];
// 0 when it starts inside.
std::optional<btScalar> RayBall(const btVector3& o, const btVector3& d, btScalar length,
                                const btVector3& c, btScalar r) {
    const btVector3 m = o - c;
    const btScalar cc = m.length2() - r * r;
    if (cc <= 0) {
        return btScalar(0);
    }
    const btScalar b = m.dot(d);
    const btScalar disc = b * b - cc;
    if (b > 0 || disc < 0) {
        return std::nullopt;
    }
    const btScalar t = -b - std::sqrt(disc);
    return t <= length ? std::optional<btScalar>(t) : std::nullopt;
}

// The same against a capsule round the segment a-b: the side of its cylinder, or a cap.
std::optional<btScalar> RayCapsule(const btVector3& o, const btVector3& d, btScalar length,
                                   const btVector3& a, const btVector3& b, btScalar r) {
    std::optional<btScalar> best = RayBall(o, d, length, a, r);
    if (auto t = RayBall(o, d, length, b, r); t && (!best || *t < *best)) {
        best = t;
    }
    const btVector3 axis = b - a;
    const btScalar h2 = axis.length2();
    if (h2 <= 0) {
        return best;
    }
    // In the plane across the axis the cylinder is a circle: solve |m + t n|^2 = r^2 there.
    const btVector3 m = (o - a) - axis * ((o - a).dot(axis) / h2);
    const btVector3 n = d - axis * (d.dot(axis) / h2);
    const btScalar qa = n.length2(), qb = m.dot(n), qc = m.length2() - r * r;
    if (qa <= SIMD_EPSILON) {
        return best; // along the axis: only the caps can be met
    }
    btScalar t = 0; // within the cylinder's reach from the start
    if (qc > 0) {
        const btScalar disc = qb * qb - qa * qc;
        if (disc < 0) {
            return best;
        }
        t = (-qb - std::sqrt(disc)) / qa;
        if (t < 0) {
            return best; // the cylinder lies behind
        }
    }
    const btScalar along = (o + d * t - a).dot(axis);
    if (t <= length && along >= 0 && along <= h2 && (!best || t < *best)) {
        best = t;
    }
    return best;
}

// A ray against a box of half extents `half` grown by r on every side, corners and edges
// rounded: the swept sphere's first touch, in the box's own frame.
std::optional<btScalar> RayRoundedBox(const btVector3& o, const btVector3& d, btScalar length,
                                      const btVector3& half, btScalar r) {
    btScalar enter = 0, leave = length;
    for (int i = 0; i < 3; ++i) {
        const btScalar lo = -half[i] - r, hi = half[i] + r;
        if (std::fabs(d[i]) < SIMD_EPSILON) {
            if (o[i] < lo || o[i] > hi) {
                return std::nullopt;
            }
            continue;
        }
        btScalar t0 = (lo - o[i]) / d[i], t1 = (hi - o[i]) / d[i];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return std::nullopt;
        }
    }
    // Where the ray enters the grown box says which feature it can meet: a face, an edge's
    // cylinder or a corner's three edges.
    const btVector3 p = o + d * enter;
    int outside = 0, beyond = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -half[i] || p[i] > half[i]) {
            ++outside;
            beyond |= 1 << i;
        }
    }
    if (outside <= 1) {
        return enter;
    }
    const btVector3 corner(p[0] < 0 ? -half[0] : half[0], p[1] < 0 ? -half[1] : half[1],
                           p[2] < 0 ? -half[2] : half[2]);
    std::optional<btScalar> best;
    for (int axis = 0; axis < 3; ++axis) {
        // Edges along an axis the entry point is within (an edge region), or every edge at the
        // corner (a corner region).
        if (outside == 2 && (beyond & (1 << axis)) != 0) {
            continue;
        }
        btVector3 a = corner, b = corner;
        a[axis] = -half[axis];
        b[axis] = half[axis];
        if (auto t = RayCapsule(o, d, length, a, b, r); t && (!best || *t < *best)) {
            best = t;
        }
    }
    return best;
}

struct SweepTouch {
    btScalar distance;
    btVector3 point;  // on the shape's surface
    btVector3 normal; // out of the shape, towards the sphere
};

// A sphere swept against the simple convex shapes, counted as Bullet counts them (the core
// grown by its margin). Empty for shapes this does not answer; a miss is a touch beyond
// `length`.
std::optional<SweepTouch> SweepSimple(const btCollisionShape& shape, const btTransform& pose,
                                      const btVector3& from, const btVector3& dir, btScalar length,
                                      btScalar radius) {
    const btVector3 o = pose.invXform(from);
    const btVector3 d = pose.getBasis().transpose() * dir;
    std::optional<btScalar> t;
    btVector3 core(0, 0, 0), lo(0, 0, 0), hi(0, 0, 0);
    btScalar grown = radius;
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        hi = box.getHalfExtentsWithoutMargin();
        lo = -hi;
        grown += box.getMargin();
        t = RayRoundedBox(o, d, length, hi, grown);
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        grown += static_cast<const btSphereShape&>(shape).getRadius();
        t = RayBall(o, d, length, core, grown);
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        hi[capsule.getUpAxis()] = capsule.getHalfHeight();
        lo = -hi;
        grown += capsule.getRadius();
        t = RayCapsule(o, d, length, lo, hi, grown);
        break;
    }
    default:
        return std::nullopt;
    }
    if (!t) {
        return SweepTouch{length + 1, {}, {}};
    }
    // The sphere's centre at the touch, and the nearest point of the shape's core to it.
    const btVector3 centre = o + d * *t;
    btVector3 nearest = centre;
    nearest.setMax(lo);
    nearest.setMin(hi);
    btVector3 normal = centre - nearest;
    normal = normal.fuzzyZero() ? -d : normal.normalized();
    const btVector3 surface = nearest + normal * (grown - radius);
    return SweepTouch{*t, pose(surface), pose.getBasis() * normal};
}

// The sweep without Bullet's convex casts for the common shapes: the broadphase walks the
// path as Bullet's own sweep does, and boxes, spheres and capsules (a car's compound of boxes,
// a kerb, a post) are met in closed form; other shapes still go through Bullet.
struct SweepQuery : btBroadphaseRayCallback {
    SweepQuery(const BulletScene& scene, const btConvexShape& sphere, const btTransform& from,
               const btTransform& to, btScalar length, int mask, bool triggers)
        : scene(scene), sphere(sphere), from(from), to(to), length(length), mask(mask),
          triggers(triggers), closest(scene, from.getOrigin(), to.getOrigin(), mask, triggers) {
        dir = (to.getOrigin() - from.getOrigin()) / length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        }
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (closest.m_closestHitFraction == 0) {
            return false; // touching at the start: nothing can come nearer
        }
        if (!QueryMayHit(proxy, mask, triggers)) {
            return true;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!SweepSimply(*object)) {
            btCollisionWorld::objectQuerySingle(&sphere, from, to, object,
                                                object->getCollisionShape(),
                                                object->getWorldTransform(), closest, 0);
        }
        return true;
    }

    // False, having found nothing, when a shape is not one answered here.
    bool SweepSimply(const btCollisionObject& object) {
        const btCollisionShape& shape = *object.getCollisionShape();
        const btTransform& pose = object.getWorldTransform();
        if (!shape.isCompound()) {
            auto touch = SweepSimple(shape, pose, from.getOrigin(), dir, length, Radius());
            if (touch) {
                Keep(object, -1, *touch);
            }
            return touch.has_value();
        }
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int children = compound.getNumChildShapes();
        for (int i = 0; i < children; ++i) {
            if (!SphereQuery::SphereReachesKind(*compound.getChildShape(i))) {
                return false;
            }
        }
        for (int i = 0; i < children; ++i) {
            auto touch =
                SweepSimple(*compound.getChildShape(i), pose * compound.getChildTransform(i),
                            from.getOrigin(), dir, length, Radius());
            Keep(object, i, *touch);
        }
        return true;
    }

    void Keep(const btCollisionObject& object, int child, const SweepTouch& touch) {
        const btScalar fraction = touch.distance / length;
        if (fraction > 1 || fraction >= closest.m_closestHitFraction) {
            return;
        }
        const ColliderRecord* record = scene.Resolve(&object, child);
        if (!record || !OnMask(*record, mask)) {
            return;
        }
        closest.best = record;
        closest.m_closestHitFraction = fraction;
        closest.m_hitCollisionObject = &object;
        closest.m_hitPointWorld = touch.point;
        closest.m_hitNormalWorld = touch.normal;
    }

    btScalar Radius() const { return static_cast<const btSphereShape&>(sphere).getRadius(); }

    const BulletScene& scene;
    const btConvexShape& sphere;
    btTransform from, to;
    btVector3 dir;
    btScalar length;
    int mask;
    bool triggers;
    ClosestSweep closest;
};

bool SweepSphere(BulletScene& scene, const Vector3& origin, float radius, const Vector3& direction,
                 float maxDistance, RaycastHit& hit, int layerMask, bool includeTriggers) {
    const Vector3 dir = direction.Normalized();
    const float length = std::min(maxDistance, kLongestRay);
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    SweepQuery query(scene, sphere, from, to, length, layerMask, includeTriggers);
    const btVector3 reach(radius, radius, radius);
    scene.world().getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), query, -reach, reach);
    const ClosestSweep& sweep = query.closest;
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
    FindCandidates(scene, layerMask, centre - reach, centre + reach, query);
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
