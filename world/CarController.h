#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Component.h"

namespace cd {

class Collider;

// The game's side of the player car: it turns a pedestrian the car ran into fast enough into a
// ragdoll thrown by the car's push, and starts the HUD's damage flash on a hard knock.
class CarController : public Component {
    CD_COMPONENT(CarController, Component)
public:
    static constexpr int kKillSpeed = 30;         // km/h, a kill needs more
    static constexpr float kDamageKnockSpeed = 7; // m/s, a damage flash needs more
    static inline Ref<CarController> instance;

    Ref<AudioSource> audio;
    std::shared_ptr<AudioClip> explo, bum;
    // The victim, handed over by its RagdollConverter.
    std::shared_ptr<Prefab> ragDollTemplate;
    Ref<GameObject> Pedestrian;
    Ref<Collider> col;

    static void Reflect(Reflector<CarController>& r);
    void Start() override;
    void OnCollisionEnter(const Collision& hit) override;

    void PlayDeath();

private:
    void ThrowRagdoll();
    void PlayOnce(const std::shared_ptr<AudioClip>& clip);
};

} // namespace cd
