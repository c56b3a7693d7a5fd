#include "core/DemoScript.h"

#include "core/Initiate.h"

namespace cd {

void DemoScript::Reflect(Reflector<DemoScript>& r) {
    r.Field("scene", &DemoScript::scene)
        .Field("loadToColor", &DemoScript::loadToColor)
        .Op("GoFade", &DemoScript::GoFade);
}

void DemoScript::GoFade() {
    Initiate::Fade(scene, loadToColor, 1);
}

CD_REGISTER(DemoScript)

} // namespace cd
