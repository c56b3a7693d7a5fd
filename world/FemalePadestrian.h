#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A pedestrian who shouts with the women's clips after a player car racing at her: on the wide
// awareness volume round her, from 30 km/h on the dashboard.
class FemalePadestrian : public Component {
    CD_COMPONENT(FemalePadestrian, Component)
public:
    static constexpr int kShoutSpeed = 30;
    int speed = 0;

    static void Reflect(Reflector<FemalePadestrian>& r);
    void OnTriggerEnter(Collider* other) override;
};

} // namespace cd
