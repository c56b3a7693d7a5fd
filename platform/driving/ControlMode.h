#pragma once

#include "platform/runtime/ValueType.h"

namespace cd {

// How the on-screen driving controls are offered on a touch screen. The setting holds for the
// whole run, in every scene, until it is set again.
enum class MobileControlMode { TouchButtons, SteeringWheel, Tilt };
CD_ENUM_NAMES(MobileControlMode, "TouchButtons", "SteeringWheel", "Tilt")

class ControlMode {
public:
    static MobileControlMode Get();
    static void Set(MobileControlMode mode);
    // The short names scenarios use: "buttons", "wheel", "tilt".
    static const char* ShortName(MobileControlMode mode);
};

} // namespace cd
