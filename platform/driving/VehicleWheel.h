#pragma once

#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

// One wheel of a car, as car template data: the object stands where the wheel's centre is with
// the suspension at rest; the car's body rides on the wheels through their suspension springs.
// `visual`, when set, is the object drawn as the tyre: the car moves and spins it each frame.
class VehicleWheel : public Component {
    CD_COMPONENT(VehicleWheel, Component)
public:
    static void Reflect(Reflector<VehicleWheel>& r);

    float radius = 0.34f;
    float suspensionRestLength = 0.25f; // spring length at rest, above the wheel centre
    float suspensionStiffness = 35;     // spring force per metre, per kilogram of the car
    float suspensionDamping = 4.5f;     // when the spring extends
    float suspensionCompression = 3.0f; // when it compresses
    float maxSuspensionTravel = 0.35f;  // metres
    float frictionSlip = 2.2f;          // grip: how hard the tyre can push before it slides
    float rollInfluence = 0.1f;         // 0 keeps the car upright in turns, 1 is unaided
    bool steers = false;
    bool driven = false;
    bool handbrake = false; // the handbrake holds this wheel
    Ref<GameObject> visual;

    // Empty when the wheel's values can be built, else what is wrong.
    std::string Validate() const;
};

} // namespace cd
