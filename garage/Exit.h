#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The painting set-up's buttons: quit, the endless road, or a fresh painting scene.
class Exit : public Component {
    CD_COMPONENT(Exit, Component)
public:
    static void Reflect(Reflector<Exit>& r);
    void ExitGame();
    void RetryGame();
    void Garage();
};

} // namespace cd
