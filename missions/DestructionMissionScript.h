#pragma once

#include "platform/runtime/Component.h"

namespace cd {

// Marks a course root of the destruction family; it only registers itself.
class DestructionMissionScript : public Component {
    CD_COMPONENT(DestructionMissionScript, Component)
public:
    static inline Ref<DestructionMissionScript> instance;

    static void Reflect(Reflector<DestructionMissionScript>& r);
    void Awake() override;
};

} // namespace cd
