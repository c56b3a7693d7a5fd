/*
 * Trigger entry and exit by a collider tagged Player flip one flag, sound the HUD and change the
 * car's body settings; FixedUpdate applies the push for as long as the flag is set. The body is
 * looked up through GameplayHandler each time, not taken from the collider that touched the zone.
 */
#include "world/NoGravityZone.h"

#include "gameplay/GameplayHandler.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cd {
namespace {

// Gives null when there is no handler, no car or no Rigidbody on the car, so callers must test the
// result.
Rigidbody* PlayerBody() {
    GameplayHandler* handler = GameplayHandler::instance.get();
    return handler && handler->playerCar ? handler->playerCar->GetComponent<Rigidbody>() : nullptr;
}

bool IsPlayer(Collider* other) {
    return other && other->CompareTag("Player");
}

// Each sound is optional: a missing HUD, source or clip skips that part only. The one-shot marks
// the crossing, while NoGravityAudio is started on entry and stopped on exit.
void Announce(bool entering) {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (!hud) {
        return;
    }
    auto& clip = entering ? hud->NoGravityInitiated : hud->NoGravityEnded;
    if (hud->ItemsFx && clip) {
        hud->ItemsFx->PlayOneShot(clip, 1);
    }
    if (hud->NoGravityAudio) {
        entering ? hud->NoGravityAudio->Play() : hud->NoGravityAudio->Stop();
    }
}

} // namespace

void NoGravityZone::Reflect(Reflector<NoGravityZone>& r) {
    r.Field("zeroGravityForwardForce", &NoGravityZone::zeroGravityForwardForce)
        .Field("zeroGravityUpwardForce", &NoGravityZone::zeroGravityUpwardForce)
        .Field("inZeroGravityZone", &NoGravityZone::inZeroGravityZone);
}

void NoGravityZone::OnTriggerEnter(Collider* other) {
    if (!IsPlayer(other)) {
        return;
    }
    inZeroGravityZone = true;
    Announce(true);
    if (Rigidbody* car = PlayerBody()) {
        car->useGravity = false;
        car->constraints = RigidbodyConstraints::FreezeRotation;
    }
}

void NoGravityZone::OnTriggerExit(Collider* other) {
    if (!IsPlayer(other)) {
        return;
    }
    inZeroGravityZone = false;
    Announce(false);
    // Exit writes fixed values, gravity on and no constraints, rather than values remembered from
    // entry.
    if (Rigidbody* car = PlayerBody()) {
        car->useGravity = true;
        car->constraints = RigidbodyConstraints::None;
    }
}

void NoGravityZone::FixedUpdate() {
    if (!inZeroGravityZone) {
        return;
    }
    if (Rigidbody* car = PlayerBody()) {
        const Transform& t = car->transform();
        // Acceleration mode ignores mass, so both settings are in metres per second squared. They
        // act along the car's own axes: a car with its nose up is pushed up its nose.
        car->AddForce(t.forward() * zeroGravityForwardForce, ForceMode::Acceleration);
        car->AddForce(t.up() * zeroGravityUpwardForce, ForceMode::Acceleration);
    }
}

CD_REGISTER(NoGravityZone)

} // namespace cd
