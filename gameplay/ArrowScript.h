#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The direction arrow: turns every frame so that it points at the next checkpoint.
class ArrowScript : public Component {
    CD_COMPONENT(ArrowScript, Component)
public:
    static inline Ref<ArrowScript> instance;

    Ref<GameObject> target;

    static void Reflect(Reflector<ArrowScript>& r);
    void Start() override;
    void Update() override;
};

} // namespace cd
