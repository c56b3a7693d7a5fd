/*
 * Answers two kinds of impact. A hard collision raises the GotHit flag on the HUD's damage
 * animator. PlayDeath works on the victim held in ragDollTemplate, Pedestrian and col, which must
 * be filled before the call: above the kill speed it plays a sound, swaps the pedestrian for a
 * pushed ragdoll in the same pose, and plays a second sound. If no usable ragdoll comes out of the
 * template, the pedestrian is just hidden.
 */
#include "world/CarController.h"

#include "gameplay/DashboardSpeed.h"
#include "gameplay/GameplayUIManager.h"
#include "platform/animation/Animator.h"
#include "platform/pedestrians/FigurePose.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// How much of the car's velocity a thrown figure takes, and the lift of the blow.
constexpr float kPushShare = 0.8f;
constexpr float kLift = 2.5f; // m/s

// The rotation a template is written with (Euler degrees), identity when it has none.
Quaternion TemplateRotation(const Prefab& prefab) {
    // Anything but an array of three numbers counts as no rotation, so the get<float> calls below
    // cannot fail on a wrong type.
    const Json& data = prefab.Data();
    auto it = data.find("rotation");
    if (it == data.end() || !it->is_array() || it->size() != 3) {
        return Quaternion::identity();
    }
    for (const Json& n : *it) {
        if (!n.is_number()) {
            return Quaternion::identity();
        }
    }
    return Quaternion::Euler((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
}

} // namespace

void CarController::Reflect(Reflector<CarController>& r) {
    r.Field("audio", &CarController::audio)
        .Field("explo", &CarController::explo)
        .Field("bum", &CarController::bum)
        .Field("ragDollTemplate", &CarController::ragDollTemplate)
        .Field("Pedestrian", &CarController::Pedestrian)
        .Field("col", &CarController::col)
        .Op("PlayDeath", &CarController::PlayDeath);
}

void CarController::Start() {
    instance = this;
    // Without a HUD at this moment, audio keeps the value it had.
    if (GameplayUIManager::instance) {
        audio = GameplayUIManager::instance->PeopleDeathFx;
    }
}

void CarController::OnCollisionEnter(const Collision& hit) {
    // Measured between the two bodies, so being rammed while standing still counts too. Exactly 7
    // m/s is not enough.
    if (hit.relativeVelocity.Magnitude() <= kDamageKnockSpeed) {
        return;
    }
    GameplayUIManager* hud = GameplayUIManager::instance.get();
    if (!hud || !hud->DamageAnim) {
        return;
    }
    if (auto* animator = hud->DamageAnim->GetComponent<Animator>()) {
        // Stays set until DamageUIAnimator::StopAnim clears it.
        animator->SetBool("GotHit", true);
    }
}

// A missing source or clip means silence, so the rest of PlayDeath goes on without its sounds.
void CarController::PlayOnce(const std::shared_ptr<AudioClip>& clip) {
    if (audio && clip) {
        audio->PlayOneShot(clip, 1);
    }
}

void CarController::PlayDeath() {
    std::optional<int> speed = DashboardSpeed();
    // No reading counts as too slow. A reading of 30 spares the pedestrian, 31 does not.
    if (!speed || *speed <= kKillSpeed) {
        return;
    }
    PlayOnce(explo);
    ThrowRagdoll();
    PlayOnce(bum);
}

void CarController::ThrowRagdoll() {
    Vector3 place = col ? col->transform().position() : Vector3{};
    GameObject* ragdoll = nullptr;
    if (ragDollTemplate) {
        ragdoll = Runtime::Current().Instantiate(*ragDollTemplate, place,
                                                 TemplateRotation(*ragDollTemplate));
    }
    Ragdoll* figure = ragdoll ? ragdoll->GetComponent<Ragdoll>() : nullptr;
    if (!figure || !figure->IsArticulated()) {
        // Better a pedestrian who vanishes than one standing on after the hit.
        Log::Warning("CarController: the ragdoll template of " +
                     (Pedestrian ? Pedestrian->name() : std::string("a pedestrian")) +
                     " is missing or has no jointed bodies; the pedestrian is hidden instead");
        // The template may have produced an object that is no use as a ragdoll; it is removed so
        // that it does not stay in the scene.
        if (ragdoll) {
            Destroy(ragdoll);
        }
        if (Pedestrian) {
            Pedestrian->SetActive(false);
        }
        return;
    }
    if (Pedestrian) {
        // The pose has to be copied before the pedestrian is destroyed, as it is read from the
        // pedestrian's own transforms.
        CopyFigurePose(Pedestrian->transform(), ragdoll->transform());
        Destroy(Pedestrian.get());
    }
    Vector3 push;
    if (auto* body = GetComponent<Rigidbody>()) {
        push = body->velocity() * kPushShare;
    }
    // With the car at 10 m/s the figure gets 8 m/s along the car's way and 2.5 m/s upwards.
    figure->Push(push + Vector3::up() * kLift);
}

CD_REGISTER(CarController)

} // namespace cd
