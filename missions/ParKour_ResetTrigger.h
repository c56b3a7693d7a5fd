#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A reset zone of a course (the ground below a jump, the sides of a narrow pass): the car
// that ends up in it goes back to the last checkpoint passed, after an advertisement.
class ParKour_ResetTrigger : public Component {
    CD_COMPONENT(ParKour_ResetTrigger, Component)
public:
    static void Reflect(Reflector<ParKour_ResetTrigger>& r);
    void OnTriggerEnter(Collider* other) override;
};

} // namespace cd
