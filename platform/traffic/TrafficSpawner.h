#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

class TrafficCar;

// Keeps `carCount` traffic cars on the lanes of the scene's RoadNetwork around the player:
// copies of `carTemplates`, taken in turn, placed on free stretches of lane between
// `minSpawnDistance` and `spawnRadius` of the player, and removed once they are farther than
// `despawnRadius`. The cars live under the scene object "TrafficCarsContainer", made when the
// spawner is created if the scene has none. Without a player the spawner's own position is
// the centre.
class TrafficSpawner : public Component {
    CD_COMPONENT(TrafficSpawner, Component)
public:
    static constexpr const char* kContainerName = "TrafficCarsContainer";

    static void Reflect(Reflector<TrafficSpawner>& r);

    std::vector<std::shared_ptr<Prefab>> carTemplates;
    int carCount = 12;
    float spawnRadius = 160;
    float despawnRadius = 200;
    float minSpawnDistance = 30;
    float carSpacing = 16;      // metres between a new car and any other car
    float checkInterval = 0.5f; // seconds between looks at who is too far and what is missing
    int seed = 7;
    Ref<GameObject> player; // null: the object tagged "Player"

    GameObject* container() const { return container_.get(); }
    // The cars it keeps, oldest first.
    std::vector<TrafficCar*> Cars() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Vector3 Centre() const;
    void RemoveFarCars(const Vector3& centre);
    void FillUp(const Vector3& centre, int attempts);
    bool SpawnAt(int lane, float along);
    bool IsFree(const Vector3& point) const;
    uint32_t NextRandom();
    float NextUnit() { return static_cast<float>(NextRandom() % 100000u) / 100000.0f; }

    Ref<GameObject> container_;
    std::vector<Ref<TrafficCar>> cars_;
    size_t nextTemplate_ = 0;
    uint32_t random_ = 1;
    float sinceCheck_ = 0;
};

} // namespace cd
