#pragma once

#include <memory>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace cd {

enum class ImageType { Simple, Sliced, Tiled, Filled };
CD_ENUM_NAMES(ImageType, "Simple", "Sliced", "Tiled", "Filled")

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
CD_ENUM_NAMES(FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360")

// A picture (or a plain tinted rectangle without one). A Filled image shows the part
// fillAmount (0..1, clamped when drawn) of it, growing from fillOrigin (0 = left or bottom).
class Image : public Graphic {
    CD_COMPONENT(Image, Graphic)
public:
    std::shared_ptr<Texture> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void Reflect(Reflector<Image>& r);
};

} // namespace cd
