#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"

namespace cd {

// A piece of the endless road. It fills itself with figures (and, from the third piece of the
// run on, obstacles) from spawn maps; when the followed object is 10 m past it, it lays a copy
// of itself at `bornPoint`, once; 10 m past `bornPoint`, it goes, with what it spawned.
class Road : public Component {
    CD_COMPONENT(Road, Component)
public:
    static constexpr float kMargin = 10; // metres

    Ref<GameObject> bornPoint;
    Ref<GameObject> car;
    std::shared_ptr<Prefab> zombieTemplate;
    std::shared_ptr<Prefab> obstacleTemplate;
    std::vector<std::shared_ptr<Prefab>> ZombieSpawnMap;
    std::vector<std::shared_ptr<Prefab>> ObstaclesSpawnMap;
    static inline int prefCount = 0;
    bool created = false;
    Ref<GameObject> tmp;

    static void Reflect(Reflector<Road>& r);
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FillFigures();
    void FillObstacles();
    // The map's direct children, one for each object of its hierarchy but itself.
    std::vector<Transform*> SpawnPoints(GameObject& map) const;
    GameObject* Spawn(const Prefab& prefab, const Vector3& position, const Quaternion& rotation);

    std::vector<Ref<GameObject>> spawned_;
};

} // namespace cd
