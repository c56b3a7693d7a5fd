/*
 * Takes the car from GameplayHandler once at Start, then copies its forward direction into this
 * object's rotation on each Update.
 */
#include "world/ImageLookAt.h"

#include "gameplay/GameplayHandler.h"

namespace cd {

void ImageLookAt::Reflect(Reflector<ImageLookAt>& r) {
    r.Field("player", &ImageLookAt::player);
}

void ImageLookAt::Start() {
    instance = this;
    if (GameplayHandler::instance) {
        player = GameplayHandler::instance->playerCar;
    }
}

void ImageLookAt::Update() {
    if (!player) {
        return;
    }
    Vector3 ahead = player->transform().forward();
    // A car pointing straight up or down makes this cross product nearly zero and leaves no
    // upright rotation to compute, so the last one stays.
    if (Vector3::Cross(ahead, Vector3::up()).SqrMagnitude() > 1e-8f) {
        transform().set_rotation(Quaternion::LookRotation(ahead, Vector3::up()));
    }
}

CD_REGISTER(ImageLookAt)

} // namespace cd
