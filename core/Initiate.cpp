/*
 * Builds a fader object for each accepted request and starts the sequence that suits it. StartFade
 * assembles the canvas, fader, canvas group and image, and sets areWeFading, which refuses further
 * requests until the fader calls DoneFading.
 */
#include "core/Initiate.h"

#include "core/Fader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace cd {
namespace {

StaticReset resetFading([] { Initiate::areWeFading = false; });

// Drawn above every other canvas.
constexpr int kFaderSortOrder = 32000;

Fader* StartFade(Color col, float multiplier) {
    if (Initiate::areWeFading) {
        Log::Info("Already Fading");
        return nullptr;
    }
    GameObject* object = Runtime::Current().CreateObject("Fader");
    auto* canvas = object->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->sortOrder = kFaderSortOrder;
    // Fader looks up its CanvasGroup and Image only when an initialiser runs, so callers start it
    // after StartFade has added them all.
    auto* fader = object->AddComponent<Fader>();
    object->AddComponent<CanvasGroup>();
    auto* rect = object->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the image over the whole canvas.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    object->AddComponent<Image>();
    fader->fadeDamp = multiplier;
    fader->fadeColor = col;
    fader->start = true;
    Initiate::areWeFading = true;
    return fader;
}

} // namespace

void Initiate::Fade(const std::string& scene, Color col, float multiplier) {
    // Checked here as well because the pointer from StartFade is used below without a null test.
    if (Initiate::areWeFading) {
        Log::Info("Already Fading");
        return;
    }
    Fader* fader = StartFade(col, multiplier);
    fader->fadeScene = scene;
    fader->InitiateFader();
}

void Initiate::StartFadeDelay_EnableAnimCam(Color col, float multiplier) {
    if (Fader* fader = StartFade(col, multiplier)) {
        fader->CustomInitiateFader();
    }
}

void Initiate::StartFadeDelay_EnableOrbitCam(Color col, float multiplier) {
    if (Fader* fader = StartFade(col, multiplier)) {
        fader->CustomInitiateFader_2();
    }
}

void Initiate::DoneFading() {
    areWeFading = false;
}

} // namespace cd
