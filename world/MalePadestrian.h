#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A pedestrian who shouts with the men's clips after a player car racing at him: on the wide
// awareness volume round him, from 50 km/h on the dashboard.
class MalePadestrian : public Component {
    CD_COMPONENT(MalePadestrian, Component)
public:
    static constexpr int kShoutSpeed = 50;
    int speed = 0;

    static void Reflect(Reflector<MalePadestrian>& r);
    void OnTriggerEnter(Collider* other) override;
};

} // namespace cd
