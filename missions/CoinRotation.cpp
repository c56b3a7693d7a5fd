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
        transform().Rotate(Vector3::right(), rotation, Space::World);
    } else if (y) {
        transform().Rotate(Vector3::up(), rotation, Space::World);
    } else if (z) {
        transform().Rotate(Vector3::forward(), rotation, Space::World);
    }
}

CD_REGISTER(CoinRotation)

} // namespace cd
