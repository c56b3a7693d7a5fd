#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Shows a loading icon over a blacked-out screen, from an animation event.
class menuBlackout : public Component {
    CD_COMPONENT(menuBlackout, Component)
public:
    Ref<GameObject> Loading;

    static void Reflect(Reflector<menuBlackout>& r);
    void EnableLoadingIcon();
};

} // namespace cd
