/*
 * Packs the box's current centre and size into the geometry that BulletScene::BuildShapeOf builds
 * a shape from.
 */
#include "platform/physics/BoxCollider.h"

namespace cd {

CD_REGISTER(BoxCollider)

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
    CD_FIELDS(r, center, size);
}

ColliderGeometry BoxCollider::geometry() const {
    ColliderGeometry g;
    g.shape = ColliderShape::Box;
    g.center = center;
    g.size = size;
    return g;
}

} // namespace cd
