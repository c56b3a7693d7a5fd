/*
 * Runs the HUD of the drive. Start publishes the instance, fills the balances, starts the music
 * and applies the stored settings; after that LateUpdate copies speed, gear and engine heat, while
 * balances change on screen only when UpdateUI is called. Pause, Resume and BackToMenu share two
 * global switches, the time scale and the listener's pause, and each has to leave them fit for
 * what follows. The speed camera sequence and the return to the menu run as coroutines, with the
 * car looked up again after each wait.
 */
#include "gameplay/GameplayUIManager.h"

#include <random>

#include "ads/AdsManager.h"
#include "core/PlayerRecord.h"
#include "gameplay/CarAudioMixer.h"
#include "gameplay/DashboardSpeed.h"
#include "gameplay/GameplayHandler.h"
#include "platform/audio/AudioListener.h"
#include "platform/driving/Dashboard.h"
#include "platform/driving/DrivingCamera.h"
#include "platform/driving/PlayerCarController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd {
namespace {

StaticReset resetInstance([] { GameplayUIManager::instance.Reset(); });

constexpr const char* kMenuScene = "MainMenu";

void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void SetText(const Ref<Text>& label, const std::string& value) {
    if (label) {
        label->text = value;
    }
}

// One generator for the HUD's random picks, seeded once a run so drives differ but a run
// replays the same.
std::mt19937& Random() {
    static std::mt19937 generator(20261225u);
    return generator;
}
// Reseeding with the generator's starting value takes the sequence back to its beginning. The two
// constants must stay equal, or a reset run would draw other picks than a fresh one.
StaticReset resetRandom([] { Random().seed(20261225u); });

// Both bounds are inclusive, so four clips give 0 to 3. The count must be at least 1: zero would
// ask for the range 0 to -1, which the distribution does not allow. Both callers test for an empty
// list first.
int PickIndex(size_t count) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 1)(Random());
}

// Null when there is no handler or no car yet. The result is meant for immediate use, not for
// keeping across a wait, since the car belongs to the handler and can change.
PlayerCarController* PlayerController() {
    auto* handler = GameplayHandler::instance.get();
    if (!handler || !handler->playerCar) {
        return nullptr;
    }
    return handler->playerCar->GetComponent<PlayerCarController>();
}

Rigidbody* PlayerBody() {
    auto* handler = GameplayHandler::instance.get();
    if (!handler || !handler->playerCar) {
        return nullptr;
    }
    return handler->playerCar->GetComponent<Rigidbody>();
}

} // namespace

void GameplayUIManager::Reflect(Reflector<GameplayUIManager>& r) {
    using U = GameplayUIManager;
    r.Field("CashText", &U::CashText)
        .Field("CoinText", &U::CoinText)
        .Field("CupText", &U::CupText)
        .Field("GiftText", &U::GiftText)
        .Field("DiamondText", &U::DiamondText)
        .Field("currentSpeed", &U::currentSpeed)
        .Field("currentGear", &U::currentGear)
        .Field("carHeat", &U::carHeat)
        .Field("DrivingControls", &U::DrivingControls)
        .Field("MobileControls", &U::MobileControls)
        .Field("CustomUIPanel", &U::CustomUIPanel)
        .Field("PauseScreen", &U::PauseScreen)
        .Field("settings", &U::settings)
        .Field("BackToGarageBtn", &U::BackToGarageBtn)
        .Field("LeaveMissionBtn", &U::LeaveMissionBtn)
        .Field("LoadingblackoutCanvas", &U::LoadingblackoutCanvas)
        .Field("SpeedCamSuccessPanel", &U::SpeedCamSuccessPanel)
        .Field("GameplayMusic", &U::GameplayMusic)
        .Field("GameplayMusicClips", &U::GameplayMusicClips)
        .Field("StreetFx", &U::StreetFx)
        .Field("MenFx", &U::MenFx)
        .Field("WomenFx", &U::WomenFx)
        .Field("CarHorn", &U::CarHorn)
        .Field("MissionStartPanel", &U::MissionStartPanel)
        .Field("DestructionMissionStartPanel", &U::DestructionMissionStartPanel)
        .Field("missionCompletePanel", &U::missionCompletePanel)
        .Field("DestructionTimer", &U::DestructionTimer)
        .Field("PlayerResetButton", &U::PlayerResetButton)
        .Field("CheckPointsCounter", &U::CheckPointsCounter)
        .Field("CurrentCheckPoint", &U::CurrentCheckPoint)
        .Field("TotalCheckPoints", &U::TotalCheckPoints)
        .Field("Count_1", &U::Count_1)
        .Field("Count_2", &U::Count_2)
        .Field("Count_3", &U::Count_3)
        .Field("Count_Go", &U::Count_Go)
        .Field("BlackoutCanvas", &U::BlackoutCanvas)
        .Field("ParkourCompleteFireWorks", &U::ParkourCompleteFireWorks)
        .Field("isDestructionMission", &U::isDestructionMission)
        .Field("flashScreen", &U::flashScreen)
        .Field("flashAudio", &U::flashAudio)
        .Field("SpeedCamCurrentSpeedText", &U::SpeedCamCurrentSpeedText)
        .Field("SpeedCamRequiredSpeedText", &U::SpeedCamRequiredSpeedText)
        .Field("SpeedCamRewardText", &U::SpeedCamRewardText)
        .Field("SpeedCamFailedAnim", &U::SpeedCamFailedAnim)
        .Field("CashCollectedAnim", &U::CashCollectedAnim)
        .Field("CoinCollectedAnim", &U::CoinCollectedAnim)
        .Field("CupCollectedAnim", &U::CupCollectedAnim)
        .Field("GiftCollectedAnim", &U::GiftCollectedAnim)
        .Field("DiamondCollectedAnim", &U::DiamondCollectedAnim)
        .Field("ItemsFx", &U::ItemsFx)
        .Field("Cash", &U::Cash)
        .Field("Coin", &U::Coin)
        .Field("Cup", &U::Cup)
        .Field("Gift", &U::Gift)
        .Field("Diamond", &U::Diamond)
        .Field("Checkpoint", &U::Checkpoint)
        .Field("MissionsTrigger", &U::MissionsTrigger)
        .Field("ParkourFinishPoint", &U::ParkourFinishPoint)
        .Field("NitroSfx", &U::NitroSfx)
        .Field("BoosterSfx", &U::BoosterSfx)
        .Field("NitroAudio", &U::NitroAudio)
        .Field("BoosterAudio", &U::BoosterAudio)
        .Field("NoGravityAudio", &U::NoGravityAudio)
        .Field("NoGravityInitiated", &U::NoGravityInitiated)
        .Field("NoGravityEnded", &U::NoGravityEnded)
        .Field("PeopleDeathFx", &U::PeopleDeathFx)
        .Field("PeopleDeathScreamFx", &U::PeopleDeathScreamFx)
        .Field("MenDeathScreamFx", &U::MenDeathScreamFx)
        .Field("WomenDeathScreamFx", &U::WomenDeathScreamFx)
        .Field("DamageAnim", &U::DamageAnim)
        .Op("UpdateUI", &U::UpdateUI)
        .Op("ShowSpeedCamAnim", &U::ShowSpeedCamAnim)
        .Op("PlayMaleSound", &U::PlayMaleSound)
        .Op("PlayFemaleSound", &U::PlayFemaleSound)
        .Op("PlayCarHorn", &U::PlayCarHorn)
        .Op("PlayRandomMusic", &U::PlayRandomMusic)
        .Op("Pause", &U::Pause)
        .Op("Resume", &U::Resume)
        .Op("BackToMenu", &U::BackToMenu)
        .Op("CheckSettings", &U::CheckSettings)
        .Op("Low", &U::Low)
        .Op("Medium", &U::Medium)
        .Op("High", &U::High)
        .Op("Ultra", &U::Ultra)
        .Op("ArrowsControls", &U::ArrowsControls)
        .Op("SteeringControls", &U::SteeringControls)
        .Op("TiltControls", &U::TiltControls)
        .Op("PauseSound", &U::PauseSound)
        .Op("ResumeSound", &U::ResumeSound)
        .Op("CheckSound", &U::CheckSound)
        .Op("CheckQuality", &U::CheckQuality)
        .Op("CheckControls", &U::CheckControls);
}

GameplayUIManager::GameplayUIManager() {
    // Has to be in place before Start runs CheckSettings, and CheckSound with it. Resume reads
    // GameSound itself when the pause menu closes.
    settings.applySoundNow = false;
}

void GameplayUIManager::Start() {
    instance = this;
    UpdateUI();
    PlayRandomMusic();
    CheckSettings();
    // Ads are optional: without an AdsManager the HUD starts with no banner. BackToMenu takes the
    // banner down again.
    if (AdsManager::instance) {
        AdsManager::instance->ShowBannerAd();
    }
    SetShown(MobileControls, true);
}

// Nothing here watches the record, so whoever changes a balance calls this afterwards, as
// PayAndShowComplete does after adding cash.
void GameplayUIManager::UpdateUI() {
    SetText(CashText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalCash)));
    SetText(CoinText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalCoin)));
    SetText(CupText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalCup)));
    SetText(GiftText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalGift)));
    SetText(DiamondText, std::to_string(PlayerRecord::GetInt(PlayerRecord::TotalDiamond)));
}

void GameplayUIManager::LateUpdate() {
    PlayerCarController* car = PlayerCarController::Active();
    // Heat comes from the car's controller, not from the dashboard, so it is updated before the
    // speed is read and keeps moving even when the speed label is unreadable.
    if (carHeat && car) {
        carHeat->set_value(car->engineHeat);
    }
    std::optional<int> speed = DashboardSpeed();
    // Speed and gear both keep their last text when the label holds no whole number, so the
    // readout does not flash empty.
    if (!speed) {
        return;
    }
    SetText(currentSpeed, std::to_string(*speed));
    Dashboard* dashboard = Dashboard::Current();
    if (dashboard && dashboard->gearLabel) {
        SetText(currentGear, dashboard->gearLabel->text);
    }
}

// Each call picks independently, so the same clip can come up twice running.
void GameplayUIManager::PlayRandomMusic() {
    if (!GameplayMusic || GameplayMusicClips.empty()) {
        return;
    }
    GameplayMusic->clip = GameplayMusicClips[PickIndex(GameplayMusicClips.size())];
    GameplayMusic->Play();
}

void GameplayUIManager::CheckSettings() {
    CheckSound();
    CheckQuality();
    CheckControls();
}

// A reaction asked for while StreetFx is still playing is dropped, not queued. The male and female
// sounds share that one source, so either kind holds off the other.
void GameplayUIManager::PlayReaction(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    if (!StreetFx || StreetFx->isPlaying() || clips.empty()) {
        return;
    }
    StreetFx->PlayOneShot(clips[PickIndex(clips.size())], 1.0f);
}

void GameplayUIManager::PlayMaleSound() {
    PlayReaction(MenFx);
}

void GameplayUIManager::PlayFemaleSound() {
    PlayReaction(WomenFx);
}

void GameplayUIManager::PlayCarHorn() {
    // Pressing again while the horn sounds does not restart it.
    if (CarHorn && !CarHorn->isPlaying()) {
        CarHorn->Play();
    }
}

void GameplayUIManager::Pause() {
    if (AdsManager::instance) {
        AdsManager::instance->ShowInterstitialAd();
    }
    Time::set_timeScale(0);
    // Pauses the listener whatever the sound setting is; the setting counts again in Resume.
    AudioListener::set_pause(true);
    SetShown(DrivingControls, false);
    SetShown(PauseScreen, true);
    // Exactly one way out is offered: leaving the mission while one runs, the garage otherwise.
    // With no handler this is false, so the garage button is chosen.
    bool missionRunning = GameplayHandler::instance && GameplayHandler::instance->isMissionStarted;
    SetShown(BackToGarageBtn, !missionRunning);
    SetShown(LeaveMissionBtn, missionRunning);
}

void GameplayUIManager::Resume() {
    Time::set_timeScale(1);
    // Here 0 means sound on. With any other value the listener stays paused, which is how a choice
    // of silence made in the pause menu takes effect when the drive goes on. LeaveMission ends
    // through this method too and so follows the same rule.
    if (PlayerRecord::GetInt(PlayerRecord::GameSound) == 0) {
        AudioListener::set_pause(false);
    }
    SetShown(DrivingControls, true);
    SetShown(PauseScreen, false);
}

void GameplayUIManager::BackToMenu() {
    if (AdsManager::instance) {
        AdsManager::instance->DestroyBannerAd();
        AdsManager::instance->ShowInterstitialAd();
    }
    if (CarAudioMixer::instance) {
        CarAudioMixer::instance->PauseCarAudio();
    }
    // Pause left the time scale at 0. It goes back to 1 before delay starts, so that neither the
    // three-second wait nor the menu inherits stopped time.
    Time::set_timeScale(1);
    SetShown(LoadingblackoutCanvas, true);
    SetShown(PauseScreen, false);
    // Unlike Resume, this lifts the pause whatever GameSound holds, so that a paused listener is
    // not carried over into the menu scene.
    AudioListener::set_pause(false);
    StartCoroutine(delay());
}

// LoadingblackoutCanvas is already up when this starts, so the wait passes behind it.
Task<> GameplayUIManager::delay() {
    co_await WaitForSeconds{3};
    Runtime::Current().LoadScene(kMenuScene);
}

void GameplayUIManager::ShowSpeedCamAnim() {
    StartCoroutine(SpeedCamAnim());
}

// Takes 3.5 seconds in all: control is taken at 0, the body is frozen at 1, and everything is
// handed back at 3.5. Whatever is switched before the waits has its opposite after them, so a step
// added to one half needs its partner in the other.
Task<> GameplayUIManager::SpeedCamAnim() {
    if (DrivingCamera* camera = DrivingCamera::Current()) {
        camera->SetFixedMode();
    }
    // Forbidding control does not stop the car: it can roll on through the first second, until the
    // body is made kinematic below.
    if (PlayerCarController* car = PlayerController()) {
        car->ForbidControl();
    }
    SetShown(SpeedCamSuccessPanel, true);
    SetShown(DrivingControls, false);
    SetShown(CustomUIPanel, false);
    co_await WaitForSeconds{1};
    if (Rigidbody* body = PlayerBody()) {
        body->isKinematic = true;
    }
    co_await WaitForSeconds{2.5f};
    SetShown(SpeedCamSuccessPanel, false);
    SetShown(DrivingControls, true);
    SetShown(CustomUIPanel, true);
    // Looked up anew, as the pointer from before the waits may no longer be valid. With the car
    // gone, the panels and the camera are still restored.
    if (PlayerCarController* car = PlayerController()) {
        car->AllowControl();
    }
    if (Rigidbody* body = PlayerBody()) {
        body->isKinematic = false;
    }
    if (DrivingCamera* camera = DrivingCamera::Current()) {
        camera->SetChaseMode();
    }
}

CD_REGISTER(GameplayUIManager)

} // namespace cd
