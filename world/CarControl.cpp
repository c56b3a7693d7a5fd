/*
 * Hands the two axes to the vehicle at each physics step, and does nothing without one.
 */
#include "world/CarControl.h"

#include "platform/virtualinput/VirtualAxes.h"

namespace cd {

void CarControl::Reflect(Reflector<CarControl>& r) {
    r.Field("m_Car", &CarControl::m_Car);
}

void CarControl::Awake() {
    // Replaces any reflected value with the vehicle on this same object.
    m_Car = GetComponent<ArcadeVehicle>();
}

void CarControl::FixedUpdate() {
    if (!m_Car) {
        return;
    }
    float h = VirtualAxes::GetAxis("Horizontal");
    float v = VirtualAxes::GetAxis("Vertical");
    m_Car->Move(h, v, v, 0);
}

CD_REGISTER(CarControl)

} // namespace cd
