/*
 * Switches the loading icon on when one is set; nothing here switches it off again.
 */
#include "menu/menuBlackout.h"

namespace cd {

void menuBlackout::Reflect(Reflector<menuBlackout>& r) {
    CD_FIELDS(r, Loading);
    CD_OPS(r, EnableLoadingIcon);
}

void menuBlackout::EnableLoadingIcon() {
    if (Loading) {
        Loading->SetActive(true);
    }
}

CD_REGISTER(menuBlackout)

} // namespace cd
