#include "menu/menuBlackout.h"

namespace cd {

void menuBlackout::Reflect(Reflector<menuBlackout>& r) {
    r.Field("Loading", &menuBlackout::Loading)
        .Op("EnableLoadingIcon", &menuBlackout::EnableLoadingIcon);
}

void menuBlackout::EnableLoadingIcon() {
    if (Loading) {
        Loading->SetActive(true);
    }
}

CD_REGISTER(menuBlackout)

} // namespace cd
