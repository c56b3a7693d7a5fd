#include "platform/driving/VehicleWheel.h"

#include <cmath>

namespace cd {

CD_REGISTER(VehicleWheel)

void VehicleWheel::Reflect(Reflector<VehicleWheel>& r) {
    r.Field("radius", &VehicleWheel::radius)
        .Field("suspensionRestLength", &VehicleWheel::suspensionRestLength)
        .Field("suspensionStiffness", &VehicleWheel::suspensionStiffness)
        .Field("suspensionDamping", &VehicleWheel::suspensionDamping)
        .Field("suspensionCompression", &VehicleWheel::suspensionCompression)
        .Field("maxSuspensionTravel", &VehicleWheel::maxSuspensionTravel)
        .Field("frictionSlip", &VehicleWheel::frictionSlip)
        .Field("rollInfluence", &VehicleWheel::rollInfluence)
        .Field("steers", &VehicleWheel::steers)
        .Field("driven", &VehicleWheel::driven)
        .Field("handbrake", &VehicleWheel::handbrake)
        .Field("visual", &VehicleWheel::visual);
}

std::string VehicleWheel::Validate() const {
    auto positive = [](float v) { return v > 0 && std::isfinite(v); };
    if (!positive(radius)) {
        return "radius must be positive";
    }
    if (!positive(suspensionRestLength) || !positive(maxSuspensionTravel)) {
        return "suspensionRestLength and maxSuspensionTravel must be positive";
    }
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
