/*
 * Runs the promotion unit on screen as a chain of timed sequences. StartUp waits for the service,
 * then RefreshItem takes the next cached promotion and starts ChangePromotion, which swaps the
 * pictures and starts Slide and DisplayWait. DisplayWait ends in RefreshItem again, and that
 * closes the loop. _transition bars a new change while one is running, and _item is the promotion
 * that the sequences and OnClick share.
 */
#include "crosspromo/CrossPromoUi.h"

#include <algorithm>

#include "crosspromo/Quorvant.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Button.h"

namespace cd {

CD_REGISTER(CrossPromoUi)

void CrossPromoUi::Reflect(Reflector<CrossPromoUi>& r) {
    CD_FIELDS(r, hideWhileLoading, transitionFade, transitionColor, onLoading, onLoadingComplete,
              onLoadingFailed, onTransition, onDisplayAd, rootUnit, rootAdLabel, rootLoading,
              imgBack, imgFront, imgOverlay, imgFadeTransition, _transition, _scale, _embeddedMode,
              _rotationTimeOverride);
    CD_OPS(r, Refresh, OnClick);
}

namespace {
void Show(const Ref<RectTransform>& rect, bool on) {
    if (rect) {
        rect->gameObject()->SetActive(on);
    }
}
} // namespace

void CrossPromoUi::Start() {
    StartCoroutine(StartUp());
}

Task<> CrossPromoUi::StartUp() {
    if (Quorvant::IsServiceDisabled()) {
        set_enabled(false);
        Show(rootUnit, false);
        co_return;
    }
    _service = FindObjectOfType<CrossPromoService>(true);
    if (imgFadeTransition) {
        imgFadeTransition->color = transitionColor;
    }
    _rtme = GetComponent<RectTransform>();
    // From here on OnEnable may refresh. Before this point _service has not been looked up, so an
    // enable that comes ahead of Start does nothing.
    started_ = true;
    // A promotion that is already cached is shown at once, without any of the loading events.
    if (RefreshItem()) {
        Show(rootLoading, false);
        co_return;
    }
    onLoading.Invoke();
    if (hideWhileLoading) {
        Show(rootUnit, false);
    }
    Show(rootLoading, true);
    // A missing service ends the wait immediately and leads to the failure branch, so the loading
    // picture cannot stay up forever.
    WaitUntil until1{[this] { return !_service || !_service->IsLoading(); }};
    co_await until1;
    if (_service && _service->IsPromoReady()) {
        Show(rootLoading, false);
        onLoadingComplete.Invoke();
        RefreshItem();
        if (hideWhileLoading) {
            Show(rootUnit, true);
        }
    } else {
        Show(rootLoading, false);
        onLoadingFailed.Invoke();
    }
}

void CrossPromoUi::OnEnable() {
    if (started_ && _service) {
        // A change cut short while the unit was disabled would leave the flag set, and RefreshItem
        // would then refuse every later call.
        _transition = false;
        RefreshItem();
    }
}

void CrossPromoUi::Update() {
    if (_rtme) {
        // The layout is drawn for a width of 300: a unit 450 wide gets a scale of 1.5, and Slide
        // then travels 318 instead of 212.
        _scale = _rtme->sizeDelta.x / 300.0f;
    }
    if (imgFront) {
        imgFront->transform().set_localScale(Vector3(_scale, _scale, _scale));
    }
}

void CrossPromoUi::ActivateEmbeddedMode(float rotationTime) {
    _rotationTimeOverride = rotationTime;
    _embeddedMode = true;
    if (rootUnit) {
        if (auto* button = rootUnit->GetComponent<Button>()) {
            button->interactable = false;
        }
    }
}

void CrossPromoUi::SetImage(RawImage* img, const std::shared_ptr<Texture>& texture) {
    if (!img) {
        return;
    }
    img->gameObject()->SetActive(texture != nullptr);
    img->texture = texture;
}

bool CrossPromoUi::RefreshItem() {
    if (_transition) {
        return false;
    }
    if (!_service) {
        Log::Error("Quorvant component not found. Are you sure the component is added to the "
                   "startup scene?");
        return false;
    }
    // Read before _item is overwritten: with no earlier promotion there is nothing to fade out, so
    // the first one skips onTransition and the fade to the cover colour.
    auto previous = _item;
    auto next = _service->DisplayCachedPromo();
    if (!next) {
        return false;
    }
    _item = next;
    ++shown_;
    // The old timer and slide must end here, or a manual refresh would leave them running beside
    // the new ones.
    StopCoroutine(displayWait_);
    StopCoroutine(slide_);
    StartCoroutine(ChangePromotion(previous != nullptr));
    return true;
}

double CrossPromoUi::DisplaySeconds() const {
    // An override below 1, including the default 0, counts as none, and the promotion's own
    // duration applies.
    if (_rotationTimeOverride >= 1) {
        return _rotationTimeOverride;
    }
    return _item ? _item->duration : 60;
}

// The caller checks that imgFadeTransition is set. Unscaled time keeps the fade going when game
// time is stopped; 0.125 s into a fade from 0 to 1 the alpha is 0.5.
Task<> CrossPromoUi::Fade(float from, float to) {
    imgFadeTransition->gameObject()->SetActive(true);
    const double length = 0.25;
    for (double t = 0; t < length; t += Time::unscaledDeltaTime()) {
        imgFadeTransition->color.a = static_cast<float>(from + (to - from) * (t / length));
        co_await NextFrame{};
    }
    // The loop ends without drawing its last step, so the exact end value is set here.
    imgFadeTransition->color.a = to;
}

Task<> CrossPromoUi::ChangePromotion(bool fadeOut) {
    _transition = true;
    bool fades = transitionFade && imgFadeTransition;
    if (fadeOut) {
        onTransition.Invoke();
        if (fades) {
            co_await Fade(0, 1);
        }
    }
    auto item = _item;
    SetImage(imgBack.get(), item->imageTexture);
    SetImage(imgFront.get(), item->imageEffectTexture);
    SetImage(imgOverlay.get(), item->imageOverlayTexture);
    Show(rootAdLabel, item->adLabel && !_embeddedMode);
    // Started before the cover fades away, so the front picture is already moving when it is
    // revealed.
    slide_ = StartCoroutine(Slide());
    onDisplayAd.Invoke();
    if (fades) {
        co_await Fade(1, 0);
    } else if (imgFadeTransition) {
        imgFadeTransition->gameObject()->SetActive(false);
    }
    // The display time starts only after the fade in, so the fade does not shorten it.
    displayWait_ = StartCoroutine(DisplayWait());
    _transition = false;
}

Task<> CrossPromoUi::DisplayWait() {
    co_await WaitForSecondsRealtime{DisplaySeconds()};
    RefreshItem();
}

Task<> CrossPromoUi::Slide() {
    if (!imgFront) {
        co_return;
    }
    // The position goes back to 0 even for a promotion without a front picture, so no offset is
    // carried over from the previous one.
    auto* rect = imgFront->GetComponent<RectTransform>();
    if (rect) {
        rect->anchoredPosition = Vector2(0, 0);
    }
    if (!_item || !_item->imageEffectTexture || !rect) {
        co_return;
    }
    double length = DisplaySeconds();
    for (double t = 0; t < length; t += Time::unscaledDeltaTime()) {
        rect->anchoredPosition = Vector2(static_cast<float>(212 * _scale * t / length), 0);
        co_await NextFrame{};
    }
    rect->anchoredPosition = Vector2(212 * _scale, 0);
}

void CrossPromoUi::OnClick() {
    if (_item && _service) {
        _service->ClickPromo(_item);
    }
}

} // namespace cd
