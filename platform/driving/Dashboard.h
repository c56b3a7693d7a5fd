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

    // The dashboard switched on first of those on now, or null. Kept in a list as they switch
    // on and off: the game's speed rules ask every frame, and a scene walk per question costs
    // a city frame more than everything else.
    static Dashboard* Current();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

} // namespace cd
