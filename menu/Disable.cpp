#include "menu/Disable.h"

namespace cd {

void Disable::Reflect(Reflector<Disable>& r) {
    r.Op("TurnOff", &Disable::TurnOff);
}

void Disable::TurnOff() {
    gameObject()->SetActive(false);
}

CD_REGISTER(Disable)

} // namespace cd
