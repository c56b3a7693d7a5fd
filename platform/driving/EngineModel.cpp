/*
 * Computes an engine's torque from a curve of points and steps its heat through time. Validate
 * returns an empty string for usable data or else the first problem found, and TorqueAt relies on
 * the equal lengths and rising speeds it checks.
 */
#include "platform/driving/EngineModel.h"

#include <cmath>

#include "platform/runtime/Math.h"

namespace cd {

std::string EngineSetup::Validate() const {
    if (curveRpm.empty() || curveRpm.size() != curveTorque.size()) {
        return "torqueCurveRpm and torqueCurveNm must hold the same number of points (at least "
               "one)";
    }
    for (size_t i = 0; i < curveRpm.size(); ++i) {
        if (!std::isfinite(curveRpm[i]) || !std::isfinite(curveTorque[i]) || curveTorque[i] < 0) {
            return "the torque curve holds a point that is not a number or negative";
        }
        // Strictly rising speeds keep the divisor in TorqueAt above zero.
        if (i > 0 && !(curveRpm[i] > curveRpm[i - 1])) {
            return "torqueCurveRpm must rise from point to point";
        }
    }
    // Written as negated comparisons so that NaN is refused as well.
    if (!(heatRate >= 0) || !(coolRate > 0)) {
        return "heatRate must not be negative and coolRate must be positive";
    }
    return "";
}

float EngineSetup::TorqueAt(float rpm) const {
    // The limiter comes before the curve, so points at or beyond maxRpm have no effect there.
    if (rpm >= maxRpm || curveRpm.empty()) {
        return 0;
    }
    if (rpm <= curveRpm.front()) {
        return curveTorque.front();
    }
    for (size_t i = 1; i < curveRpm.size(); ++i) {
        if (rpm <= curveRpm[i]) {
            // With 100 at 1000 rpm and 200 at 3000 rpm, 2000 rpm gives t = 0.5 and a torque of
            // 150.
            float t = (rpm - curveRpm[i - 1]) / (curveRpm[i] - curveRpm[i - 1]);
            return Mathf::Lerp(curveTorque[i - 1], curveTorque[i], t);
        }
    }
    return curveTorque.back();
}

float EngineSetup::NextHeat(float heat, float load, float deltaTime) const {
    // Cooling grows with the heat itself. At the default rates and full load, heat 0.5 changes by
    // 0.06 - 0.04 = 0.02 a second, and at 0.75 the two sides balance.
    const float change = heatRate * Mathf::Clamp01(load) - coolRate * heat;
    return Mathf::Clamp01(heat + change * deltaTime);
}

} // namespace cd
