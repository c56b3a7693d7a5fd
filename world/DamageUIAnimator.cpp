/*
 * Clears the GotHit flag that CarController raises on the HUD's damage animator. Without a HUD, a
 * damage object or an Animator on it, the call does nothing.
 */
#include "world/DamageUIAnimator.h"

#include "gameplay/GameplayUIManager.h"
#include "platform/animation/Animator.h"

namespace cd {

void DamageUIAnimator::Reflect(Reflector<DamageUIAnimator>& r) {
    r.Op("StopAnim", &DamageUIAnimator::StopAnim);
}

void DamageUIAnimator::StopAnim() {
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (!hud || !hud->DamageAnim) {
        return;
    }
    if (auto* animator = hud->DamageAnim->GetComponent<Animator>()) {
        animator->SetBool("GotHit", false);
    }
}

CD_REGISTER(DamageUIAnimator)

} // namespace cd
