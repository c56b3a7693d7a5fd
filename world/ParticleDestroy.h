#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Removes its own object once it has lived longer than `lifeTime` seconds of game time.
class ParticleDestroy : public Component {
    CD_COMPONENT(ParticleDestroy, Component)
public:
    float lifeTime = 0;
    float t = 0;

    static void Reflect(Reflector<ParticleDestroy>& r);
    void Update() override;
};

} // namespace cd
