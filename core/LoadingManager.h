#pragma once

#include <string>

#include "platform/runtime/Component.h"
#include "platform/ui/Slider.h"

namespace cd {

// The loading screen of the menu and garage scenes: other components ask it, through
// `instance`, to change to a named scene.
class LoadingManager : public Component {
    CD_COMPONENT(LoadingManager, Component)
public:
    static inline Ref<LoadingManager> instance;

    std::string SceneName;
    Ref<GameObject> LoadingPanel;
    Ref<Slider> sliderBar;
    bool loading = false;
    bool loadScene = false;

    static void Reflect(Reflector<LoadingManager>& r);
    void Start() override;
    void Update() override;

    // Shows the loading panel and changes scene about 2 s later. One load per scene visit: a
    // later request only changes the name while the wait runs.
    void LoadScene(std::string Scene);

private:
    Task<> Delay();
    Task<> LoadNewScene(std::string sceneName);
};

} // namespace cd
