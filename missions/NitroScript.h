#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Button.h"

namespace cd {

// The nitro button: from 20 km/h, while nitro is available, one press gives the car a single
// forward kick of `Boost` m/s² for a physics step, blurs the screen and plays the nitro
// sounds; then nitro cools down in game time.
class NitroScript : public Component {
    CD_COMPONENT(NitroScript, Component)
public:
    static constexpr int kLowestSpeed = 20;

    Ref<GameObject> NitroBtnAnim;
    Ref<Button> NitroBtn;
    float Boost = 0;
    bool CanUseNitro = true;
    int speed = 0;
    int secondCount = 15;
    float milliCount = 9;

    static void Reflect(Reflector<NitroScript>& r);
    void Update() override;

    void StartNitroBoost();
    void ResetTimer();

private:
    void CoolDownTick();
    Task<> Delay();
};

} // namespace cd
