/*
 * Registers the image widget and lists its own fields for reflection.
 */
#include "platform/ui/Image.h"

namespace cd {

CD_REGISTER(Image)

void Image::Reflect(Reflector<Image>& r) {
    CD_FIELDS(r, sprite, type, fillMethod, fillAmount, fillOrigin, fillClockwise, preserveAspect);
}

} // namespace cd
