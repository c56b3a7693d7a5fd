/*
 * Sets up the drive and settles the end of its missions. Awake publishes the instance, spawns the
 * stored car and then applies the traffic setting, so playerCar is filled before the traffic is
 * switched. Each mission completion pauses the car audio, waits a second in a coroutine and then
 * pays through PayAndShowComplete, which leaves the time scale at 0 for the HUD to restore.
 * DisableEverything and EnableEverything switch three world groups and isMissionStarted together.
 */
#include "gameplay/GameplayHandler.h"

#include "core/PlayerRecord.h"
#include "gameplay/CarAudioMixer.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/traffic/TrafficSpawner.h"

namespace cd {
namespace {

StaticReset resetInstance([] { GameplayHandler::instance.Reset(); });

constexpr const char* kTrafficContainer = "TrafficCarsContainer";

// An empty reference is skipped, so a scene may leave objects unassigned.
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void PauseCarAudio() {
    if (CarAudioMixer::instance) {
        CarAudioMixer::instance->PauseCarAudio();
    }
}

} // namespace

// The registered names are plain strings, separate from the C++ identifiers: renaming a member
// does not rename its entry here.
void GameplayHandler::Reflect(Reflector<GameplayHandler>& r) {
    using G = GameplayHandler;
    r.Field("Cars", &G::Cars)
        .Field("instantiatePoint", &G::instantiatePoint)
        .Field("playerCar", &G::playerCar)
        .Field("TrafficHandler", &G::TrafficHandler)
        .Field("TrafficSpawner", &G::TrafficSpawner)
        .Field("TrafficParent", &G::TrafficParent)
        .Field("Pedestrians", &G::Pedestrians)
        .Field("missionTriggersParent", &G::missionTriggersParent)
        .Field("speedCamerasParent", &G::speedCamerasParent)
        .Field("itemsParent", &G::itemsParent)
        .Field("MotionBlur", &G::MotionBlur)
        .Field("Arrow", &G::Arrow)
        .Field("currentMissionIndex", &G::currentMissionIndex)
        .Field("isMissionStarted", &G::isMissionStarted)
        .Op("DisableEverything", &G::DisableEverything)
        .Op("EnableEverything", &G::EnableEverything)
        .Op("CheckPointMissionComplete", &G::CheckPointMissionComplete)
        .Op("DestructionMissionComplete", &G::DestructionMissionComplete)
        .Op("EnableTraffic", &G::EnableTraffic)
        .Op("DisableTraffic", &G::DisableTraffic);
}

void GameplayHandler::Awake() {
    PlayerRecord::SetInt(PlayerRecord::RateUs, 1);
    // Published before the spawn, so code that runs while the car is being instantiated can
    // already find the handler. playerCar is assigned only once Instantiate has returned.
    instance = this;
    SpawnSelectedCar();
    int mode = PlayerRecord::GetInt(PlayerRecord::ShowTraffic);
    // Values other than 1 and 0 leave the traffic objects as the scene has them.
    if (mode == 1) {
        EnableTraffic();
        StartCoroutine(FindTrafficParent());
    } else if (mode == 0) {
        DisableTraffic();
    }
}

void GameplayHandler::SpawnSelectedCar() {
    if (Cars.empty()) {
        Log::Error("GameplayHandler: no cars to spawn");
        return;
    }
    int selected = PlayerRecord::GetInt(PlayerRecord::SelectedVehicle);
    // With three cars, 0 to 2 are accepted; 3, -1 or an index whose slot is empty falls back to
    // car 0. Slot 0 must therefore be filled.
    if (selected < 0 || selected >= static_cast<int>(Cars.size()) || !Cars[selected]) {
        Log::Warning("GameplayHandler: SelectedVehicle " + std::to_string(selected) +
                     " is not a car of this scene; driving car 0");
        selected = 0;
    }
    Vector3 position;
    Quaternion rotation;
    if (instantiatePoint) {
        position = instantiatePoint->transform().position();
        rotation = instantiatePoint->transform().rotation();
    }
    playerCar = Runtime::Current().Instantiate(*Cars[selected], position, rotation);
    // The traffic gathers round this car; told once, it need not look for it by tag.
    if (TrafficSpawner) {
        // The member TrafficSpawner hides the component type of the same name inside this class,
        // so the type needs its cd:: prefix.
        if (auto* spawner = TrafficSpawner->GetComponent<cd::TrafficSpawner>()) {
            spawner->player = playerCar;
        }
    }
}

// Reads the stored setting again, so a call while traffic is switched off in the record does
// nothing. DisableTraffic has no such condition.
void GameplayHandler::EnableTraffic() {
    if (PlayerRecord::GetInt(PlayerRecord::ShowTraffic) == 1) {
        SetShown(TrafficHandler, true);
        SetShown(TrafficSpawner, true);
    }
}

void GameplayHandler::DisableTraffic() {
    SetShown(TrafficHandler, false);
    SetShown(TrafficSpawner, false);
}

// Started only when ShowTraffic is 1. Until the two seconds are over, SetTrafficParentShown works
// on whatever reference the scene supplied and does nothing if that is empty.
Task<> GameplayHandler::FindTrafficParent() {
    co_await WaitForSeconds{2};
    TrafficParent = Runtime::Current().Find(kTrafficContainer);
}

void GameplayHandler::SetTrafficParentShown(bool shown) {
    SetShown(TrafficParent, shown);
}

// GameplayUIManager::Pause reads isMissionStarted to choose between its garage and leave buttons,
// so the flag has to follow the groups. Traffic and pedestrians are not covered here.
void GameplayHandler::DisableEverything() {
    SetShown(missionTriggersParent, false);
    SetShown(speedCamerasParent, false);
    SetShown(itemsParent, false);
    isMissionStarted = true;
}

void GameplayHandler::EnableEverything() {
    SetShown(missionTriggersParent, true);
    SetShown(speedCamerasParent, true);
    SetShown(itemsParent, true);
    isMissionStarted = false;
}

// The cash is added before UpdateUI, which rebuilds the readouts from the record. Payment does not
// depend on the HUD being there. MissionCompleteContinue sets the time scale back to 1.
void GameplayHandler::PayAndShowComplete(int reward) {
    Time::set_timeScale(0);
    PlayerRecord::AddCash(reward);
    if (GameplayUIManager::instance) {
        GameplayUIManager::instance->UpdateUI();
        SetShown(GameplayUIManager::instance->missionCompletePanel, true);
    }
}

void GameplayHandler::CheckPointMissionComplete() {
    PauseCarAudio();
    StartCoroutine(checkpointdelay());
}

Task<> GameplayHandler::checkpointdelay() {
    co_await WaitForSeconds{1};
    PayAndShowComplete(kCheckpointReward);
}

void GameplayHandler::DestructionMissionComplete() {
    if (GameplayUIManager::instance) {
        SetShown(GameplayUIManager::instance->DestructionTimer, false);
    }
    PauseCarAudio();
    if (playerCar) {
        if (auto* body = playerCar->GetComponent<Rigidbody>()) {
            // The car is held from here until destructiondelay releases it; the two must stay
            // paired.
            body->isKinematic = true;
        }
    }
    StartCoroutine(destructiondelay());
}

Task<> GameplayHandler::destructiondelay() {
    co_await WaitForSeconds{1};
    PayAndShowComplete(kDestructionReward);
    // The reference is tested again because the car may have gone during the wait. The body is
    // released after PayAndShowComplete has stopped time.
    if (playerCar) {
        playerCar->SetActive(true);
        if (auto* body = playerCar->GetComponent<Rigidbody>()) {
            body->isKinematic = false;
        }
    }
    PauseCarAudio();
}

CD_REGISTER(GameplayHandler)

} // namespace cd
