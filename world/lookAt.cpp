/*
 * Re-aims its object at the player's position on each update; with no player, it leaves the
 * rotation alone.
 */
#include "world/lookAt.h"

namespace cd {

void lookAt::Reflect(Reflector<lookAt>& r) {
    r.Field("player", &lookAt::player);
}

void lookAt::Update() {
    if (player) {
        transform().LookAt(player->transform().position(), Vector3::up());
    }
}

CD_REGISTER(lookAt)

} // namespace cd
