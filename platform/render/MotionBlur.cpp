#include "platform/render/MotionBlur.h"

namespace cd {

CD_REGISTER(MotionBlur)

void MotionBlur::Reflect(Reflector<MotionBlur>& r) {
    r.Field("amount", &MotionBlur::amount);
}

} // namespace cd
