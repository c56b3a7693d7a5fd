#pragma once

#include "platform/animation/Animator.h"
#include "platform/runtime/Component.h"

namespace cd {

// Plays a button's press animation: its animator leaves the idle state while "Clicked" is set,
// and the animation's last event clears it again.
class MenuBtnAnim : public Component {
    CD_COMPONENT(MenuBtnAnim, Component)
public:
    static constexpr const char* kClicked = "Clicked";

    Ref<Animator> anim;

    static void Reflect(Reflector<MenuBtnAnim>& r);
    void ButtonClicked();
    void SetBoolToFalse();
};

} // namespace cd
