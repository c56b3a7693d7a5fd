#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cd {

// The first scene: resets the per-launch settings, waits, then loads the next scene with a
// progress bar and a percentage.
class Splash : public Component {
    CD_COMPONENT(Splash, Component)
public:
    std::string LoadingSceneName;
    Ref<Text> loadingText;
    Ref<Slider> sliderBar;
    bool loading = false;
    bool loadScene = false;

    static void Reflect(Reflector<Splash>& r);
    void Start() override;
    void Update() override;

private:
    Task<> LoadScene();
    Task<> LoadNewScene(std::string sceneName);
};

// The load progress as the bar shows it: the platform stops at 0.9 until the scene activates,
// so 0.9 already counts as complete.
float LoadFraction(float progress);
// "100%", "50%", "33.33333%": the percentage in general form, seven significant digits.
std::string PercentText(float fraction);
// Loads `sceneName` in the background, showing each frame's fraction, until the scene has
// replaced the current one (the caller is gone by then) or the load failed (returns false).
Task<bool> LoadSceneWithProgress(std::string sceneName, std::function<void(float)> show);

} // namespace cd
