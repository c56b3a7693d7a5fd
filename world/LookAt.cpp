/*
 * Turns the object afresh on each Update, so a moving target is followed; with no target the
 * rotation is left alone.
 */
#include "world/LookAt.h"

namespace cd {

void LookAt::Reflect(Reflector<LookAt>& r) {
    r.Field("target", &LookAt::target);
}

void LookAt::Update() {
    if (target) {
        transform().LookAt(target->transform().position(), Vector3::up());
    }
}

CD_REGISTER(LookAt)

} // namespace cd
