/*
 * Moves the camera around a followed car once a frame and then turns it towards a point above the
 * car's origin. LateUpdate finds the car, lets the current mode set the position and aims last,
 * because the aim depends on where the camera ended up. Chase and Orbit share placed_, which tells
 * whether the camera already has a position to ease from. Enabled cameras stand in a shared list
 * whose last entry is the current one.
 */
#include "platform/driving/DrivingCamera.h"

#include <cmath>
#include <vector>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"

namespace cd {

CD_REGISTER(DrivingCamera)

namespace {
std::vector<DrivingCamera*> enabledCameras;
StaticReset resetCameras([] { enabledCameras.clear(); });

// A car that jumped this far (placed somewhere new) is met there at once.
constexpr float kSnapDistance = 40;
} // namespace

void DrivingCamera::Reflect(Reflector<DrivingCamera>& r) {
    CD_FIELDS(r, mode, target, distance, height, lookHeight, followSharpness, orbitRadius,
              orbitHeight, orbitSpeed);
    CD_OPS(r, SetChaseMode, SetFixedMode, SetCinematicMode);
}

DrivingCamera* DrivingCamera::Current() {
    return enabledCameras.empty() ? nullptr : enabledCameras.back();
}

void DrivingCamera::OnEnable() {
    enabledCameras.push_back(this);
}

void DrivingCamera::OnDisable() {
    // When the newest camera is switched off, the one enabled before it becomes current again.
    std::erase(enabledCameras, this);
}

void DrivingCamera::SetMode(DrivingCameraMode newMode) {
    // Choosing Cinematic while already in it leaves the running orbit angle alone.
    if (newMode == DrivingCameraMode::Cinematic && mode != newMode) {
        // The orbit starts from where the camera is, so the shot does not jump.
        if (GameObject* car = Followed()) {
            const Vector3 away = transform().position() - car->transform().position();
            // x comes before z to match Orbit, which uses sine for x and cosine for z: a camera
            // straight along +x of the car gives 90 degrees, and Orbit at 90 puts it back on +x.
            orbitAngle_ = std::atan2(away.x, away.z) * Mathf::Rad2Deg;
        }
    }
    mode = newMode;
}

// Looking the player up walks the whole scene, so the answer is kept while it holds.
GameObject* DrivingCamera::Followed() {
    if (GameObject* t = target.get()) {
        return t;
    }
    GameObject* known = player_.get();
    // A player that was destroyed, deactivated or lost its tag fails this test and is searched for
    // again.
    if (known && known->activeInHierarchy() && known->CompareTag("Player")) {
        return known;
    }
    auto players = Runtime::Current().FindGameObjectsWithTag("Player");
    player_ = players.empty() ? nullptr : players.front();
    return player_.get();
}

Vector3 DrivingCamera::LookPoint(const Transform& car) const {
    return car.position() + Vector3::up() * lookHeight;
}

void DrivingCamera::LateUpdate() {
    GameObject* car = Followed();
    if (!car) {
        return;
    }
    const float dt = Time::deltaTime();
    switch (mode) {
    case DrivingCameraMode::Chase:
        Chase(car->transform(), dt);
        break;
    case DrivingCameraMode::Fixed:
        // The position is left alone, but the aim after the switch still turns the camera to the
        // car.
        break;
    case DrivingCameraMode::Cinematic:
        Orbit(car->transform(), dt);
        break;
    }
    transform().LookAt(LookPoint(car->transform()));
}

void DrivingCamera::Chase(const Transform& car, float deltaTime) {
    Vector3 behind = car.forward();
    behind.y = 0;
    // With the height removed, a car pointing straight up or down leaves almost no direction to
    // normalise, so world forward stands in.
    behind = behind.SqrMagnitude() > 1e-6f ? behind.Normalized() : Vector3::forward();
    const Vector3 wanted = car.position() - behind * distance + Vector3::up() * height;
    const Vector3 now = transform().position();
    if (!placed_ || Vector3::Distance(now, wanted) > kSnapDistance) {
        transform().set_position(wanted);
        placed_ = true;
        return;
    }
    // Frame-rate independent easing: the same share of the gap closes each second.
    const float t = 1 - std::exp(-followSharpness * deltaTime);
    // With sharpness 6 a step of 1/60 s closes about 9.5% of the gap, and two such steps close
    // about 18%, the same as one step of 1/30 s.
    transform().set_position(Vector3::Lerp(now, wanted, t));
}

void DrivingCamera::Orbit(const Transform& car, float deltaTime) {
    // Wrapping keeps the angle small, so a long orbit does not lose float precision: 350 plus 18
    // becomes 8.
    orbitAngle_ = std::fmod(orbitAngle_ + orbitSpeed * deltaTime, 360.0f);
    const float a = orbitAngle_ * Mathf::Deg2Rad;
    const Vector3 offset(std::sin(a) * orbitRadius, orbitHeight, std::cos(a) * orbitRadius);
    transform().set_position(car.position() + offset);
    // A later switch to Chase therefore eases from the orbit, unless the gap is beyond
    // kSnapDistance.
    placed_ = true;
}

} // namespace cd
