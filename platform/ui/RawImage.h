#pragma once

#include <memory>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace cd {

// A texture drawn as it is, stretched over the rectangle: downloaded pictures, render views.
class RawImage : public Graphic {
    CD_COMPONENT(RawImage, Graphic)
public:
    std::shared_ptr<Texture> texture;

    static void Reflect(Reflector<RawImage>& r);
};

} // namespace cd
