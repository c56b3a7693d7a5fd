/*
 * Forwards the GoFade operation to Initiate::Fade at multiplier 1, about one second each way.
 */
#include "core/DemoScript.h"

#include "core/Initiate.h"

namespace cd {

void DemoScript::Reflect(Reflector<DemoScript>& r) {
    CD_FIELDS(r, scene, loadToColor);
    CD_OPS(r, GoFade);
}

void DemoScript::GoFade() {
    Initiate::Fade(scene, loadToColor, 1);
}

CD_REGISTER(DemoScript)

} // namespace cd
