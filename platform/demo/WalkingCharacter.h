#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// The walker of the character-and-vehicle demo. It walks with the "Horizontal" and "Vertical"
// axes while on foot; EnterVehicle() seats it in a vehicle within `reach` metres (it rides
// along hidden), ExitVehicle() puts it down beside the vehicle's left side.
class WalkingCharacter : public Component {
    CD_COMPONENT(WalkingCharacter, Component)
public:
    float walkSpeed = 2.5f; // m/s
    float reach = 4;        // metres to a vehicle it can get into
    bool walkWithAxes = true;
    Ref<GameObject> startInVehicle;

    static void Reflect(Reflector<WalkingCharacter>& r);
    void Start() override;
    void Update() override;

    bool EnterVehicle(GameObject* vehicle);
    void ExitVehicle();
    bool IsInVehicle() const { return static_cast<bool>(vehicle_); }
    GameObject* Vehicle() const { return vehicle_.get(); }

    void GetIn();
    void GetOut();

private:
    Ref<GameObject> vehicle_;
    Ref<GameObject> nearest_;
};

} // namespace cd
