/*
 * Runs the launch sequence and supplies a scene loader that reports its progress. Start stores the
 * defaults and begins a two-second wait, which ends by setting a flag; Update sees the flag and
 * starts the load. While the load runs, a callback writes the fraction to the bar and the text.
 */
#include "core/Splash.h"

#include <cstdio>

#include "core/PlayerRecord.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Runtime.h"

namespace cd {

void Splash::Reflect(Reflector<Splash>& r) {
    CD_FIELDS(r, LoadingSceneName, loadingText, sliderBar, loading, loadScene);
}

float LoadFraction(float progress) {
    // 0.45 gives 0.5; the clamp holds a progress of 1.0, which would give about 1.11, at 1.
    return Mathf::Clamp01(progress / 0.9f);
}

std::string PercentText(float fraction) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g%%", static_cast<double>(fraction * 100.0f));
    return buf;
}

void Splash::Start() {
    // Every launch starts with sound on and no rate-us prompt pending.
    PlayerRecord::SetInt(PlayerRecord::GameSound, 0);
    PlayerRecord::SetInt(PlayerRecord::RateUs, 0);
    StartCoroutine(LoadScene());
}

Task<> Splash::LoadScene() {
    co_await WaitForSeconds{2};
    loading = true;
}

void Splash::Update() {
    // loadScene stays set, so later frames do not start the load again.
    if (loading && !loadScene) {
        loadScene = true;
        if (sliderBar) {
            sliderBar->gameObject()->SetActive(true);
        }
        StartCoroutine(LoadNewScene(LoadingSceneName));
    }
}

Task<> Splash::LoadNewScene(std::string sceneName) {
    co_await LoadSceneWithProgress(std::move(sceneName), [this](float fraction) {
        if (sliderBar) {
            sliderBar->set_value(fraction);
        }
        if (loadingText) {
            loadingText->text = PercentText(fraction);
        }
    });
}

Task<bool> LoadSceneWithProgress(std::string sceneName, std::function<void(float)> show) {
    auto load = Runtime::Current().LoadSceneAsync(sceneName);
    // A failed load ends the loop too, and the result tells the two ends apart.
    while (!load->isDone && !load->failed) {
        show(LoadFraction(load->progress));
        co_await NextFrame{};
    }
    co_return !load->failed;
}

CD_REGISTER(Splash)

} // namespace cd
