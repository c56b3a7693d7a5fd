#pragma once

#include <memory>

#include "crosspromo/CrossPromoService.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace cd {

// The promotion unit: shows one promotion of the service (back, sliding front and overlay
// pictures, an optional advertisement label), moves on to the next after the display time with
// a short fade, and forwards a click to the service. Waits count real time.
class CrossPromoUi : public Component {
    CD_COMPONENT(CrossPromoUi, Component)
public:
    bool hideWhileLoading = true;
    bool transitionFade = true;
    Color transitionColor = Color(0, 0, 0, 1);
    Event onLoading;
    Event onLoadingComplete;
    Event onLoadingFailed;
    Event onTransition;
    Event onDisplayAd;
    Ref<RectTransform> rootUnit;
    Ref<RectTransform> rootAdLabel;
    Ref<RectTransform> rootLoading;
    Ref<RawImage> imgBack;
    Ref<RawImage> imgFront;
    Ref<RawImage> imgOverlay;
    Ref<Image> imgFadeTransition;

    Ref<CrossPromoService> _service;
    std::shared_ptr<CrossPromoItem> _item;
    bool _transition = false;
    Ref<RectTransform> _rtme;
    float _scale = 1;
    bool _embeddedMode = false;
    float _rotationTimeOverride = 0;

    static void Reflect(Reflector<CrossPromoUi>& r);
    void Start() override;
    void OnEnable() override;
    void Update() override;

    void Refresh() { RefreshItem(); }
    void ActivateEmbeddedMode(float rotationTime);
    static void SetImage(RawImage* img, const std::shared_ptr<Texture>& texture);
    bool RefreshItem();
    void OnClick();
    int impressionsShown() const { return shown_; }

private:
    Task<> StartUp();
    Task<> ChangePromotion(bool fadeOut);
    Task<> DisplayWait();
    Task<> Slide();
    Task<> Fade(float from, float to);
    double DisplaySeconds() const;

    Sequence displayWait_;
    Sequence slide_;
    bool started_ = false;
    int shown_ = 0;
};

} // namespace cd
