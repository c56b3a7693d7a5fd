/*
 * Runs one full-screen fade as a coroutine. An entry point calls Prepare to find the canvas group
 * and image, then starts Run, which raises alpha to 1, performs its cover action once and lowers
 * alpha to 0 after isFadeIn turns true. For a scene change the scene-loaded listener sets
 * isFadeIn; garage fades and failed loads set it in DoCoverAction. The garage camera switches sit
 * in one static list shared by all faders.
 */
#include "core/Fader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Initiate.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

void Fader::Reflect(Reflector<Fader>& r) {
    CD_FIELDS(r, start, fadeDamp, fadeScene, fadeColor, alpha, isFadeIn, startedLoading, lastTime,
              myCanvas, bg);
}

void Fader::OnEnable() {
    // The listener captures this, so OnDisable has to remove it before the fader goes away.
    sceneLoadedListener_ = Runtime::Current().AddSceneLoadedListener(
        [this](const std::string& scene) { OnLevelFinishedLoading(scene, 0); });
}

void Fader::OnDisable() {
    Runtime::Current().RemoveSceneLoadedListener(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void Fader::OnLevelFinishedLoading(const std::string& /*scene*/, int /*mode*/) {
    isFadeIn = true;
}

bool Fader::Prepare() {
    // The coroutine that uncovers the screen runs on this object, so it must outlive the scene
    // being replaced.
    DontDestroyOnLoad(gameObject());
    myCanvas = GetComponent<CanvasGroup>();
    bg = GetComponent<Image>();
    if (bg) {
        bg->color = fadeColor;
    }
    if (!myCanvas || !bg) {
        Log::Warning("Something is missing please reimport the package.");
        return false;
    }
    myCanvas->alpha = 0;
    return true;
}

void Fader::InitiateFader() {
    if (Prepare()) {
        StartCoroutine(FadeIt());
    }
}

void Fader::CustomInitiateFader() {
    if (Prepare()) {
        StartCoroutine(CustomFadeIt());
    }
}

void Fader::CustomInitiateFader_2() {
    if (Prepare()) {
        StartCoroutine(CustomFadeIt_2());
    }
}

Task<> Fader::FadeIt() {
    return Run(CoverAction::LoadScene);
}
Task<> Fader::CustomFadeIt() {
    return Run(CoverAction::DisableOrbitCam);
}
Task<> Fader::CustomFadeIt_2() {
    return Run(CoverAction::EnableOrbitCam);
}

Task<> Fader::Run(CoverAction action) {
    while (!start) {
        co_await NextFrame{};
    }
    // Taken after the wait, so time spent waiting for start does not count as fade progress.
    lastTime = Time::time();
    for (;;) {
        float now = Time::time();
        // fadeDamp is alpha per second: at 2, a frame of 0.05 s moves alpha by 0.1, so covering
        // takes about half a second.
        float d = (now - lastTime) * fadeDamp;
        if (!isFadeIn) {
            alpha = std::min(alpha + d, 1.0f);
            // The exact comparison works because std::min clamps to exactly 1. startedLoading
            // keeps the action from repeating on each frame spent covered while the scene loads.
            if (alpha == 1.0f && !startedLoading) {
                startedLoading = true;
                DoCoverAction(action);
            }
        } else {
            alpha = std::max(alpha - d, 0.0f);
            if (alpha == 0.0f) {
                myCanvas->alpha = alpha;
                // Waits a frame at zero alpha before the flag is cleared and the object destroyed.
                co_await NextFrame{};
                Initiate::DoneFading();
                Log::Info("Your scene has been loaded , and fading in has just ended");
                Destroy(gameObject());
                co_return;
            }
        }
        lastTime = now;
        myCanvas->alpha = alpha;
        co_await NextFrame{};
    }
}

namespace {

struct CameraSwitches {
    std::vector<std::pair<int, Fader::CameraSwitch>> registered;
    int nextHandle = 1;
};

CameraSwitches& Switches() {
    static CameraSwitches switches;
    return switches;
}

// nextHandle keeps counting across a reset, so a handle from before it cannot remove a later
// registration.
StaticReset resetCameraSwitches([] { Switches().registered.clear(); });

void SwitchGarageCamera(Fader::OrbitCam orbitCam) {
    auto& registered = Switches().registered;
    if (registered.empty()) {
        Log::Warning(std::string("No garage to switch its camera (") +
                     (orbitCam == Fader::OrbitCam::Enable ? "EnableOrbitCam" : "DisableOrbitCam") +
                     ")");
        return;
    }
    // A copy: the switch may register or remove switches.
    Fader::CameraSwitch cameraSwitch = registered.back().second;
    cameraSwitch(orbitCam);
}

} // namespace

int Fader::AddCameraSwitch(CameraSwitch cameraSwitch) {
    CameraSwitches& switches = Switches();
    switches.registered.emplace_back(switches.nextHandle, std::move(cameraSwitch));
    return switches.nextHandle++;
}

void Fader::RemoveCameraSwitch(int handle) {
    // The others keep their order, so with handles 1 and 2 registered, removing 2 puts 1 back in
    // use. An unknown handle removes nothing.
    std::erase_if(Switches().registered, [handle](const auto& s) { return s.first == handle; });
}

void Fader::DoCoverAction(CoverAction action) {
    switch (action) {
    case CoverAction::LoadScene:
        // The fader survives the change and uncovers once the new scene reports in. A scene
        // that cannot load would leave the screen covered for good: uncover at once instead.
        if (!Runtime::Current().LoadScene(fadeScene)) {
            isFadeIn = true;
        }
        break;
    case CoverAction::DisableOrbitCam:
        SwitchGarageCamera(OrbitCam::Disable);
        Initiate::DoneFading();
        // No scene load follows a garage fade, so the turn to uncovering is made here instead of
        // by the listener.
        isFadeIn = true;
        break;
    case CoverAction::EnableOrbitCam:
        SwitchGarageCamera(OrbitCam::Enable);
        Initiate::DoneFading();
        isFadeIn = true;
        break;
    }
}

CD_REGISTER(Fader)

} // namespace cd
