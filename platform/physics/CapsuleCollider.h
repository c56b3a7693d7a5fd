#pragma once

#include "platform/physics/Collider.h"

namespace cd {

// A cylinder with half-sphere ends along one local axis; height counts the ends.
class CapsuleCollider : public Collider {
    CD_COMPONENT(CapsuleCollider, Collider)
public:
    static void Reflect(Reflector<CapsuleCollider>& r);

    Vector3 center;
    float radius = 0.5f;
    float height = 2;
    int direction = 1; // 0 X, 1 Y, 2 Z

    ColliderGeometry geometry() const override;
};

} // namespace cd
