#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A picture that turns to look the way the player car is heading, upright.
class ImageLookAt : public Component {
    CD_COMPONENT(ImageLookAt, Component)
public:
    static inline Ref<ImageLookAt> instance;
    Ref<GameObject> player;

    static void Reflect(Reflector<ImageLookAt>& r);
    void Start() override;
    void Update() override;
};

} // namespace cd
