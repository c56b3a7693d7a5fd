/*
 * Swings a car piece between closed and open, with the axis, the sounds and the published instance
 * supplied by each kind. OnEnable takes the present angle as closed, OpenDoor flips the direction
 * and restarts the clock, and FixedUpdate sets the angle from that clock.
 */
#include "garage/OpenableDoors.h"

#include "garage/Garage.h"
#include "platform/runtime/Time.h"

namespace cd {

void OpenableDoor::Reflect(Reflector<OpenableDoor>& r) {
    r.Field("doorOpenAngle", &OpenableDoor::doorOpenAngle)
        .Field("openSpeed", &OpenableDoor::openSpeed)
        .Field("open", &OpenableDoor::open)
        .Field("defaultRotationAngle", &OpenableDoor::defaultRotationAngle)
        .Field("currentRotationAngle", &OpenableDoor::currentRotationAngle)
        .Field("openTime", &OpenableDoor::openTime)
        .Op("OpenDoor", &OpenableDoor::OpenDoor);
}

float OpenableDoor::PresentAngle() const {
    Vector3 euler = transform().localEulerAngles();
    return axis() == Axis::X ? euler.x : euler.y;
}

void OpenableDoor::SetAngle(float angle) {
    Vector3 euler = transform().localEulerAngles();
    (axis() == Axis::X ? euler.x : euler.y) = angle;
    transform().set_localEulerAngles(euler);
}

void OpenableDoor::OnEnable() {
    Publish();
    defaultRotationAngle = PresentAngle();
    currentRotationAngle = defaultRotationAngle;
}

void OpenableDoor::FixedUpdate() {
    if (openTime < 1) {
        openTime += Time::fixedDeltaTime() * openSpeed;
    }
    // The swing lasts 1 / openSpeed seconds, 0.5 at the default 2. From 0 towards 90, openTime 0.5
    // gives 45. DeltaAngle takes the short way, so a start read as 350 with target 0 turns by +10,
    // not -350.
    float target = defaultRotationAngle + (open ? doorOpenAngle : 0);
    float t = Mathf::Clamp01(openTime);
    SetAngle(currentRotationAngle + Mathf::DeltaAngle(currentRotationAngle, target) * t);
}

void OpenableDoor::OpenDoor() {
    open = !open;
    // Starting from the present angle lets a piece reversed halfway turn back from there without a
    // jump.
    currentRotationAngle = PresentAngle();
    openTime = 0;
    Garage* garage = Garage::instance;
    std::shared_ptr<AudioClip> sound = Sound(open);
    if (garage && garage->SFX_Audio && sound) {
        garage->SFX_Audio->PlayOneShot(sound);
    }
}

std::shared_ptr<AudioClip> OpenableDoor::Sound(bool opening) const {
    Garage* garage = Garage::instance;
    if (!garage) {
        return nullptr;
    }
    switch (piece()) {
    case Piece::Bonut:
        return opening ? garage->BonutOpen : garage->BonutClose;
    case Piece::Trunk:
        return opening ? garage->TrunkOpen : garage->TrunkClose;
    case Piece::Door:
        break;
    }
    return opening ? garage->DoorOpen : garage->DoorClose;
}

CD_REGISTER(OpenableDoor)
CD_REGISTER(OpenableDoor_Bonut)
CD_REGISTER(OpenableDoor_FrontLeft)
CD_REGISTER(OpenableDoor_FrontRight)
CD_REGISTER(OpenableDoor_RareLeft)
CD_REGISTER(OpenableDoor_RareRight)
CD_REGISTER(OpenableDoor_Trunk)

} // namespace cd
