#include "core/LoadingManager.h"

#include "core/Splash.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {
StaticReset resetInstance([] { LoadingManager::instance.Reset(); });
}

void LoadingManager::Reflect(Reflector<LoadingManager>& r) {
    CD_FIELDS(r, SceneName, LoadingPanel, sliderBar, loading, loadScene);
    CD_OPS(r, LoadScene);
}

void LoadingManager::Start() {
    instance = this;
}

void LoadingManager::LoadScene(std::string Scene) {
    // First, so the wait runs even when the calling scene had the game paused.
    Time::set_timeScale(1);
    SceneName = std::move(Scene);
    if (LoadingPanel) {
        LoadingPanel->SetActive(true);
    }
    StartCoroutine(Delay());
}

Task<> LoadingManager::Delay() {
    co_await WaitForSeconds{2};
    loading = true;
}

void LoadingManager::Update() {
    if (loading && !loadScene) {
        loadScene = true;
        if (sliderBar) {
            sliderBar->gameObject()->SetActive(true);
        }
        StartCoroutine(LoadNewScene(SceneName));
    }
}

Task<> LoadingManager::LoadNewScene(std::string sceneName) {
    bool loaded = co_await LoadSceneWithProgress(std::move(sceneName), [this](float fraction) {
        if (sliderBar) {
            sliderBar->set_value(fraction);
        }
    });
    if (!loaded) {
        // The error is logged; give the player the screen back rather than a loading panel
        // that never ends, and allow another request.
        if (LoadingPanel) {
            LoadingPanel->SetActive(false);
        }
        if (sliderBar) {
            sliderBar->gameObject()->SetActive(false);
        }
        loading = false;
        loadScene = false;
    }
}

CD_REGISTER(LoadingManager)

} // namespace cd
