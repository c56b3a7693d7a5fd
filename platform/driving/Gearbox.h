#pragma once

#include <span>
#include <string>

namespace cd {

// A car's gear ratios and when its automatic gearbox changes gear.
struct GearboxSetup {
    std::span<const float> ratios; // 1st gear first; the car owns the list
    float reverseRatio = 3.2f;
    float finalDrive = 3.9f;
    float shiftUpRpm = 6000;
    float shiftDownRpm = 2800;
    float shiftTime = 0.25f; // seconds without drive while a gear changes
    float idleRpm = 900;
    float maxRpm = 7000;

    // Empty when the values make a gearbox, else what is wrong.
    std::string Validate() const;
};

// The automatic gearbox: reverse, neutral and the forward gears. It picks reverse when the
// brake is held at a standstill and first gear when the throttle is, and shifts the forward
// gears by engine speed. While a gear changes the engine drives nothing.
class Gearbox {
public:
    static constexpr int kReverse = -1;
    static constexpr int kNeutral = 0;
    // Below this speed (m/s) the car counts as standing: the gearbox may change direction.
    static constexpr float kStandstill = 0.5f;

    // forwardSpeed: m/s along the car's forward axis, negative when rolling backwards.
    void Step(const GearboxSetup& setup, float forwardSpeed, float wheelRadius, float throttle,
              float brake, float deltaTime);
    void Reset();

    int gear() const { return gear_; }
    bool changingGear() const { return shiftLeft_ > 0; }
    // Engine turns per wheel turn now, negative in reverse; 0 in neutral or while shifting.
    float DriveRatio(const GearboxSetup& setup) const;
    // Engine speed for the engaged gear at that road speed, at least idle, at most maxRpm.
    float EngineRpm(const GearboxSetup& setup, float forwardSpeed, float wheelRadius) const;

    // As the dashboard shows it: "R", "N", "1".."6".
    static std::string Label(int gear);

private:
    float RatioOf(const GearboxSetup& setup, int gear) const;
    void SelectDirection(float forwardSpeed, float throttle, float brake);
    void ShiftByRpm(const GearboxSetup& setup, float forwardSpeed, float wheelRadius);

    int gear_ = kNeutral;
    int target_ = kNeutral;
    float shiftLeft_ = 0;
};

} // namespace cd
