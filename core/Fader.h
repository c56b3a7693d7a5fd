#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Component.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace cd {

// One fade: covers the screen, does its full-cover action once, uncovers, and destroys its
// own object.
class Fader : public Component {
    CD_COMPONENT(Fader, Component)
public:
    bool start = false;
    float fadeDamp = 0;
    std::string fadeScene;
    Color fadeColor = Color::black();
    float alpha = 0;
    bool isFadeIn = false;
    bool startedLoading = false;
    float lastTime = 0;
    Ref<CanvasGroup> myCanvas;
    Ref<Image> bg;

    static void Reflect(Reflector<Fader>& r);
    void OnEnable() override;
    void OnDisable() override;

    // Initialisers of the three entry points, each with its own sequence.
    void InitiateFader();
    void CustomInitiateFader();
    void CustomInitiateFader_2();

    void OnLevelFinishedLoading(const std::string& scene, int mode);

    // The garage's camera switch, which the garage fades make at full cover. The garage
    // registers it while it is enabled; the most recent registration still in place is used,
    // and with none the fade warns and goes on.
    enum class OrbitCam { Disable, Enable };
    using CameraSwitch = std::function<void(OrbitCam)>;
    static int AddCameraSwitch(CameraSwitch cameraSwitch);
    static void RemoveCameraSwitch(int handle);

private:
    enum class CoverAction { LoadScene, DisableOrbitCam, EnableOrbitCam };

    bool Prepare();
    Task<> FadeIt();
    Task<> CustomFadeIt();
    Task<> CustomFadeIt_2();
    Task<> Run(CoverAction action);
    void DoCoverAction(CoverAction action);

    int sceneLoadedListener_ = 0;
};

} // namespace cd
