/*
 * Copies the capsule's current fields into a fresh geometry value; box and mesh members keep their
 * defaults, so they never make two capsules differ.
 */
#include "platform/physics/CapsuleCollider.h"

namespace cd {

CD_REGISTER(CapsuleCollider)

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
    CD_FIELDS(r, center, radius, height, direction);
}

ColliderGeometry CapsuleCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::Capsule;
    g.center = center;
    g.radius = radius;
    g.height = height;
    g.direction = direction;
    return g;
}

} // namespace cd
