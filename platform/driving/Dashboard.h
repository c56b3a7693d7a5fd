#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

class PlayerCarController;
class Text;

// The speedometer: the player car's speed as whole km/h and its gear, in two text labels that
// the HUD and the game's speed rules read. Without a `car` it shows the active player car.
class Dashboard : public Component {
    CD_COMPONENT(Dashboard, Component)
public:
    static void Reflect(Reflector<Dashboard>& r);

    Ref<Text> speedLabel;
    Ref<Text> gearLabel;
    Ref<PlayerCarController> car;

    // The first dashboard that is switched on, or null.
    static Dashboard* Current();

    void Update() override;
};

} // namespace cd
