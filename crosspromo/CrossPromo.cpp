#include "crosspromo/CrossPromo.h"

#include "crosspromo/CrossPromoInterstitialUi.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {
StaticReset resetCrossPromo([] { CrossPromo::instance.Reset(); });
} // namespace

CD_REGISTER(CrossPromo)

void CrossPromo::Reflect(Reflector<CrossPromo>& r) {
    CD_OPS(r, Interstitial);
}

void CrossPromo::Start() {
    // A scene may carry its own entry for its buttons to call; only the first one survives, so
    // visits do not pile up copies.
    if (instance && instance.get() != this) {
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void CrossPromo::Interstitial() {
    if (!CrossPromoInterstitialUi::instance) {
        Log::Warning("CrossPromo: no promotion window to show");
        return;
    }
    CrossPromoInterstitialUi::instance->ShowAsInterstitial();
}

} // namespace cd
