/*
 * Moves the current checkpoint mission forward when the player's collider enters. The count is
 * kept on the shared mission, not on the trigger, and the trigger does not check that it is the
 * expected one: the order holds because the mission keeps the later checkpoints switched off. Each
 * pass ends with this checkpoint switching itself off.
 */
#include "missions/CheckpointTrigger.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "missions/CheckPointMissionScript.h"
#include "platform/physics/Collider.h"

namespace cd {
namespace {

void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void PlayCheckpointSound(GameplayUIManager& hud) {
    if (hud.ItemsFx && hud.Checkpoint) {
        hud.ItemsFx->PlayOneShot(hud.Checkpoint);
    }
}

} // namespace

void CheckpointTrigger::Reflect(Reflector<CheckpointTrigger>& r) {
    r.Field("SpriteAnimator", &CheckpointTrigger::SpriteAnimator)
        .Op("EnableSpriteAnimator", &CheckpointTrigger::EnableSpriteAnimator);
}

void CheckpointTrigger::EnableSpriteAnimator() {
    if (SpriteAnimator) {
        SpriteAnimator->set_enabled(true);
    }
}

void CheckpointTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Player")) {
        return;
    }
    CheckPointMissionScript* mission = CheckPointMissionScript::instance.get();
    if (!mission) {
        return;
    }
    // The raised count is both the number passed and the index of the next checkpoint. With three
    // checkpoints the first pass gives 1 and shows index 1, and the third gives 3 and completes
    // the mission; a count beyond the total does nothing.
    const int passed = ++mission->currentCheckpoint;
    const int total = mission->CheckpointCount();
    if (passed < total) {
        ShowNext(passed, total);
    } else if (passed == total) {
        Complete();
    }
}

void CheckpointTrigger::ShowNext(int passed, int total) {
    CheckPointMissionScript::instance->ShowCheckpoint(passed);
    if (GameplayUIManager* hud = GameplayUIManager::instance.get()) {
        PlayCheckpointSound(*hud);
        if (hud->CurrentCheckPoint) {
            hud->CurrentCheckPoint->text = std::to_string(passed);
        }
        if (hud->TotalCheckPoints) {
            hud->TotalCheckPoints->text = std::to_string(total);
        }
    }
    gameObject()->SetActive(false);
}

// The handler and the HUD are each optional, so the mission is still reported complete without a
// HUD.
void CheckpointTrigger::Complete() {
    GameplayHandler* handler = GameplayHandler::instance.get();
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (handler) {
        SetShown(handler->Arrow, false);
    }
    if (hud) {
        SetShown(hud->DrivingControls, false);
        PlayCheckpointSound(*hud);
    }
    if (handler) {
        handler->CheckPointMissionComplete();
    }
    // Hidden after the handler has run, so the counter ends up off even if the handler touched it.
    if (hud) {
        SetShown(hud->CheckPointsCounter, false);
    }
    gameObject()->SetActive(false);
}

CD_REGISTER(CheckpointTrigger)

} // namespace cd
