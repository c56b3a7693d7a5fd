#pragma once

#include "platform/render/Light.h"
#include "platform/runtime/Component.h"

namespace cd {

// The car's start-up light: on as the car appears, switched off after a second of game time.
class LightScriptForCar : public Component {
    CD_COMPONENT(LightScriptForCar, Component)
public:
    Ref<Light> customlight;

    static void Reflect(Reflector<LightScriptForCar>& r);
    void Start() override;

private:
    Task<> delay();
};

} // namespace cd
