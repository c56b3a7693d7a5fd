/*
 * Registers the component and lists its lens, material and layer fields for reflection.
 */
#include "platform/render/Projector.h"

namespace cd {

CD_REGISTER(Projector)

void Projector::Reflect(Reflector<Projector>& r) {
    CD_FIELDS(r, nearClipPlane, farClipPlane, fieldOfView, aspectRatio, orthographic,
              orthographicSize, material, ignoreLayers);
}

} // namespace cd
