#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cd {

// Bursts of short-lived glowing points (fireworks, sparks, exhaust flames). The simulation runs
// in game time here, so it freezes with the game and behaves the same headless; a renderer
// draws each live particle as a camera-facing disc `size` metres across in its colour, with the
// colour's alpha as its opacity, additively blended.
//
// What sets a burst off:
// - showing the object (`burstOnEnable`), then every `burstInterval` seconds while it stays
//   active, unless `burstOnce` holds: then showing it again is the only way to another;
// - with `burstOnHit`, a collision of the object (or of the body it rides on) at more than
//   `hitSpeed` m/s: the burst starts at the first contact point.
// Each burst: `burstCount` particles start together at a point up to `spread` metres sideways
// from the object (`burstHeight` above it, and up to 2 m or `spread`, whichever is less, up or
// down), flying out in every direction at `startSpeed` m/s with up to `speedJitter` more, plus
// `startVelocity`, falling with `gravity` (negative rises), going out over `lifetime` seconds
// (alpha 1 - (age / lifetime)²: bright most of the way, fading fast at the end).
//
// With `followEmitter` the particles live in the object's frame (its position and rotation):
// they move and turn with it, as a flame does at a car's exhaust, and `startVelocity` is in
// the object's own axes. Otherwise they stay where they were born in the world.
class ParticleSystem : public Component {
    CD_COMPONENT(ParticleSystem, Component)
public:
    struct Particle {
        // In the world, or in the object's frame when following it.
        Vector3 position;
        Vector3 velocity;
        Color color;
        float age = 0;
        float size = 0;
    };

    float burstInterval = 0.8f;
    int burstCount = 60;
    float spread = 12;
    float burstHeight = 20;
    float startSpeed = 9;
    float speedJitter = 3;
    Vector3 startVelocity;
    float gravity = 4;
    float lifetime = 1.6f;
    float size = 0.35f;
    std::vector<Color> colors;
    int maxParticles = 1200;
    int seed = 1;
    bool burstOnEnable = true;
    bool burstOnce = false;
    bool burstOnHit = false;
    float hitSpeed = 0;
    bool followEmitter = false;
    // Bursts gone off since the object was last shown (state, not configuration).
    int bursts = 0;

    ~ParticleSystem() override;
    // The systems switched on now, in the order they were shown: what a renderer draws.
    static const std::vector<ParticleSystem*>& allShown();

    static void Reflect(Reflector<ParticleSystem>& r);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCollisionEnter(const Collision& hit) override;

    // Advances the simulation by `dt` seconds of game time.
    void Step(float dt);
    // Sets a burst off now, centred on `worldPoint` instead of the usual random point.
    void BurstAt(const Vector3& worldPoint);
    const std::vector<Particle>& particles() const { return particles_; }
    // Where a live particle is in the world.
    Vector3 WorldPosition(const Particle& p) const;

private:
    std::vector<Particle> particles_;
    std::mt19937 random_;
    float untilBurst_ = 0;

    void Age(float dt);
    void Burst();
    void Emit(const Vector3& worldCentre);
    Vector3 ToEmitter(const Vector3& worldPoint) const;
    float Uniform(float lo, float hi);
};

} // namespace cd
