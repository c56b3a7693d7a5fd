#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cd {

enum class LightType { Directional, Point, Spot };
CD_ENUM_NAMES(LightType, "Directional", "Point", "Spot")

enum class LightShadows { None, Hard, Soft };
CD_ENUM_NAMES(LightShadows, "None", "Hard", "Soft")

// A light: a directional one shines along its object's forward axis; point and spot lights
// reach `range` metres, spots within `spotAngle` degrees. Shadows are drawn only where the
// quality level allows them.
class Light : public Component {
    CD_COMPONENT(Light, Component)
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;
    float range = 10;
    float spotAngle = 30;

    static void Reflect(Reflector<Light>& r);
};

} // namespace cd
