/*
 * Puts a checkpoint course back to its beginning whenever its root is enabled and makes it the
 * shared current mission. Progress lives in currentCheckpoint, which CheckpointTrigger raises
 * through `instance` before it calls ShowCheckpoint for the next one.
 */
#include "missions/CheckPointMissionScript.h"

#include "gameplay/ArrowScript.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

StaticReset resetInstance([] { CheckPointMissionScript::instance.Reset(); });

} // namespace

void CheckPointMissionScript::Reflect(Reflector<CheckPointMissionScript>& r) {
    using M = CheckPointMissionScript;
    r.Field("MissionStartPlayerTransform", &M::MissionStartPlayerTransform)
        .Field("Checkpoints", &M::Checkpoints)
        .Field("currentCheckpoint", &M::currentCheckpoint)
        .Op("SetUp", &M::SetUp);
}

void CheckPointMissionScript::OnEnable() {
    SetUp();
}

void CheckPointMissionScript::SetUp() {
    instance = this;
    // Set before the empty check, so a mission without checkpoints still becomes the current one,
    // with a count of 0.
    currentCheckpoint = 0;
    if (Checkpoints.empty()) {
        Log::Error("CheckPointMissionScript " + gameObject()->Path() + " has no checkpoints");
        return;
    }
    for (const Ref<GameObject>& checkpoint : Checkpoints) {
        if (checkpoint) {
            checkpoint->SetActive(false);
        }
    }
    ShowCheckpoint(0);
}

void CheckPointMissionScript::ShowCheckpoint(int index) {
    // When there is nothing to show, the arrow keeps the target it had.
    if (index < 0 || index >= CheckpointCount() || !Checkpoints[index]) {
        return;
    }
    Checkpoints[index]->SetActive(true);
    if (ArrowScript::instance) {
        ArrowScript::instance->target = Checkpoints[index];
    }
}

CD_REGISTER(CheckPointMissionScript)

} // namespace cd
