/*
 * Lists a wheel's reflected fields and checks their values, stopping at the first check that fails
 * and returning its message.
 */
#include "platform/driving/VehicleWheel.h"

#include <cmath>

namespace cd {

CD_REGISTER(VehicleWheel)

void VehicleWheel::Reflect(Reflector<VehicleWheel>& r) {
    CD_FIELDS(r, radius, suspensionRestLength, suspensionStiffness, suspensionDamping,
              suspensionCompression, maxSuspensionTravel, frictionSlip, rollInfluence, steers,
              driven, handbrake, visual);
}

std::string VehicleWheel::Validate() const {
    // NaN fails the comparison and infinity fails isfinite, so neither passes as positive.
    auto positive = [](float v) { return v > 0 && std::isfinite(v); };
    if (!positive(radius)) {
        return "radius must be positive";
    }
    if (!positive(suspensionRestLength) || !positive(maxSuspensionTravel)) {
        return "suspensionRestLength and maxSuspensionTravel must be positive";
    }
    // Written as !(x >= 0) rather than x < 0 so that a NaN damping is turned down too; zero
    // damping is allowed.
    if (!positive(suspensionStiffness) || !(suspensionDamping >= 0) ||
        !(suspensionCompression >= 0)) {
        return "suspensionStiffness must be positive, the damping values not negative";
    }
    if (!positive(frictionSlip)) {
        return "frictionSlip must be positive";
    }
    if (!transform().position().IsFinite()) {
        return "its position is not a number";
    }
    return "";
}

} // namespace cd
