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
    if (axis != stepAxis_ || rotation != stepDegrees_) {
        step_ = Quaternion::AngleAxis(rotation, axis);
        stepAxis_ = axis;
        stepDegrees_ = rotation;
    }
    Transform& t = transform();
    t.set_rotation((step_ * t.rotation()).Normalized());
}

CD_REGISTER(CoinRotation)

} // namespace cd
