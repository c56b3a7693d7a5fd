#include "platform/render/Projector.h"

namespace cd {

CD_REGISTER(Projector)

void Projector::Reflect(Reflector<Projector>& r) {
    r.Field("nearClipPlane", &Projector::nearClipPlane)
        .Field("farClipPlane", &Projector::farClipPlane)
        .Field("fieldOfView", &Projector::fieldOfView)
        .Field("aspectRatio", &Projector::aspectRatio)
        .Field("orthographic", &Projector::orthographic)
        .Field("orthographicSize", &Projector::orthographicSize)
        .Field("material", &Projector::material)
        .Field("ignoreLayers", &Projector::ignoreLayers);
}

} // namespace cd
