#include "platform/ui/Image.h"

namespace cd {

CD_REGISTER(Image)

void Image::Reflect(Reflector<Image>& r) {
    r.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}

} // namespace cd
