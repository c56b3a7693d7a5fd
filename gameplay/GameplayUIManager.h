#pragma once

#include <memory>
#include <vector>

#include "core/SettingsPanel.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cd {

// The gameplay scene's HUD: balances, speed, gear and engine heat, music and street sounds,
// the horn, the pause menu with the settings and the way back to the menu, and the sequence
// after a speed camera paid. It also holds every HUD object, text and sound the mission,
// pickup, nitro and world components show, hide or play.
class GameplayUIManager : public Component {
    CD_COMPONENT(GameplayUIManager, Component)
public:
    static inline Ref<GameplayUIManager> instance;

    // Readouts and controls.
    Ref<Text> CashText, CoinText, CupText, GiftText, DiamondText;
    Ref<Text> currentSpeed, currentGear;
    Ref<Slider> carHeat;
    Ref<GameObject> DrivingControls, MobileControls, CustomUIPanel, PauseScreen;
    // The pause menu's settings widgets and rules, shared with the main menu's screen.
    SettingsPanel settings;
    Ref<GameObject> BackToGarageBtn, LeaveMissionBtn, LoadingblackoutCanvas, SpeedCamSuccessPanel;
    Ref<AudioSource> GameplayMusic;
    std::vector<std::shared_ptr<AudioClip>> GameplayMusicClips;
    Ref<AudioSource> StreetFx;
    std::vector<std::shared_ptr<AudioClip>> MenFx, WomenFx;
    Ref<AudioSource> CarHorn;

    // Missions.
    Ref<GameObject> MissionStartPanel, DestructionMissionStartPanel, missionCompletePanel;
    Ref<GameObject> DestructionTimer, PlayerResetButton, CheckPointsCounter;
    Ref<Text> CurrentCheckPoint, TotalCheckPoints;
    Ref<GameObject> Count_1, Count_2, Count_3, Count_Go, BlackoutCanvas, ParkourCompleteFireWorks;
    bool isDestructionMission = false;

    // Speed cameras.
    Ref<GameObject> flashScreen;
    Ref<AudioSource> flashAudio;
    Ref<Text> SpeedCamCurrentSpeedText, SpeedCamRequiredSpeedText, SpeedCamRewardText;
    Ref<GameObject> SpeedCamFailedAnim;

    // Pickups.
    Ref<GameObject> CashCollectedAnim, CoinCollectedAnim, CupCollectedAnim, GiftCollectedAnim,
        DiamondCollectedAnim;
    Ref<AudioSource> ItemsFx;
    std::shared_ptr<AudioClip> Cash, Coin, Cup, Gift, Diamond, Checkpoint, MissionsTrigger,
        ParkourFinishPoint;

    // Nitro, no-gravity zones, pedestrians and damage.
    std::shared_ptr<AudioClip> NitroSfx, BoosterSfx;
    Ref<AudioSource> NitroAudio, BoosterAudio;
    Ref<AudioSource> NoGravityAudio;
    std::shared_ptr<AudioClip> NoGravityInitiated, NoGravityEnded;
    Ref<AudioSource> PeopleDeathFx;
    std::shared_ptr<AudioClip> PeopleDeathScreamFx;
    std::vector<std::shared_ptr<AudioClip>> MenDeathScreamFx, WomenDeathScreamFx;
    Ref<GameObject> DamageAnim;

    GameplayUIManager();
    static void Reflect(Reflector<GameplayUIManager>& r);
    void Start() override;
    void LateUpdate() override;

    void UpdateUI();
    void ShowSpeedCamAnim();
    void PlayMaleSound();
    void PlayFemaleSound();
    void PlayCarHorn();
    void PlayRandomMusic();
    void Pause();
    void Resume();
    void BackToMenu();

    // The pause menu's settings handlers: the main menu's rules (SettingsPanel), except that
    // the sound choice waits for Resume while the menu holds the audio paused.
    void CheckSettings();
    void Low() { settings.Low(); }
    void Medium() { settings.Medium(); }
    void High() { settings.High(); }
    void Ultra() { settings.Ultra(); }
    void ArrowsControls() { settings.ArrowsControls(); }
    void SteeringControls() { settings.SteeringControls(); }
    void TiltControls() { settings.TiltControls(); }
    void PauseSound() { settings.PauseSound(); }
    void ResumeSound() { settings.ResumeSound(); }
    void CheckSound() { settings.CheckSound(); }
    void CheckQuality() { settings.CheckQuality(); }
    void CheckControls() { settings.CheckControls(); }

private:
    void PlayReaction(const std::vector<std::shared_ptr<AudioClip>>& clips);
    Task<> SpeedCamAnim();
    Task<> delay();
};

} // namespace cd
