/*
 * Answers a hit by the player with a sound, a push if the hit was hard, and a delayed switch-off
 * that follows even a light touch.
 */
#include "missions/DestructiblePole.h"

#include "gameplay/GameplayHandler.h"
#include "platform/physics/Collision.h"
#include "platform/runtime/Time.h"

namespace cd {

void DestructiblePole::Reflect(Reflector<DestructiblePole>& r) {
    r.Field("aud", &DestructiblePole::aud).Field("rb", &DestructiblePole::rb);
}

void DestructiblePole::OnCollisionEnter(const Collision& hit) {
    if (!hit.gameObject || !hit.gameObject->CompareTag("Player")) {
        return;
    }
    if (aud) {
        aud->Stop();
        aud->Play();
    }
    GameplayHandler* handler = GameplayHandler::instance.get();
    // The comparison is strict, so exactly 10 m/s gives no push. The impulse changes speed by 3
    // divided by the mass: 0.3 m/s for a 10 kg pole.
    if (rb && handler && handler->playerCar && hit.relativeVelocity.Magnitude() > kHardHitSpeed) {
        rb->AddForce(handler->playerCar->transform().forward().Normalized() * kPush,
                     ForceMode::Impulse);
    }
    // Every hit starts its own wait, so later hits do not put off the end set by the first.
    StartCoroutine(DisableDelay());
}

Task<> DestructiblePole::DisableDelay() {
    co_await WaitForSeconds{kVanishSeconds};
    gameObject()->SetActive(false);
}

CD_REGISTER(DestructiblePole)

} // namespace cd
