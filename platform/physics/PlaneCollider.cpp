/*
 * Describes the ground by its shape kind alone; other geometry fields keep their defaults.
 */
#include "platform/physics/PlaneCollider.h"

namespace cd {

CD_REGISTER(PlaneCollider)

ColliderGeometry PlaneCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::Plane;
    return g;
}

} // namespace cd
