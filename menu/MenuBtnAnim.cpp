#include "menu/MenuBtnAnim.h"

namespace cd {

void MenuBtnAnim::Reflect(Reflector<MenuBtnAnim>& r) {
    r.Field("anim", &MenuBtnAnim::anim)
        .Op("ButtonClicked", &MenuBtnAnim::ButtonClicked)
        .Op("SetBoolToFalse", &MenuBtnAnim::SetBoolToFalse);
}

void MenuBtnAnim::ButtonClicked() {
    if (anim) {
        anim->SetBool(kClicked, true);
    }
}

void MenuBtnAnim::SetBoolToFalse() {
    if (anim) {
        anim->SetBool(kClicked, false);
    }
}

CD_REGISTER(MenuBtnAnim)

} // namespace cd
