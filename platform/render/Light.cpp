#include "platform/render/Light.h"

namespace cd {

CD_REGISTER(Light)

void Light::Reflect(Reflector<Light>& r) {
    r.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}

} // namespace cd
