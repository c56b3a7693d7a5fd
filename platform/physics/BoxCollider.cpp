#include "platform/physics/BoxCollider.h"

namespace cd {

CD_REGISTER(BoxCollider)

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    r.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

ColliderGeometry BoxCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::Box;
    g.center = center;
    g.size = size;
    return g;
}

} // namespace cd
