/*
 * Offers TurnOff as a reflected operation that deactivates the component's own object.
 */
#include "menu/Disable.h"

namespace cd {

void Disable::Reflect(Reflector<Disable>& r) {
    CD_OPS(r, TurnOff);
}

void Disable::TurnOff() {
    gameObject()->SetActive(false);
}

CD_REGISTER(Disable)

} // namespace cd
