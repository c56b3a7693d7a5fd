// The mission flow of the HUD: starting a checkpoint mission or a course, moving the car to its
// start behind the cover, the countdown, continuing after a completed mission, leaving one
// from the pause menu, and the course's reset button.
#include "ads/AdsManager.h"
#include "core/PlayerRecord.h"
#include "gameplay/CarAudioMixer.h"
#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/CheckPointMissionScript.h"
#include "missions/MissionsParent.h"
#include "missions/ParkourMissionScript.h"
#include "platform/driving/DrivingCamera.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Time.h"

namespace cd {
namespace {

void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void SetNumber(const Ref<Text>& label, int value) {
    if (label) {
        label->text = std::to_string(value);
    }
}

void ShowInterstitial() {
    if (AdsManager::instance) {
        AdsManager::instance->ShowInterstitialAd();
    }
}

// Holding the car is paired across methods: StartMission is undone by RespositionPlayer,
// StartDestructionMission by SwaitchPlayer, and the endings of a course by RepositionAfterParkour.
// A new path that passes true needs a coroutine that passes false, or the car stays frozen.
void SetCarKinematic(bool kinematic) {
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (!handler || !handler->playerCar) {
        return;
    }
    if (auto* body = handler->playerCar->GetComponent<Rigidbody>()) {
        body->isKinematic = kinematic;
    }
}

// An empty point leaves the car where it is. Callers place the car while it is kinematic and
// release it afterwards, so physics does not work against the move.
void PlaceCarAt(const Ref<GameObject>& point) {
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (!handler || !handler->playerCar || !point) {
        return;
    }
    handler->playerCar->transform().set_position(point->transform().position());
    handler->playerCar->transform().set_rotation(point->transform().rotation());
}

int MissionIndex() {
    return GameplayHandler::instance ? GameplayHandler::instance->currentMissionIndex : 0;
}

// The entry at the current index, or null when the list holds none there: after a course the
// index is a course's, and the checkpoint list may be shorter.
GameObject* EntryIfAny(const std::vector<Ref<GameObject>> MissionsParent::*list) {
    // The list comes as a pointer to member, so one function serves both Missions and Destruction.
    // With five entries, index 4 is the last accepted and 5 gives null, which callers take as
    // nothing to switch off.
    MissionsParent* missions = MissionsParent::instance.get();
    const int index = MissionIndex();
    if (!missions || index < 0 || index >= static_cast<int>((missions->*list).size())) {
        return nullptr;
    }
    return (missions->*list)[index].get();
}

// The mission root the start is about to show, found before anything changes, so a start
// whose scene data cannot work leaves the drive exactly as it was.
template <class Script>
GameObject* MissionRoot(const std::vector<Ref<GameObject>> MissionsParent::*list,
                        const char* listName, const char* operation) {
    // Prefixes the log messages, for example "GameplayUIManager.StartMission".
    const std::string who = std::string("GameplayUIManager.") + operation;
    if (!GameplayHandler::instance || !GameplayHandler::instance->playerCar) {
        Log::Error(who + ": there is no player car");
        return nullptr;
    }
    if (!MissionsParent::instance) {
        Log::Error(who + ": the scene has no MissionsParent");
        return nullptr;
    }
    GameObject* root =
        MissionsParent::Entry(MissionsParent::instance.get()->*list, MissionIndex(), listName, who);
    // This check is why both start methods use the script they fetch from the root without testing
    // it. The argument true asks for inactive children as well, since the root is usually still
    // off here.
    if (root && !root->template GetComponentInChildren<Script>(true)) {
        Log::Error(who + ": mission root " + root->Path() + " has no " + Script::StaticType().name);
        return nullptr;
    }
    return root;
}

} // namespace

void GameplayUIManager::ReflectMissionFlow(Reflector<GameplayUIManager>& r) {
    using U = GameplayUIManager;
    r.Op("StartMission", &U::StartMission)
        .Op("StartDestructionMission", &U::StartDestructionMission)
        .Op("MissionCompleteContinue", &U::MissionCompleteContinue)
        .Op("LeaveMission", &U::LeaveMission)
        .Op("ResetPlayerPosition", &U::ResetPlayerPosition);
}

void GameplayUIManager::StartMission() {
    GameObject* root =
        MissionRoot<CheckPointMissionScript>(&MissionsParent::Missions, "Missions", "StartMission");
    if (!root) {
        return;
    }
    // A root was returned, so MissionRoot has already found the handler and its car; the reference
    // needs no test of its own.
    GameplayHandler& handler = *GameplayHandler::instance;
    ShowInterstitial();
    handler.isMissionStarted = true;
    // The touch controls stay hidden until StartCounting ends, 6.5 seconds later: 1 before the car
    // is placed, 1 before the first count and three steps of 1.5.
    SetShown(MobileControls, false);
    SetShown(BlackoutCanvas, true);
    // Switching the root on sets the mission up; a root still on (a second start with no
    // leave between) is set up by hand.
    auto* script = root->GetComponentInChildren<CheckPointMissionScript>(true);
    // Must be read before SetActive(true); afterwards a root just switched on would look as if it
    // had been on all along and would be set up twice.
    const bool wasOn = root->activeSelf() && script->isActiveAndEnabled();
    root->SetActive(true);
    if (wasOn) {
        script->SetUp();
    }
    SetShown(handler.Arrow, true);
    SetCarKinematic(true);
    handler.DisableEverything();
    SetShown(CheckPointsCounter, true);
    // Read only after the set-up, so the counter shows the values of this run.
    SetNumber(CurrentCheckPoint, script->currentCheckpoint);
    SetNumber(TotalCheckPoints, script->CheckpointCount());
    StartCoroutine(RespositionPlayer());
}

Task<> GameplayUIManager::RespositionPlayer() {
    co_await WaitForSeconds{1};
    // The script is found again through its instance, as the mission may have gone during the
    // wait. The car is released in either case, so it cannot stay frozen.
    if (CheckPointMissionScript::instance) {
        PlaceCarAt(CheckPointMissionScript::instance->MissionStartPlayerTransform);
    }
    SetCarKinematic(false);
    StartCoroutine(StartCounting());
}

// Counted from its own start, the steps appear at 1, 2.5, 4 and 5.5 seconds. The controls come
// back together with Count_Go, not before.
Task<> GameplayUIManager::StartCounting() {
    co_await WaitForSeconds{1};
    SetShown(Count_1, true);
    co_await WaitForSeconds{1.5f};
    SetShown(Count_2, true);
    co_await WaitForSeconds{1.5f};
    SetShown(Count_3, true);
    co_await WaitForSeconds{1.5f};
    SetShown(Count_Go, true);
    SetShown(MobileControls, true);
}

void GameplayUIManager::StartDestructionMission() {
    GameObject* root = MissionRoot<ParkourMissionScript>(&MissionsParent::Destruction,
                                                         "Destruction", "StartDestructionMission");
    if (!root) {
        return;
    }
    GameplayHandler& handler = *GameplayHandler::instance;
    ShowInterstitial();
    handler.isMissionStarted = true;
    SetShown(PlayerResetButton, true);
    // MissionCompleteContinue and LeaveMission read this flag to tell a course from a checkpoint
    // mission, so it must stay set until one of them has run.
    isDestructionMission = true;
    SetShown(BlackoutCanvas, true);
    // DisableEverything leaves the traffic container and the pedestrians alone, so a course hides
    // them itself, and both endings show them again.
    handler.SetTrafficParentShown(false);
    SetShown(handler.Pedestrians, false);
    SetShown(handler.speedCamerasParent, false);
    auto* course = root->GetComponentInChildren<ParkourMissionScript>(true);
    const bool wasOn = root->activeSelf() && course->isActiveAndEnabled();
    root->SetActive(true);
    if (wasOn) {
        course->RestartCourse();
    }
    SetCarKinematic(true);
    handler.DisableEverything();
    StartCoroutine(SwaitchPlayer());
}

// A course has no countdown: the car is placed and released after one second.
Task<> GameplayUIManager::SwaitchPlayer() {
    co_await WaitForSeconds{1};
    if (ParkourMissionScript::instance) {
        PlaceCarAt(ParkourMissionScript::instance->MissionStartPlayerTransform);
    }
    SetShown(DestructionMissionStartPanel, false);
    SetCarKinematic(false);
}

void GameplayUIManager::MissionCompleteContinue() {
    if (AdsManager::instance) {
        AdsManager::instance->ShowVideoAd();
    }
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (handler) {
        handler->isMissionStarted = false;
    }
    // The flag is tested here and cleared further down; clearing it earlier would skip the
    // course's clean-up.
    if (isDestructionMission) {
        SetShown(BlackoutCanvas, true);
        SetCarKinematic(true);
        if (handler) {
            handler->SetTrafficParentShown(true);
            SetShown(handler->Pedestrians, true);
            SetShown(handler->speedCamerasParent, true);
        }
        SetShown(ParkourCompleteFireWorks, false);
        // The coroutine opens with a one-second wait, so the rest of this method, including the
        // return of the time scale to 1, runs before the car is moved.
        StartCoroutine(RepositionAfterParkour());
        PlayerRecord::AddCash(GameplayHandler::kCheckpointReward);
        UpdateUI();
    }
    if (CarAudioMixer::instance) {
        CarAudioMixer::instance->ResumeCarAudio();
    }
    SetShown(ParkourCompleteFireWorks, false);
    isDestructionMission = false;
    Time::set_timeScale(1);
    if (handler) {
        handler->EnableEverything();
    }
    if (GameObject* mission = EntryIfAny(&MissionsParent::Missions)) {
        mission->SetActive(false);
    }
    SetShown(missionCompletePanel, false);
    SetShown(DrivingControls, true);
}

// Shared by both endings of a course. The course root goes off only here, a second after the cover
// went up, and is found by the index at that moment, so currentMissionIndex must not change in
// between. The car then returns to its original spawn point.
Task<> GameplayUIManager::RepositionAfterParkour() {
    co_await WaitForSeconds{1};
    if (DrivingCamera* camera = DrivingCamera::Current()) {
        camera->SetChaseMode();
    }
    SetShown(MobileControls, true);
    SetShown(PlayerResetButton, false);
    if (GameObject* course = EntryIfAny(&MissionsParent::Destruction)) {
        course->SetActive(false);
    }
    if (GameplayHandler::instance) {
        PlaceCarAt(GameplayHandler::instance->instantiatePoint);
    }
    SetShown(DestructionMissionStartPanel, false);
    SetCarKinematic(false);
}

// Abandons the mission without paying. A course sends the car back to the spawn point; a
// checkpoint mission only loses its root, and the car stays where it is.
void GameplayUIManager::LeaveMission() {
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (handler) {
        handler->EnableEverything();
    }
    if (isDestructionMission) {
        SetShown(BlackoutCanvas, true);
        SetCarKinematic(true);
        if (handler) {
            handler->SetTrafficParentShown(true);
            SetShown(handler->Pedestrians, true);
        }
        SetShown(DestructionTimer, false);
        isDestructionMission = false;
        StartCoroutine(RepositionAfterParkour());
    } else if (GameObject* mission = EntryIfAny(&MissionsParent::Missions)) {
        mission->SetActive(false);
    }
    if (handler && handler->Arrow && handler->Arrow->activeSelf()) {
        handler->Arrow->SetActive(false);
    }
    // A counter left up would go on showing the abandoned run in free drive and on a course.
    SetShown(CheckPointsCounter, false);
    // The pause menu left time and sound stopped, so leaving has to end here: Resume restarts
    // both, hides the pause screen and brings the driving controls back.
    Resume();
}

void GameplayUIManager::ResetPlayerPosition() {
    ShowInterstitial();
    // The course script does the actual move. With no course loaded only the ad request is made.
    if (ParkourMissionScript::instance) {
        ParkourMissionScript::instance->ResetPlayerPosition();
    }
}

} // namespace cd
