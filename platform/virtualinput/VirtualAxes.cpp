/*
 * Passes named axes on to Input, clamping both held and read values to -1..1, so Hold with 3 sets
 * 1.
 */
#include "platform/virtualinput/VirtualAxes.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace cd {

float VirtualAxes::GetAxis(std::string_view name) {
    return std::clamp(Input::GetAxis(name), -1.0f, 1.0f);
}

void VirtualAxes::Hold(std::string_view name, float value) {
    Input::SetVirtualAxis(name, std::clamp(value, -1.0f, 1.0f));
}

void VirtualAxes::Release(std::string_view name) {
    Input::ClearVirtualAxis(name);
}

} // namespace cd
