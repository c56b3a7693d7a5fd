/*
 * Turns menu button presses into panel switches, stored flags and scene loads. BGPanel gives way
 * to the modes, settings, about or quit panel and returns when that one is closed, while the
 * rating prompt comes and goes without touching it. A drive or the garage is loaded through
 * LoadingManager after asking for an interstitial, or straight from the runtime after a wait. The
 * chosen mode is handed on as the stored ShowTraffic value, so it is written before the load is
 * asked for.
 */
#include "menu/MainMenuHandler.h"

#include "ads/AdsManager.h"
#include "ads/BuildSettings.h"
#include "core/LoadingManager.h"
#include "core/PlayerRecord.h"
#include "platform/app/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/share/NativeShare.h"

namespace cd {
namespace {

constexpr const char* kGameplayScene = "Gameplay";
constexpr const char* kGarageScene = "Garage_SingleCar";

// An unset reference is skipped, so one missing panel does not stop the other half of a swap.
void SetShown(const Ref<GameObject>& panel, bool shown) {
    if (panel) {
        panel->SetActive(shown);
    }
}

// The platform reports nothing back; a missing address is already logged by the settings.
void OpenPage(const std::string& url) {
    if (!url.empty()) {
        Application::OpenURL(url);
    }
}

} // namespace

void MainMenuHandler::Reflect(Reflector<MainMenuHandler>& r) {
    // A panel left unwired would make its button do nothing at all.
    CD_REQUIRED_FIELDS(r, ModesPanel, AboutUsPanel, RateUsPanel, SettingsPanel, BGPanel,
                       ExitConfirmation);
    CD_OPS(r, PlayButton, FreeMode, TrafficMode, ModesBack, Garage, Settings, SettingsExit, AboutUs,
           AboutUsExit, RewardedVideo, Exit, ExitYes, ExitNO, RateUs, RateUsLater, Share, MoreGames,
           PrivacyPolicy, Garagedelay, Gameplaydelay);
}

// Both conditions must hold. With RatingComplete at 0 and RateUs at 1 the prompt shows; once
// RateUsLater has stored 0, the test 0 >= 1 fails and the prompt stays away until the value is
// raised again.
void MainMenuHandler::Start() {
    bool rated = PlayerRecord::GetInt(PlayerRecord::RatingComplete) == 1;
    bool droveSinceLaunch = PlayerRecord::GetInt(PlayerRecord::RateUs) >= 1;
    if (!rated && droveSinceLaunch) {
        SetShown(RateUsPanel, true);
    }
}

// ---------------------------------------------------------------- playing

void MainMenuHandler::RequestInterstitial() {
    // Started straight into the menu (a test, a tool) there is no ads manager: play on.
    if (AdsManager::instance) {
        // Nothing waits for the advertisement here: the caller goes on to its panel or scene as
        // soon as this call returns.
        AdsManager::instance->ShowInterstitialAd();
    }
}

void MainMenuHandler::LoadThroughLoadingScreen(const std::string& scene) {
    if (!LoadingManager::instance) {
        // There is no fallback to a direct load, so the menu stays as it is; a mode stored just
        // before remains stored.
        Log::Error("MainMenuHandler: no loading screen to load " + scene + " with");
        return;
    }
    LoadingManager::instance->LoadScene(scene);
}

void MainMenuHandler::PlayButton() {
    RequestInterstitial();
    SetShown(BGPanel, false);
    SetShown(ModesPanel, true);
}

void MainMenuHandler::FreeMode() {
    RequestInterstitial();
    PlayerRecord::SetInt(PlayerRecord::ShowTraffic, 0);
    LoadThroughLoadingScreen(kGameplayScene);
}

void MainMenuHandler::TrafficMode() {
    RequestInterstitial();
    PlayerRecord::SetInt(PlayerRecord::ShowTraffic, 1);
    LoadThroughLoadingScreen(kGameplayScene);
}

void MainMenuHandler::ModesBack() {
    SetShown(ModesPanel, false);
    SetShown(BGPanel, true);
}

void MainMenuHandler::Garage() {
    RequestInterstitial();
    LoadThroughLoadingScreen(kGarageScene);
}

void MainMenuHandler::Garagedelay() {
    StartCoroutine(LoadAfterDelay(kGarageScene));
}

void MainMenuHandler::Gameplaydelay() {
    StartCoroutine(LoadAfterDelay(kGameplayScene));
}

// The name is taken by value because the coroutine outlives its caller: a reference would point at
// a temporary string that is gone by the time the wait ends.
Task<> MainMenuHandler::LoadAfterDelay(std::string scene) {
    co_await WaitForSeconds{3};
    Runtime::Current().LoadScene(scene);
}

// ---------------------------------------------------------------- panels

void MainMenuHandler::Settings() {
    SetShown(BGPanel, false);
    SetShown(SettingsPanel, true);
}

void MainMenuHandler::SettingsExit() {
    SetShown(BGPanel, true);
    SetShown(SettingsPanel, false);
}

void MainMenuHandler::AboutUs() {
    SetShown(AboutUsPanel, true);
    SetShown(BGPanel, false);
}

void MainMenuHandler::AboutUsExit() {
    SetShown(AboutUsPanel, false);
    SetShown(BGPanel, true);
}

void MainMenuHandler::RewardedVideo() {
    if (AdsManager::instance) {
        AdsManager::instance->ShowRewardedVideo();
    }
}

void MainMenuHandler::Exit() {
    SetShown(ExitConfirmation, true);
    SetShown(BGPanel, false);
}

void MainMenuHandler::ExitYes() {
    Application::Quit();
}

void MainMenuHandler::ExitNO() {
    SetShown(ExitConfirmation, false);
    SetShown(BGPanel, true);
}

// ---------------------------------------------------------------- rating and links

void MainMenuHandler::RateUs() {
    // Stored before the page is opened, since no result comes back: the press counts as rated even
    // when the address is empty.
    PlayerRecord::SetInt(PlayerRecord::RatingComplete, 1);
    SetShown(RateUsPanel, false);
    OpenPage(BuildSettings::StoreDetailsPage());
}

void MainMenuHandler::RateUsLater() {
    PlayerRecord::SetInt(PlayerRecord::RateUs, 0);
    SetShown(RateUsPanel, false);
}

void MainMenuHandler::Share() {
    std::string link = BuildSettings::StoreDetailsPage();
    if (!link.empty()) {
        NativeShare::Share(kShareTitle, link);
    }
}

void MainMenuHandler::MoreGames() {
    OpenPage(BuildSettings::StoreDeveloperPage());
}

void MainMenuHandler::PrivacyPolicy() {
    OpenPage(BuildSettings::PrivacyPolicyPage());
}

CD_REGISTER(MainMenuHandler)

} // namespace cd
