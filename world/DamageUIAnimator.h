#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Beside the HUD's damage flash: the flash's clip calls StopAnim as it ends, so the next hard
// knock can start it again.
class DamageUIAnimator : public Component {
    CD_COMPONENT(DamageUIAnimator, Component)
public:
    static void Reflect(Reflector<DamageUIAnimator>& r);
    void StopAnim();
};

} // namespace cd
