/*
 * Moves a character on foot by input axes, or pins it to a vehicle's position while it is seated.
 * vehicle_ decides which applies: EnterVehicle() sets it and ExitVehicle() clears it. GetIn() only
 * picks a candidate and leaves the final checks to EnterVehicle().
 */
#include "platform/demo/WalkingCharacter.h"

#include "platform/demo/ArcadeVehicle.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Time.h"
#include "platform/virtualinput/VirtualAxes.h"

namespace cd {

CD_REGISTER(WalkingCharacter)

void WalkingCharacter::Reflect(Reflector<WalkingCharacter>& r) {
    r.Field("walkSpeed", &WalkingCharacter::walkSpeed)
        .Field("reach", &WalkingCharacter::reach)
        .Field("walkWithAxes", &WalkingCharacter::walkWithAxes)
        .Field("startInVehicle", &WalkingCharacter::startInVehicle)
        .Op("GetIn", &WalkingCharacter::GetIn)
        .Op("GetOut", &WalkingCharacter::GetOut);
}

void WalkingCharacter::Start() {
    if (startInVehicle) {
        EnterVehicle(startInVehicle.get());
    }
}

void WalkingCharacter::Update() {
    if (vehicle_) {
        transform().set_position(vehicle_->transform().position());
        return;
    }
    if (!walkWithAxes) {
        return;
    }
    // The axes drive world X and Z, whichever way the character faces.
    Vector3 step{VirtualAxes::GetAxis("Horizontal"), 0, VirtualAxes::GetAxis("Vertical")};
    if (step.SqrMagnitude() > 1e-4f) {
        transform().set_position(transform().position() + step * (walkSpeed * Time::deltaTime()));
    }
}

bool WalkingCharacter::EnterVehicle(GameObject* vehicle) {
    if (!vehicle || vehicle_ || !vehicle->GetComponent<ArcadeVehicle>()) {
        return false;
    }
    // While startInVehicle is set, distance is not checked, so Start() can seat the character from
    // anywhere. A successful entry clears it, and later entries must be within reach.
    if (!startInVehicle &&
        Vector3::Distance(vehicle->transform().position(), transform().position()) > reach) {
        return false;
    }
    vehicle_ = vehicle;
    startInVehicle = nullptr;
    return true;
}

void WalkingCharacter::ExitVehicle() {
    if (!vehicle_) {
        return;
    }
    Transform& v = vehicle_->transform();
    transform().set_position(v.position() - v.right() * 2.0f);
    vehicle_ = nullptr;
}

void WalkingCharacter::GetIn() {
    // The nearest demo vehicle in reach.
    GameObject* best = nullptr;
    // Starting at reach rules out farther vehicles, while one at exactly that distance still
    // counts. With none found, best stays null and EnterVehicle() returns false.
    float bestDistance = reach;
    for (ArcadeVehicle* vehicle : FindObjectsOfType<ArcadeVehicle>()) {
        float d = Vector3::Distance(vehicle->transform().position(), transform().position());
        if (d <= bestDistance) {
            best = vehicle->gameObject();
            bestDistance = d;
        }
    }
    EnterVehicle(best);
}

void WalkingCharacter::GetOut() {
    ExitVehicle();
}

} // namespace cd
