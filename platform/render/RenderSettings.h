#pragma once

#include <memory>

#include "platform/runtime/Math.h"

namespace cd {

class Material;

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The look of the scene's surroundings: fog, the sky's gradient (or a skybox material) and
// the ambient light. Set by the game or the backend; drawn by the renderer.
class RenderSettings {
public:
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor = Color::FromBytes(128, 128, 128);
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    static inline Color skyTopColor = Color::FromBytes(80, 130, 200);
    static inline Color skyHorizonColor = Color::FromBytes(190, 210, 230);
    static inline Color skyGroundColor = Color::FromBytes(90, 90, 90);
    static inline std::shared_ptr<Material> skybox;
    static inline Color ambientLight = Color::FromBytes(54, 58, 66);
    static inline float ambientIntensity = 1;
};

} // namespace cd
