/*
 * Swaps the measured-speed object for the asked-speed one, with no way back here. Each reference
 * is checked by itself, so an unset one does not keep the other from changing.
 */
#include "missions/CurrentSpeedResult.h"

namespace cd {
namespace {
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}
} // namespace

void CurrentSpeedResult::Reflect(Reflector<CurrentSpeedResult>& r) {
    r.Field("CurrentSpeed", &CurrentSpeedResult::CurrentSpeed)
        .Field("RequiredSpeed", &CurrentSpeedResult::RequiredSpeed)
        .Op("ShowRequiredSpeed", &CurrentSpeedResult::ShowRequiredSpeed);
}

void CurrentSpeedResult::ShowRequiredSpeed() {
    SetShown(RequiredSpeed, true);
    SetShown(CurrentSpeed, false);
}

CD_REGISTER(CurrentSpeedResult)

} // namespace cd
