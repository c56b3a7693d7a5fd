#include "core/Fader.h"

#include <algorithm>

#include "core/Initiate.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {

void Fader::Reflect(Reflector<Fader>& r) {
    CD_FIELDS(r, start, fadeDamp, fadeScene, fadeColor, alpha, isFadeIn, startedLoading, lastTime,
              myCanvas, bg);
}

void Fader::OnEnable() {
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
    lastTime = Time::time();
    for (;;) {
        float now = Time::time();
        float d = (now - lastTime) * fadeDamp;
        if (!isFadeIn) {
            alpha = std::min(alpha + d, 1.0f);
            if (alpha == 1.0f && !startedLoading) {
                startedLoading = true;
                DoCoverAction(action);
            }
        } else {
            alpha = std::max(alpha - d, 0.0f);
            if (alpha == 0.0f) {
                myCanvas->alpha = alpha;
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
// The garage's camera switch, on the garage of the current scene.
void CallOnGarage(const char* operation) {
    const TypeInfo* garage = TypeRegistry::Find("Garage");
    Component* instance = nullptr;
    if (garage) {
        // The most recently made garage, as its published instance would be.
        auto all = Runtime::Current().FindComponents(*garage, false);
        instance = all.empty() ? nullptr : all.back();
    }
    const OpInfo* op = garage ? garage->FindOp(operation) : nullptr;
    if (!instance || !op) {
        Log::Warning(std::string("No garage to switch its camera (") + operation + ")");
        return;
    }
    op->call(instance, OpArg{});
}
} // namespace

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
        CallOnGarage("DisableOrbitCam");
        Initiate::DoneFading();
        isFadeIn = true;
        break;
    case CoverAction::EnableOrbitCam:
        CallOnGarage("EnableOrbitCam");
        Initiate::DoneFading();
        isFadeIn = true;
        break;
    }
}

CD_REGISTER(Fader)

} // namespace cd
