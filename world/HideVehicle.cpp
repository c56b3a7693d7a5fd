/*
 * Switches myRoot off once this object is farther than clearDistance from the player car. Being
 * hidden stops the distance check, so coming near again does not bring the vehicle back; that
 * takes a call to ShowVehicle.
 */
#include "world/HideVehicle.h"

#include "gameplay/GameplayHandler.h"
#include "platform/runtime/Log.h"

namespace cd {

void HideVehicle::Reflect(Reflector<HideVehicle>& r) {
    r.Field("clearDistance", &HideVehicle::clearDistance)
        .Field("myRoot", &HideVehicle::myRoot)
        .Field("isHidden", &HideVehicle::isHidden)
        .Op("ShowVehicle", &HideVehicle::ShowVehicle);
}

void HideVehicle::Start() {
    if (!myRoot) {
        Log::Error("HideVehicle on " + gameObject()->Path() + ": the root object is empty");
    }
}

void HideVehicle::Update() {
    HideWhenFar();
}

void HideVehicle::HideWhenFar() {
    // Without a root there is nothing to switch off, and nothing that could bring it back.
    if (!myRoot || isHidden) {
        return;
    }
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (!handler || !handler->playerCar) {
        return;
    }
    Vector3 car = handler->playerCar->transform().position();
    // Exactly clearDistance still counts as near.
    if (Vector3::Distance(transform().position(), car) > clearDistance) {
        myRoot->SetActive(false);
        isHidden = true;
    }
}

void HideVehicle::ShowVehicle() {
    if (myRoot) {
        myRoot->SetActive(true);
    }
    // Starts the distance check again, so a vehicle shown while still too far away is hidden at
    // the next Update.
    isHidden = false;
}

CD_REGISTER(HideVehicle)

} // namespace cd
