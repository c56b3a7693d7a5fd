/*
 * Box collider data; BulletScene's GeometryUnchanged compares both fields bit for bit to notice
 * edits.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace cd {

class BoxCollider : public Collider {
    CD_COMPONENT(BoxCollider, Collider)
public:
    static void Reflect(Reflector<BoxCollider>& r);

    Vector3 center;
    Vector3 size = Vector3::one();

    ColliderGeometry geometry() const override;
};

} // namespace cd
