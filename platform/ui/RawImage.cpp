#include "platform/ui/RawImage.h"

namespace cd {

CD_REGISTER(RawImage)

void RawImage::Reflect(Reflector<RawImage>& r) {
    r.Field("texture", &RawImage::texture);
}

} // namespace cd
