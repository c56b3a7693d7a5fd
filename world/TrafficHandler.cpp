#include "world/TrafficHandler.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "world/HideVehicle.h"

namespace cd {

void TrafficHandler::Reflect(Reflector<TrafficHandler>& r) {
    r.Field("HandleVehicles", &TrafficHandler::HandleVehicles)
        .Field("Radius", &TrafficHandler::Radius)
        .Field("VehiclesLayer", &TrafficHandler::VehiclesLayer)
        .Field("shownLastScan", &TrafficHandler::shownLastScan);
}

void TrafficHandler::Update() {
    if (HandleVehicles) {
        Scan();
    }
}

void TrafficHandler::Scan() {
    shownLastScan = 0;
    Camera* camera = Camera::main();
    if (!camera) {
        return;
    }
    // The view is the same for every collider of the scan.
    const Frustum view = camera->frustum();
    for (Collider* collider :
         Physics::OverlapSphere(transform().position(), Radius, VehiclesLayer)) {
        if (!view.Intersects(collider->bounds())) {
            continue;
        }
        // A collider that is not a handled vehicle's (a bus stop on the same layer) is passed.
        if (auto* vehicle = collider->gameObject()->GetComponent<HideVehicle>()) {
            vehicle->ShowVehicle();
            ++shownLastScan;
        }
    }
}

CD_REGISTER(TrafficHandler)

} // namespace cd
