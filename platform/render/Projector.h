#pragma once

#include <memory>

#include "platform/render/Material.h"
#include "platform/runtime/Component.h"

namespace cd {

// Casts its material's main texture, tinted by the material's colour, onto the surfaces in
// front of it along its forward axis: the brush preview of the painting tool.
class Projector : public Component {
    CD_COMPONENT(Projector, Component)
public:
    float nearClipPlane = 0.1f;
    float farClipPlane = 100;
    float fieldOfView = 60;
    float aspectRatio = 1;
    bool orthographic = false;
    float orthographicSize = 10; // half the projected square's height in metres
    std::shared_ptr<Material> material;
    int ignoreLayers = 0;

    static void Reflect(Reflector<Projector>& r);
};

} // namespace cd
