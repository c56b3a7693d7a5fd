#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The full-screen flash of a speed camera; its animation switches it off at its end.
class flashScript : public Component {
    CD_COMPONENT(flashScript, Component)
public:
    static void Reflect(Reflector<flashScript>& r);
    void DisableFlash();
};

} // namespace cd
