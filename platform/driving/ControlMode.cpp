/*
 * Keeps the mobile control mode in one file-wide variable, which starts as touch buttons and is
 * read and replaced through static methods.
 */
#include "platform/driving/ControlMode.h"

#include "platform/runtime/Runtime.h"

namespace cd {
namespace {
MobileControlMode current = MobileControlMode::TouchButtons;
StaticReset resetMode([] { current = MobileControlMode::TouchButtons; });
} // namespace

MobileControlMode ControlMode::Get() {
    return current;
}
void ControlMode::Set(MobileControlMode mode) {
    current = mode;
}

const char* ControlMode::ShortName(MobileControlMode mode) {
    switch (mode) {
    case MobileControlMode::TouchButtons:
        return "buttons";
    case MobileControlMode::SteeringWheel:
        return "wheel";
    case MobileControlMode::Tilt:
        return "tilt";
    }
    // Reached only by a value outside the three enumerators, such as a cast integer.
    return "?";
}

} // namespace cd
