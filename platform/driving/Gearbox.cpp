/*
 * Simulates an automatic gearbox that chooses direction from the pedals and forward gears from
 * engine speed. Each Step either runs down a shift in progress or makes new choices, first
 * direction and then gear. During a timed shift gear_ stays the old gear and target_ holds the
 * next, while DriveRatio gives 0 so that no drive reaches the wheels. The setup is passed in on
 * each call, so the gearbox itself stores only the state of the shift.
 */
#include "platform/driving/Gearbox.h"

#include <cmath>

#include "platform/runtime/Math.h"

namespace cd {
namespace {

float WheelRpm(float forwardSpeed, float wheelRadius) {
    // Speed over radius is radians a second, and 60 / 2π turns that into rpm: speed 10 on radius
    // 0.25 is 40 rad/s, about 382 rpm. The radius must not be 0.
    return std::fabs(forwardSpeed) / wheelRadius * 60.0f / (2.0f * Mathf::PI);
}

} // namespace

std::string GearboxSetup::Validate() const {
    if (ratios.empty()) {
        return "gearRatios is empty: a car needs at least one forward gear";
    }
    for (float r : ratios) {
        // The negated comparison also refuses NaN, here and in the checks below.
        if (!(r > 0) || !std::isfinite(r)) {
            return "every gear ratio must be positive";
        }
    }
    if (!(reverseRatio > 0) || !(finalDrive > 0)) {
        return "reverseRatio and finalDrive must be positive";
    }
    if (!(idleRpm > 0) || !(maxRpm > idleRpm)) {
        return "maxRpm must be above idleRpm, and idleRpm positive";
    }
    if (!(shiftDownRpm < shiftUpRpm) || !(shiftUpRpm <= maxRpm)) {
        return "shiftDownRpm must be below shiftUpRpm, and shiftUpRpm at most maxRpm";
    }
    if (!(shiftTime >= 0)) {
        return "shiftTime must not be negative";
    }
    return "";
}

void Gearbox::Reset() {
    gear_ = target_ = kNeutral;
    shiftLeft_ = 0;
}

float Gearbox::RatioOf(const GearboxSetup& setup, int gear) const {
    if (gear == kReverse) {
        // The minus sign turns the drive backwards; EngineRpm takes the absolute value, since
        // engine speed has no direction.
        return -setup.reverseRatio;
    }
    if (gear >= 1 && gear <= static_cast<int>(setup.ratios.size())) {
        return setup.ratios[gear - 1];
    }
    // Neutral and any gear the setup does not have transmit nothing.
    return 0;
}

float Gearbox::DriveRatio(const GearboxSetup& setup) const {
    return changingGear() ? 0 : RatioOf(setup, gear_) * setup.finalDrive;
}

float Gearbox::EngineRpm(const GearboxSetup& setup, float forwardSpeed, float wheelRadius) const {
    const float ratio = std::fabs(RatioOf(setup, gear_)) * setup.finalDrive;
    const float rpm = WheelRpm(forwardSpeed, wheelRadius) * ratio;
    // In neutral the ratio is 0, so the clamp yields idleRpm. During a timed shift the figure
    // still follows the old gear.
    return Mathf::Clamp(rpm, setup.idleRpm, setup.maxRpm);
}

void Gearbox::Step(const GearboxSetup& setup, float forwardSpeed, float wheelRadius, float throttle,
                   float brake, float deltaTime) {
    if (shiftLeft_ > 0) {
        shiftLeft_ -= deltaTime;
        if (shiftLeft_ <= 0) {
            shiftLeft_ = 0;
            gear_ = target_;
        }
        // Pedals and shift points are ignored until the shift is over, and even the step that
        // engages the new gear makes no further choice.
        return;
    }
    SelectDirection(forwardSpeed, throttle, brake);
    if (gear_ >= 1) {
        ShiftByRpm(setup, forwardSpeed, wheelRadius);
    }
}

// Changing direction or leaving neutral needs no clutch time: only a standing car does it.
void Gearbox::SelectDirection(float forwardSpeed, float throttle, float brake) {
    const bool standing = std::fabs(forwardSpeed) < kStandstill;
    // Reverse needs the brake alone: any throttle at the same time rules it out.
    if (brake > 0 && throttle == 0 && standing && gear_ != kReverse) {
        gear_ = target_ = kReverse;
    } else if (throttle > 0 && gear_ <= kNeutral && forwardSpeed > -kStandstill) {
        // A car rolling backwards faster than kStandstill stays in its gear. One rolling forwards
        // in neutral takes first at any speed, and ShiftByRpm then climbs one gear at a time.
        gear_ = target_ = 1;
    } else if (throttle == 0 && brake == 0 && standing) {
        gear_ = target_ = kNeutral;
    }
}

void Gearbox::ShiftByRpm(const GearboxSetup& setup, float forwardSpeed, float wheelRadius) {
    // Left unclamped, unlike EngineRpm: shiftUpRpm may equal maxRpm, and a clamped value could
    // never rise above it.
    const float rpm =
        WheelRpm(forwardSpeed, wheelRadius) * RatioOf(setup, gear_) * setup.finalDrive;
    const int top = static_cast<int>(setup.ratios.size());
    // Going from ratio 3 to 2 at 6000 rpm lands at 4000, so shiftDownRpm has to lie below that for
    // the new gear to hold.
    if (rpm > setup.shiftUpRpm && gear_ < top) {
        target_ = gear_ + 1;
    } else if (rpm < setup.shiftDownRpm && gear_ > 1) {
        target_ = gear_ - 1;
    } else {
        return;
    }
    shiftLeft_ = setup.shiftTime;
    // With a shiftTime of 0 the gear must change here, because Step finishes a shift only while
    // shiftLeft_ is above 0.
    if (shiftLeft_ <= 0) {
        gear_ = target_;
    }
}

std::string Gearbox::Label(int gear) {
    if (gear == kReverse) {
        return "R";
    }
    if (gear == kNeutral) {
        return "N";
    }
    return std::to_string(gear);
}

} // namespace cd
