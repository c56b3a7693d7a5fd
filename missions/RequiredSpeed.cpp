/*
 * Closes the asked-speed stage and prepares the banner for its next showing. DisableAnim only
 * hides requiredSpeed; the reset sits in OnDisable, so it also runs when something else switches
 * this component's object off.
 */
#include "missions/RequiredSpeed.h"

namespace cd {
namespace {
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}
} // namespace

void RequiredSpeed::Reflect(Reflector<RequiredSpeed>& r) {
    r.Field("requiredSpeed", &RequiredSpeed::requiredSpeed)
        .Field("Parent", &RequiredSpeed::Parent)
        .Field("SpeedCamWarning", &RequiredSpeed::SpeedCamWarning)
        .Op("DisableAnim", &RequiredSpeed::DisableAnim);
}

void RequiredSpeed::DisableAnim() {
    SetShown(requiredSpeed, false);
}

void RequiredSpeed::OnDisable() {
    // Leaving the scene switches everything off: nothing to set back then.
    if (gameObject()->IsDestroying()) {
        return;
    }
    SetShown(Parent, false);
    SetShown(SpeedCamWarning, true);
}

CD_REGISTER(RequiredSpeed)

} // namespace cd
