/*
 * Registers the raw image widget and lists its texture for reflection.
 */
#include "platform/ui/RawImage.h"

namespace cd {

CD_REGISTER(RawImage)

void RawImage::Reflect(Reflector<RawImage>& r) {
    CD_FIELDS(r, texture);
}

} // namespace cd
