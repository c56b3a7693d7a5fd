#pragma once

#include "crosspromo/CrossPromoService.h"
#include "crosspromo/CrossPromoUi.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace cd {

// The publisher's full-screen promotion window: a canvas with the promotion unit, a close button
// that unlocks after a wait (3 s, 12 s when rewarded) and a cool-down between showings. Its
// waits count real time, so it works while the game is paused.
class CrossPromoInterstitialUi : public Component {
    CD_COMPONENT(CrossPromoInterstitialUi, Component)
public:
    static inline Ref<CrossPromoInterstitialUi> instance;
    bool showAtStart = true;
    bool rewarded = false;
    float coolDown = 0;
    Color backgroundColor = Color(0, 0, 0, 1);
    Ref<CrossPromoUi> templateAd;
    Event onAdAvailable;
    Event onShow;
    Event onClose;
    Event onSkipShowCooldown;
    Event onSkipShowNoAd;
    Event onReward;
    Ref<Canvas> rootCanvas;
    Ref<RectTransform> rootAd;
    Ref<Image> background;
    Ref<Image> waitProgress;
    Ref<Button> buttonClick;
    Ref<Button> buttonClose;
    static inline float _lastInterstitial = 0;
    Ref<CrossPromoUi> _ad;
    float _waitForSkip = 3;
    Ref<CrossPromoService> _cp;
    bool _availableNotified = false;

    static void Reflect(Reflector<CrossPromoInterstitialUi>& r);
    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowAsInterstitial();
    void ShowAsRewarded(bool ignoreCooldown);
    void Show(bool ignoreCooldown);
    bool IsAdAvailable(bool ignoreCooldown) const;
    bool IsCooldownExpired() const;
    bool IsShowing() const;
    void NotifyAdAvailable();
    void OnClick();
    void OnClose();

private:
    Task<> CloseWait(float tm);
    Sequence closeWait_;
};

} // namespace cd
