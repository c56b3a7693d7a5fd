/*
 * Update feeds the vehicle's reported speed to the animator as a yes or no; Start replaces
 * carMotor with the ArcadeVehicle found on this same object.
 */
#include "world/Paraglider.h"

namespace cd {

void Paraglider::Reflect(Reflector<Paraglider>& r) {
    r.Field("paraglider", &Paraglider::paraglider).Field("carMotor", &Paraglider::carMotor);
}

void Paraglider::Start() {
    carMotor = GetComponent<ArcadeVehicle>();
}

void Paraglider::Update() {
    if (paraglider && carMotor) {
        paraglider->SetBool("Rise", carMotor->ReportedVelocity() > kRiseSpeed);
    }
}

CD_REGISTER(Paraglider)

} // namespace cd
