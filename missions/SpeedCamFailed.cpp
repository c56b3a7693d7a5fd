/*
 * Moves the failure banner on from its warning to the measured speed, through a reflected op.
 */
#include "missions/SpeedCamFailed.h"

namespace cd {
namespace {
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}
} // namespace

void SpeedCamFailed::Reflect(Reflector<SpeedCamFailed>& r) {
    r.Field("SpeedCamWarning", &SpeedCamFailed::SpeedCamWarning)
        .Field("currentSpeed", &SpeedCamFailed::currentSpeed)
        .Op("ShowCurrentSpeedAnim", &SpeedCamFailed::ShowCurrentSpeedAnim);
}

void SpeedCamFailed::ShowCurrentSpeedAnim() {
    // Shown before the warning is hidden, so there is no moment with both off.
    SetShown(currentSpeed, true);
    SetShown(SpeedCamWarning, false);
}

CD_REGISTER(SpeedCamFailed)

} // namespace cd
