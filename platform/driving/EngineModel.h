#pragma once

#include <span>
#include <string>

namespace cd {

// A car's engine as data: its torque curve and how it heats under load.
struct EngineSetup {
    // The curve's points: torque (N·m) at engine speed (rpm), rpm rising. Between points the
    // torque is interpolated; below the first and above the last it stays at the end value.
    std::span<const float> curveRpm;
    std::span<const float> curveTorque;
    float maxRpm = 7000; // the limiter: no torque at or beyond it
    // Heat is 0 (cold) to 1 (overheated). Full load at full revs adds heatRate a second; the
    // engine loses coolRate of its heat a second, so it settles at heatRate/coolRate × load.
    float heatRate = 0.06f;
    float coolRate = 0.08f;

    std::string Validate() const;
    float TorqueAt(float rpm) const;
    // The heat after `deltaTime` at that load (throttle × rpm / maxRpm, 0..1).
    float NextHeat(float heat, float load, float deltaTime) const;
};

} // namespace cd
