#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// A pickup. Its tag is its kind ("Cash", "Coin", "Cup", "Diamond", "Gift") and its object's
// name is the stored key that marks it taken for good: the player car driving into it pays
// the kind's amount, and from then on it is never shown again. A switched-off child with a
// ParticleSystem is its taken effect: left behind where the item was and shown as it goes.
class ItemsScript : public Component {
    CD_COMPONENT(ItemsScript, Component)
public:
    static void Reflect(Reflector<ItemsScript>& r);
    void Start() override;
    void OnTriggerEnter(Collider* other) override;
};

} // namespace cd
