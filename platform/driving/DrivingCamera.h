#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

enum class DrivingCameraMode { Chase, Fixed, Cinematic };
CD_ENUM_NAMES(DrivingCameraMode, "Chase", "Fixed", "Cinematic")

// The camera that follows the car, on the camera's object:
//  - Chase: third person, behind and above the car, catching up smoothly;
//  - Fixed: stays where it is when the mode is chosen and keeps looking at the car (the shot
//    of a car passing a speed camera);
//  - Cinematic: circles the car slowly, looking at it.
// Without a `target` it follows the object tagged "Player".
class DrivingCamera : public Component {
    CD_COMPONENT(DrivingCamera, Component)
public:
    static void Reflect(Reflector<DrivingCamera>& r);

    DrivingCameraMode mode = DrivingCameraMode::Chase;
    Ref<GameObject> target;
    float distance = 6.5f;     // chase: metres behind the car
    float height = 2.4f;       // chase: metres above it
    float lookHeight = 1.0f;   // where on the car the camera looks, above its origin
    float followSharpness = 6; // chase: how fast the camera catches up (1/s)
    float orbitRadius = 8;     // cinematic
    float orbitHeight = 3;     // cinematic
    float orbitSpeed = 18;     // cinematic: degrees a second

    void SetMode(DrivingCameraMode newMode);
    void SetChaseMode() { SetMode(DrivingCameraMode::Chase); }
    void SetFixedMode() { SetMode(DrivingCameraMode::Fixed); }
    void SetCinematicMode() { SetMode(DrivingCameraMode::Cinematic); }

    // The driving camera switched on last, or null.
    static DrivingCamera* Current();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    GameObject* Followed();
    void Chase(const Transform& car, float deltaTime);
    void Orbit(const Transform& car, float deltaTime);
    Vector3 LookPoint(const Transform& car) const;

    Ref<GameObject> player_; // the "Player" found last, kept while it keeps the tag
    bool placed_ = false;    // the first frame snaps into place instead of flying in
    float orbitAngle_ = 0;
};

} // namespace cd
