/*
 * Registers the component and lists its blur amount for reflection.
 */
#include "platform/render/MotionBlur.h"

namespace cd {

CD_REGISTER(MotionBlur)

void MotionBlur::Reflect(Reflector<MotionBlur>& r) {
    CD_FIELDS(r, amount);
}

} // namespace cd
