/*
 * Keeps the progress along the current course and puts the car back at the matching point. Awake
 * saves the starting progress, and OnEnable runs RestartCourse, which makes this course the shared
 * instance and re-arms its triggers. Checkpoint triggers then raise currentCheckpoint, and
 * ResetPlayerPosition reads it through RespawnPoint.
 */
#include "missions/ParkourMissionScript.h"

#include "gameplay/GameplayHandler.h"
#include "missions/ParkourCheckpoint_Trigger.h"
#include "missions/ParkourFinishPoint.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

StaticReset resetInstance([] { ParkourMissionScript::instance.Reset(); });

} // namespace

void ParkourMissionScript::Reflect(Reflector<ParkourMissionScript>& r) {
    using P = ParkourMissionScript;
    r.Field("MissionStartPlayerTransform", &P::MissionStartPlayerTransform)
        .Field("Checkpoints", &P::Checkpoints)
        .Field("currentCheckpoint", &P::currentCheckpoint)
        .Op("ResetPlayerPosition", &P::ResetPlayerPosition)
        .Op("RestartCourse", &P::RestartCourse);
}

void ParkourMissionScript::Awake() {
    // Must be saved before RestartCourse first runs, as that writes this value back into
    // currentCheckpoint; Awake comes before OnEnable.
    initialCheckpoint_ = currentCheckpoint;
    const size_t triggers =
        gameObject()->GetComponentsInChildren<ParkourCheckpoint_Trigger>(true).size();
    // Too few respawn points is reported but does not stop the course, as RespawnPoint clamps the
    // index.
    if (Checkpoints.size() < triggers) {
        Log::Error("ParkourMissionScript " + gameObject()->Path() + " has " +
                   std::to_string(triggers) + " checkpoints but " +
                   std::to_string(Checkpoints.size()) +
                   " respawn points; resets past the last one use the last one");
    }
}

void ParkourMissionScript::OnEnable() {
    RestartCourse();
}

void ParkourMissionScript::RestartCourse() {
    instance = this;
    currentCheckpoint = initialCheckpoint_;
    // The true argument includes inactive objects, which is what passed checkpoints are.
    for (auto* checkpoint :
         gameObject()->GetComponentsInChildren<ParkourCheckpoint_Trigger>(true)) {
        checkpoint->gameObject()->SetActive(true);
        // Passing a checkpoint turns off both its object and its collider, so both have to be put
        // back.
        if (auto* box = checkpoint->GetComponent<BoxCollider>()) {
            box->set_enabled(true);
        }
    }
    for (auto* finish : gameObject()->GetComponentsInChildren<ParkourFinishPoint>(true)) {
        if (finish->FinishPointCollider) {
            finish->FinishPointCollider->set_enabled(true);
        }
    }
}

// With 3 entries, progress 1 gives entry 1 and progress 5 gives min(5, 2) = 2. A null entry falls
// back to the start, which may itself be null, so the caller has to check.
GameObject* ParkourMissionScript::RespawnPoint() const {
    // Both tests protect the index below: a negative value cast to size_t becomes huge, and size()
    // - 1 wraps on an empty list.
    if (currentCheckpoint < 0 || Checkpoints.empty()) {
        return MissionStartPlayerTransform.get();
    }
    const size_t index = std::min(static_cast<size_t>(currentCheckpoint), Checkpoints.size() - 1);
    return Checkpoints[index] ? Checkpoints[index].get() : MissionStartPlayerTransform.get();
}

// Leaves the progress alone, so repeated resets end at the same point.
void ParkourMissionScript::ResetPlayerPosition() {
    GameplayHandler* handler = GameplayHandler::instance.get();
    if (!handler || !handler->playerCar) {
        return;
    }
    GameObject* point = RespawnPoint();
    if (!point) {
        Log::Error("ParkourMissionScript " + gameObject()->Path() +
                   " has no start to put the car back at");
        return;
    }
    Rigidbody* body = handler->playerCar->GetComponent<Rigidbody>();
    if (body) {
        // Kinematic during the move, so that forces do not act on the car while it is placed.
        body->isKinematic = true;
    }
    Transform& car = handler->playerCar->transform();
    car.set_position(point->transform().position());
    car.set_rotation(point->transform().rotation());
    if (body) {
        body->isKinematic = false;
        // Back at the respawn point at rest, not still falling from where the car went off.
        body->set_velocity(Vector3());
        body->set_angularVelocity(Vector3());
    }
}

CD_REGISTER(ParkourMissionScript)

} // namespace cd
