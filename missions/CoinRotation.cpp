#include "missions/CoinRotation.h"

namespace cd {

void CoinRotation::Reflect(Reflector<CoinRotation>& r) {
    r.Field("rotation", &CoinRotation::rotation)
        .Field("x", &CoinRotation::x)
        .Field("y", &CoinRotation::y)
        .Field("z", &CoinRotation::z);
}

void CoinRotation::FixedUpdate() {
    if (x) {
        Spin(Vector3::right());
    } else if (y) {
        Spin(Vector3::up());
    } else if (z) {
        Spin(Vector3::forward());
    }
}

void CoinRotation::Spin(const Vector3& axis) {
    Transform& t = transform();
    const Quaternion parent = t.parent() ? t.parent()->rotation() : Quaternion::identity();
    if (axis != stepAxis_ || rotation != stepDegrees_ || parent != stepParent_) {
        // The turn about a world axis as the parent sees it, so the spin changes the local
        // rotation alone and the world pose is only worked out when someone asks for it.
        step_ = Quaternion::Inverse(parent) * Quaternion::AngleAxis(rotation, axis) * parent;
        stepAxis_ = axis;
        stepDegrees_ = rotation;
        stepParent_ = parent;
    }
    t.set_localRotation((step_ * t.localRotation()).Normalized());
}

CD_REGISTER(CoinRotation)

} // namespace cd
