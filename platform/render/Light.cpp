/*
 * Registers the light component and lists the fields it reflects.
 */
#include "platform/render/Light.h"

namespace cd {

CD_REGISTER(Light)

void Light::Reflect(Reflector<Light>& r) {
    CD_FIELDS(r, type, color, intensity, shadows, shadowStrength, range, spotAngle);
}

} // namespace cd
