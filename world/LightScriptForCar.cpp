/*
 * Start launches a coroutine that waits one second and then disables the light, if one is set at
 * that moment.
 */
#include "world/LightScriptForCar.h"

namespace cd {

void LightScriptForCar::Reflect(Reflector<LightScriptForCar>& r) {
    r.Field("customlight", &LightScriptForCar::customlight);
}

void LightScriptForCar::Start() {
    StartCoroutine(delay());
}

Task<> LightScriptForCar::delay() {
    co_await WaitForSeconds{1};
    if (customlight) {
        customlight->set_enabled(false);
    }
}

CD_REGISTER(LightScriptForCar)

} // namespace cd
