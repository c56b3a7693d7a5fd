/*
 * Hides its own object when DisableFlash is called, keeping it for reuse.
 */
#include "missions/flashScript.h"

namespace cd {

void flashScript::Reflect(Reflector<flashScript>& r) {
    r.Op("DisableFlash", &flashScript::DisableFlash);
}

void flashScript::DisableFlash() {
    gameObject()->SetActive(false);
}

CD_REGISTER(flashScript)

} // namespace cd
