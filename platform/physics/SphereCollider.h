/*
 * A ball-shaped collider described by a centre and radius in the object's own unscaled space.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace cd {

class SphereCollider : public Collider {
    CD_COMPONENT(SphereCollider, Collider)
public:
    static void Reflect(Reflector<SphereCollider>& r);

    Vector3 center;
    float radius = 0.5f;

    ColliderGeometry geometry() const override;
};

} // namespace cd
