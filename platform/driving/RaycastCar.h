#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/driving/DriveInput.h"
#include "platform/driving/EngineModel.h"
#include "platform/driving/Gearbox.h"
#include "platform/driving/RaycastVehicle.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

class AudioSource;
class Rigidbody;
class VehicleWheel;

// A car that drives on Bullet's raycast vehicle: engine torque curve, automatic gearbox, brakes,
// handbrake and steering that eases with speed. Everything that makes one car differ from
// another is template data on this component, its Rigidbody (mass, centre of mass) and its
// VehicleWheel children (wheel positions, suspension, grip). Who drives it is the subclass's
// business: it fills a DriveInput every physics step.
//
// A car whose data cannot make a car (no wheels, no body, a gearbox without gears) is refused
// when created: an error names the object and what is wrong, and the car stays parked.
class RaycastCar : public Component {
    CD_COMPONENT(RaycastCar, Component)
public:
    static void Reflect(Reflector<RaycastCar>& r);

    // ---- engine
    std::vector<float> torqueCurveRpm{1000, 2000, 3000, 4000, 5000, 6000, 7000};
    std::vector<float> torqueCurveNm{160, 210, 250, 270, 265, 245, 210};
    float idleRpm = 900;
    float maxRpm = 7000;
    float heatRate = 0.06f; // heat a second at full load and full revs
    float coolRate = 0.08f; // share of its heat the engine loses a second
    // ---- gearbox
    std::vector<float> gearRatios{3.4f, 2.1f, 1.45f, 1.1f, 0.88f, 0.74f};
    float reverseRatio = 3.2f;
    float maxReverseSpeed = 25; // km/h: the engine stops pushing backwards beyond it
    float finalDrive = 3.9f;
    float shiftUpRpm = 6000;
    float shiftDownRpm = 2800;
    float shiftTime = 0.25f;
    // ---- brakes, steering, resistance
    float brakeForce = 9000;         // newtons, all wheels together, at full pedal
    float handbrakeForce = 7000;     // newtons, shared by the handbrake wheels
    float maxSteerAngle = 32;        // degrees, at a standstill
    float highSpeedSteerAngle = 7;   // degrees, from steerEaseSpeed on
    float steerEaseSpeed = 160;      // km/h
    float steerRate = 140;           // degrees a second the front wheels turn
    float airDrag = 0.42f;           // newtons per (m/s)²
    float rollingResistance = 0.12f; // m/s² of slowing while rolling
    Ref<AudioSource> engineSound;    // its pitch follows the engine speed

    // ---- state, as the game reads it
    int currentGear = Gearbox::kNeutral; // -1 reverse, 0 neutral, 1..6
    bool changingGear = false;
    float engineRpm = 0;
    float engineHeat = 0; // 0 cold .. 1 overheated

    // m/s along the car's heading as it moves now, negative when rolling backwards.
    float ForwardSpeed() const;
    // The speed a speedometer shows, km/h, never negative.
    float SpeedKmh() const;
    std::string GearLabel() const { return Gearbox::Label(currentGear); }
    const DriveInput& lastInput() const { return input_; }
    // How far the front wheels turn at full lock at the present speed, degrees.
    float SteerLimit() const;
    // From the rearmost to the foremost wheel, metres.
    float Wheelbase() const { return wheelbase_; }
    bool IsRefused() const { return refused_; }
    Rigidbody* body() const;

    // A cruise control for tests and set pieces: the car keeps this speed along its heading,
    // whatever its controls say, until released. 0 holds it still.
    void HoldSpeed(float kmh);
    void ReleaseSpeed() { heldSpeed_.reset(); }
    bool IsHoldingSpeed() const { return heldSpeed_.has_value(); }
    // At rest where it stands: no speed, no turn, nothing held, gearbox in neutral.
    void StopDead();

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

protected:
    virtual DriveInput ReadInput() = 0;

private:
    EngineSetup Engine() const;
    GearboxSetup Gears() const;
    std::string Validate(const std::vector<VehicleWheel*>& wheels) const;
    void Refuse(const std::string& reason);
    void Mount(const std::vector<VehicleWheel*>& wheels);
    void Steer(float steer, float deltaTime);
    void Drive(const DriveInput& in, float deltaTime);
    void Resist();
    void KeepHeldSpeed();
    void UpdateEngine(const DriveInput& in, float deltaTime);
    static void PlaceVisual(Transform& visual, const Vector3& position, const Quaternion& rotation);
    void PlaceWheelVisuals();
    bool InView() const;

    Ref<Rigidbody> body_;
    RaycastVehicle vehicle_;
    std::vector<RaycastVehicle::Mount> mounts_;
    std::vector<Ref<GameObject>> visuals_;
    Gearbox gearbox_;
    DriveInput input_;
    std::optional<float> heldSpeed_; // m/s
    float forwardSpeed_ = 0;
    float steerAngle_ = 0;
    float driveRadius_ = 0.34f; // of the driven wheels
    float wheelbase_ = 2.6f;
    int drivenWheels_ = 0;
    int handbrakeWheels_ = 0;
    bool refused_ = false;
};

} // namespace cd
