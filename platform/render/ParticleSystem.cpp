#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Time.h"

namespace cd {

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
    using P = ParticleSystem;
    r.Field("burstInterval", &P::burstInterval)
        .Field("burstCount", &P::burstCount)
        .Field("spread", &P::spread)
        .Field("burstHeight", &P::burstHeight)
        .Field("startSpeed", &P::startSpeed)
        .Field("speedJitter", &P::speedJitter)
        .Field("gravity", &P::gravity)
        .Field("lifetime", &P::lifetime)
        .Field("size", &P::size)
        .Field("colors", &P::colors)
        .Field("maxParticles", &P::maxParticles)
        .Field("seed", &P::seed)
        .Field("bursts", &P::bursts);
}

void ParticleSystem::OnEnable() {
    // Each showing plays the same show: the same bursts in the same places.
    random_.seed(static_cast<uint32_t>(seed));
    particles_.clear();
    untilBurst_ = 0;
    bursts = 0;
}

void ParticleSystem::OnDisable() {
    particles_.clear();
}

void ParticleSystem::Update() {
    Step(Time::deltaTime());
}

float ParticleSystem::Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random_);
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0) {
        return;
    }
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.color.a = std::max(0.0f, 1 - p.age / std::max(lifetime, 1e-3f));
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
    untilBurst_ -= dt;
    if (untilBurst_ <= 0) {
        Burst();
        untilBurst_ += std::max(burstInterval, 0.05f);
    }
}

void ParticleSystem::Burst() {
    ++bursts;
    const Vector3 centre =
        transform().position() +
        Vector3(Uniform(-spread, spread), burstHeight + Uniform(-2, 2), Uniform(-spread, spread));
    const Color colour =
        colors.empty()
            ? Color::white()
            : colors[std::uniform_int_distribution<size_t>(0, colors.size() - 1)(random_)];
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    for (int i = 0; i < std::min(burstCount, room); ++i) {
        // A direction spread evenly over the sphere.
        const float z = Uniform(-1, 1);
        const float angle = Uniform(0, 2 * 3.14159265f);
        const float ring = std::sqrt(std::max(0.0f, 1 - z * z));
        const Vector3 direction(ring * std::cos(angle), z, ring * std::sin(angle));
        Particle p;
        p.position = centre;
        p.velocity = direction * (startSpeed + Uniform(0, speedJitter));
        p.color = colour;
        p.size = size;
        particles_.push_back(p);
    }
}

CD_REGISTER(ParticleSystem)

} // namespace cd
