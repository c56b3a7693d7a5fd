/*
 * Opens and closes a full-screen promotion window and tells listeners about it through events.
 * Start hides the canvas, sets up the promotion unit and finds the service; Update announces an
 * available promotion once per showing cycle. Show opens the canvas when the service has a
 * promotion and the cool-down allows it, then a coroutine unlocks the close button. OnClose hides
 * the canvas and starts the next cycle. The time of the last closing is static, so the cool-down
 * carries over to a later window.
 */
#include "crosspromo/CrossPromoInterstitialUi.h"

#include "crosspromo/Quorvant.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {
StaticReset resetWindow([] {
    CrossPromoInterstitialUi::instance.Reset();
    CrossPromoInterstitialUi::_lastInterstitial = 0;
});
} // namespace

CD_REGISTER(CrossPromoInterstitialUi)

void CrossPromoInterstitialUi::Reflect(Reflector<CrossPromoInterstitialUi>& r) {
    CD_FIELDS(r, showAtStart, rewarded, coolDown, backgroundColor, templateAd, onAdAvailable,
              onShow, onClose, onSkipShowCooldown, onSkipShowNoAd, onReward, rootCanvas, rootAd,
              background, waitProgress, buttonClick, buttonClose, _ad, _waitForSkip,
              _availableNotified);
    CD_OPS(r, ShowAsInterstitial, ShowAsRewarded, Show, OnClick, OnClose);
}

void CrossPromoInterstitialUi::Awake() {
    instance = this;
}

void CrossPromoInterstitialUi::Start() {
    if (rootCanvas) {
        rootCanvas->gameObject()->SetActive(false);
    }
    // Leaving here keeps _cp empty, so IsAdAvailable stays false and a later Show only reports a
    // skip.
    if (Quorvant::IsServiceDisabled()) {
        set_enabled(false);
        return;
    }
    if (templateAd) {
        // A unit placed in the window and switched on is used as it is; the window's own canvas
        // is hidden by now, so the unit's own switch is what tells.
        if (templateAd->gameObject()->activeSelf()) {
            _ad = templateAd.get();
        } else {
            // The template is switched off in this branch, so its copy has to be switched on.
            GameObject* copy = Runtime::Current().Instantiate(
                templateAd->gameObject(), rootAd ? &rootAd->transform() : nullptr);
            copy->SetActive(true);
            _ad = copy->GetComponent<CrossPromoUi>();
        }
        if (background) {
            background->color = backgroundColor;
        }
        if (_ad) {
            _ad->transitionColor = backgroundColor;
            _ad->ActivateEmbeddedMode(9.2f);
        }
    } else {
        Log::Warning("CrossPromoInterstitialUi: no promotion unit template assigned");
    }
    // Must come before the check and the Show below: without a service no promotion counts as
    // available.
    _cp = FindObjectOfType<CrossPromoService>(true);
    if (IsAdAvailable(false)) {
        NotifyAdAvailable();
    }
    if (showAtStart) {
        Show(false);
    }
}

void CrossPromoInterstitialUi::Update() {
    if (!_availableNotified && IsAdAvailable(false)) {
        NotifyAdAvailable();
    }
}

void CrossPromoInterstitialUi::ShowAsInterstitial() {
    rewarded = false;
    Show(false);
}

void CrossPromoInterstitialUi::ShowAsRewarded(bool ignoreCooldown) {
    rewarded = true;
    Show(ignoreCooldown);
}

void CrossPromoInterstitialUi::Show(bool ignoreCooldown) {
    _waitForSkip = rewarded ? 12.0f : 3.0f;
    if (!rootCanvas) {
        onSkipShowNoAd.Invoke();
        Log::Warning("No Canvas attached to Interstitial");
        return;
    }
    if (IsAdAvailable(ignoreCooldown)) {
        if (buttonClose) {
            buttonClose->interactable = false;
        }
        rootCanvas->gameObject()->SetActive(true);
        // A wait left over from an earlier Show would unlock the close button too early.
        StopCoroutine(closeWait_);
        closeWait_ = StartCoroutine(CloseWait(_waitForSkip));
        onShow.Invoke();
        return;
    }
    // A running cool-down is the reported cause, whether or not a promotion is ready.
    if (IsCooldownExpired()) {
        onSkipShowNoAd.Invoke();
    } else {
        onSkipShowCooldown.Invoke();
    }
}

bool CrossPromoInterstitialUi::IsAdAvailable(bool ignoreCooldown) const {
    return (ignoreCooldown || IsCooldownExpired()) && _cp && _cp->IsPromoReady();
}

// A last time of 0 means nothing has been closed yet, and a coolDown of 0 or less turns the limit
// off. With a coolDown of 60, a window closed at 100 s may show again from 160 s.
bool CrossPromoInterstitialUi::IsCooldownExpired() const {
    return _lastInterstitial <= 0 || coolDown <= 0 ||
           _lastInterstitial + coolDown <= Time::realtimeSinceStartup();
}

bool CrossPromoInterstitialUi::IsShowing() const {
    return rootCanvas && rootCanvas->gameObject()->activeSelf();
}

void CrossPromoInterstitialUi::NotifyAdAvailable() {
    if (!_availableNotified) {
        onAdAvailable.Invoke();
        _availableNotified = true;
    }
}

void CrossPromoInterstitialUi::OnClick() {
    if (_ad) {
        _ad->OnClick();
    }
}

// The cool-down counts from closing, not from opening. Clearing _availableNotified at the end lets
// Update announce the next promotion.
void CrossPromoInterstitialUi::OnClose() {
    if (rootCanvas) {
        rootCanvas->gameObject()->SetActive(false);
    }
    _lastInterstitial = Time::realtimeSinceStartup();
    onClose.Invoke();
    if (rewarded) {
        onReward.Invoke();
    }
    _availableNotified = false;
}

// Fills the progress image over `tm` seconds of unscaled time: 3 s into a 12 s wait it stands at
// 0.25. The image and the button are both optional.
Task<> CrossPromoInterstitialUi::CloseWait(float tm) {
    if (waitProgress) {
        waitProgress->fillAmount = 0;
        waitProgress->gameObject()->SetActive(true);
    }
    for (float elapsed = 0; elapsed < tm; elapsed += Time::unscaledDeltaTime()) {
        if (waitProgress) {
            waitProgress->fillAmount = elapsed / tm;
        }
        co_await NextFrame{};
    }
    if (waitProgress) {
        waitProgress->fillAmount = 1;
    }
    if (buttonClose) {
        buttonClose->interactable = true;
    }
    // The full image stays for a moment longer, while the button can already be pressed.
    co_await WaitForSecondsRealtime{0.2};
    if (waitProgress) {
        waitProgress->gameObject()->SetActive(false);
    }
}

} // namespace cd
