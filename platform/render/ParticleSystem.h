#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace cd {

// Bursts of short-lived glowing points in world space (fireworks, sparks). The simulation runs
// in game time here, so it freezes with the game and behaves the same headless; a renderer
// draws each live particle as a camera-facing disc of `size` metres in its colour, with the
// colour's alpha as its opacity, additively blended.
//
// While the object is active, a burst goes off every `burstInterval` seconds (the first at
// once): `burstCount` particles start together at a point up to `spread` metres from the
// object (`burstHeight` above it), flying out in every direction at `startSpeed` m/s with up
// to `speedJitter` more, falling with `gravity`, fading out over `lifetime` seconds.
class ParticleSystem : public Component {
    CD_COMPONENT(ParticleSystem, Component)
public:
    struct Particle {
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
    float gravity = 4;
    float lifetime = 1.6f;
    float size = 0.35f;
    std::vector<Color> colors;
    int maxParticles = 1200;
    int seed = 1;
    // Bursts gone off since the object was last shown (state, not configuration).
    int bursts = 0;

    static void Reflect(Reflector<ParticleSystem>& r);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Advances the simulation by `dt` seconds of game time.
    void Step(float dt);
    const std::vector<Particle>& particles() const { return particles_; }

private:
    std::vector<Particle> particles_;
    std::mt19937 random_;
    float untilBurst_ = 0;

    void Burst();
    float Uniform(float lo, float hi);
};

} // namespace cd
