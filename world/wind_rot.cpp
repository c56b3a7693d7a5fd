/*
 * Turns its object a fixed step per update: 60 updates a second give 3 degrees a second.
 */
#include "world/wind_rot.h"

namespace cd {

void wind_rot::Reflect(Reflector<wind_rot>&) {}

void wind_rot::Update() {
    transform().Rotate(Vector3{0, 0.05f, 0});
}

CD_REGISTER(wind_rot)

} // namespace cd
