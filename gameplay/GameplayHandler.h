#pragma once

#include <memory>
#include <vector>

#include "platform/render/MotionBlur.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"

namespace cd {

// The gameplay scene's controller: spawns the car the player chose, switches traffic with the
// play mode, holds the groups of world objects the other gameplay components reach, and pays
// the checkpoint (+1000) and destruction (+500) mission completions.
class GameplayHandler : public Component {
    CD_COMPONENT(GameplayHandler, Component)
public:
    static inline Ref<GameplayHandler> instance;

    static constexpr int kCheckpointReward = 1000;
    static constexpr int kDestructionReward = 500;

    std::vector<std::shared_ptr<Prefab>> Cars;
    Ref<GameObject> instantiatePoint;
    Ref<GameObject> playerCar;
    Ref<GameObject> TrafficHandler;
    Ref<GameObject> TrafficSpawner;
    Ref<GameObject> TrafficParent;
    Ref<GameObject> Pedestrians;
    Ref<GameObject> missionTriggersParent;
    Ref<GameObject> speedCamerasParent;
    Ref<GameObject> itemsParent;
    Ref<cd::MotionBlur> MotionBlur;
    Ref<GameObject> Arrow;
    int currentMissionIndex = 0;
    bool isMissionStarted = false;

    static void Reflect(Reflector<GameplayHandler>& r);
    void Awake() override;

    void DisableEverything();
    void EnableEverything();
    void CheckPointMissionComplete();
    void DestructionMissionComplete();
    void EnableTraffic();
    void DisableTraffic();

    // Shows or hides the traffic cars' container; in free mode there may be none.
    void SetTrafficParentShown(bool shown);

private:
    void SpawnSelectedCar();
    Task<> FindTrafficParent();
    Task<> checkpointdelay();
    Task<> destructiondelay();
    void PayAndShowComplete(int reward);
};

} // namespace cd
