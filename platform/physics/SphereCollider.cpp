/*
 * Registers the sphere collider, reflects its two fields and passes them on unscaled; the shape
 * builder applies scale later.
 */
#include "platform/physics/SphereCollider.h"

namespace cd {

CD_REGISTER(SphereCollider)

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
    CD_FIELDS(r, center, radius);
}

ColliderGeometry SphereCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::Sphere;
    g.center = center;
    g.radius = radius;
    return g;
}

} // namespace cd
