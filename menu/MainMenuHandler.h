#pragma once

#include <string>

#include "platform/runtime/Component.h"

namespace cd {

// The main menu: play in free or traffic mode, the garage, the settings and about panels, the
// quit confirmation, the rate-us prompt, the rewarded advertisement, sharing and the links.
// Every operation is bound to a button in the menu's scene data.
class MainMenuHandler : public Component {
    CD_COMPONENT(MainMenuHandler, Component)
public:
    static constexpr const char* kShareTitle = "Try This Game, It's Awesome.";

    Ref<GameObject> ModesPanel;
    Ref<GameObject> AboutUsPanel;
    Ref<GameObject> RateUsPanel;
    Ref<GameObject> SettingsPanel;
    Ref<GameObject> BGPanel;
    Ref<GameObject> ExitConfirmation;

    static void Reflect(Reflector<MainMenuHandler>& r);
    // The rate-us prompt returns after each drive until the player has been to the store.
    void Start() override;

    void PlayButton();
    void FreeMode();
    void TrafficMode();
    void ModesBack();
    void Garage();
    void Settings();
    void SettingsExit();
    void AboutUs();
    void AboutUsExit();
    void RewardedVideo();
    void Exit();
    void ExitYes();
    void ExitNO();

    void RateUs();
    void RateUsLater();
    void Share();
    void MoreGames();
    void PrivacyPolicy();

    // Load the garage (or a drive) 3 s of game time later, directly, without the loading
    // screen and without an advertisement.
    void Garagedelay();
    void Gameplaydelay();

private:
    void RequestInterstitial();
    void LoadThroughLoadingScreen(const std::string& scene);
    Task<> LoadAfterDelay(std::string scene);
};

} // namespace cd
