/*
 * A press raises the animator's flag and a separate later call lowers it; both do nothing while no
 * animator is set.
 */
#include "menu/MenuBtnAnim.h"

namespace cd {

void MenuBtnAnim::Reflect(Reflector<MenuBtnAnim>& r) {
    CD_FIELDS(r, anim);
    CD_OPS(r, ButtonClicked, SetBoolToFalse);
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
