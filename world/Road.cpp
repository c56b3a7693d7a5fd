/*
 * Keeps a road going by having each piece lay the next and then destroy itself, both decided in
 * Update from the followed object's x position. The static prefCount, shared by all pieces, counts
 * the copies laid and selects what Start spawns. Whatever goes through Spawn is remembered in
 * spawned_ and removed in OnDestroy, while the next piece is made outside Spawn and so outlives
 * this one.
 */
#include "world/Road.h"

#include <algorithm>

#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "world/WorldRandom.h"

namespace cd {
namespace {

// prefCount is static and outlives the pieces, so it needs a reset of its own to start a run from
// 0.
StaticReset resetCount([] { Road::prefCount = 0; });

// Counts the object itself plus its descendants at every depth, so a lone object gives 1.
size_t CountHierarchy(const Transform& t) {
    size_t n = 1;
    for (const Transform* child : t.children()) {
        n += CountHierarchy(*child);
    }
    return n;
}

} // namespace

void Road::Reflect(Reflector<Road>& r) {
    r.Field("bornPoint", &Road::bornPoint)
        .Field("car", &Road::car)
        .Field("zombieTemplate", &Road::zombieTemplate)
        .Field("obstacleTemplate", &Road::obstacleTemplate)
        .Field("ZombieSpawnMap", &Road::ZombieSpawnMap)
        .Field("ObstaclesSpawnMap", &Road::ObstaclesSpawnMap)
        .Field("created", &Road::created)
        .Field("tmp", &Road::tmp);
}

void Road::Start() {
    if (!bornPoint) {
        Log::Error("Road on " + gameObject()->Path() +
                   ": no bornPoint, so no figures, obstacles or next piece");
        return;
    }
    FillFigures();
    // The first piece sees a count of 0; obstacles need two copies to have been laid.
    if (prefCount >= 2) {
        FillObstacles();
    }
}

// Spawned objects must be made here to be cleaned up with the piece; one instantiated directly
// would stay behind.
GameObject* Road::Spawn(const Prefab& prefab, const Vector3& position, const Quaternion& rotation) {
    GameObject* made = Runtime::Current().Instantiate(prefab, position, rotation);
    spawned_.push_back(made);
    return made;
}

std::vector<Transform*> Road::SpawnPoints(GameObject& map) const {
    std::vector<Transform*> points;
    const Transform& t = map.transform();
    // A map with three children, one of which has two of its own, counts 6 objects, so 5 are
    // wanted; the loop stops at the three direct children.
    size_t wanted = CountHierarchy(t) - 1;
    // A point nested deeper than the map's own children is counted but has no direct child
    // of its own index: those indices are passed over.
    for (size_t k = 0; k < wanted && k < t.childCount(); ++k) {
        points.push_back(t.GetChild(k));
    }
    return points;
}

void Road::FillFigures() {
    if (ZombieSpawnMap.empty()) {
        return;
    }
    // With three maps, counts 0, 1 and 2 pick the map of that index, and higher counts keep using
    // the last one.
    int index = std::clamp(prefCount, 0, int(ZombieSpawnMap.size()) - 1);
    if (!ZombieSpawnMap[size_t(index)]) {
        return;
    }
    GameObject* map =
        Spawn(*ZombieSpawnMap[size_t(index)], transform().position(), Quaternion::identity());
    if (!zombieTemplate) {
        return;
    }
    for (Transform* point : SpawnPoints(*map)) {
        GameObject* figure = Spawn(*zombieTemplate, point->position(), Quaternion::identity());
        figure->transform().Rotate(Vector3::up(), float(WorldRandomRange(220, 309)));
    }
}

void Road::FillObstacles() {
    // Only entry 1 of the list is used, so a shorter list means no obstacles.
    if (ObstaclesSpawnMap.size() < 2 || !ObstaclesSpawnMap[1]) {
        return;
    }
    GameObject* map = Spawn(*ObstaclesSpawnMap[1], transform().position(), Quaternion::identity());
    float mirror = WorldRandomRange(0, 1) == 0 ? -1.0f : 1.0f;
    // The mirroring must come before the points are read: a point at local z = 3 then lies at -3,
    // and its obstacle is placed there.
    map->transform().set_localScale(Vector3{1, 1, mirror});
    if (!obstacleTemplate) {
        return;
    }
    for (Transform* point : SpawnPoints(*map)) {
        Spawn(*obstacleTemplate, point->position(), Quaternion::Euler(90, 0, 0));
    }
}

void Road::Update() {
    if (!car || !bornPoint) {
        return;
    }
    float carX = car->transform().position().x;
    // For a piece at x = 100 with bornPoint at 150, the copy is laid once the car is past 110 and
    // the piece goes once it is past 160. The road therefore has to run towards positive x.
    if (carX > transform().position().x + kMargin && !created) {
        tmp = Runtime::Current().Instantiate(gameObject(), bornPoint->transform().position(),
                                             transform().rotation());
        if (Road* next = tmp->GetComponent<Road>()) {
            // Update does nothing without a car, so the followed object is handed on to keep the
            // chain going.
            next->car = car;
        }
        // Set after the copy is made: a copy taken with the flag already true would carry it along
        // and lay no next piece.
        created = true;
        ++prefCount;
    }
    if (carX > bornPoint->transform().position().x + kMargin) {
        Destroy(gameObject());
    }
}

void Road::OnDestroy() {
    // What the piece spawned stands on it and goes with it, so a long run stays small.
    if (!Runtime::Exists()) {
        return;
    }
    // Some of these may have been destroyed earlier, so each reference is tested first.
    for (Ref<GameObject>& object : spawned_) {
        if (object) {
            Destroy(object.get());
        }
    }
}

CD_REGISTER(Road)

} // namespace cd
