#pragma once

#include "platform/physics/Collider.h"

namespace cd {

// Endless flat ground through the object's position, facing along the object's up. It never
// moves with a body.
class PlaneCollider : public Collider {
    CD_COMPONENT(PlaneCollider, Collider)
public:
    ColliderGeometry geometry() const override;
};

} // namespace cd
