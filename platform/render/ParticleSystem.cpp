#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/physics/Collision.h"
#include "platform/runtime/Time.h"

namespace cd {
namespace {

// Bursts set off on the interval wait at least this long between them.
constexpr float kShortestInterval = 0.05f;
// A burst's point wanders up or down by at most this much (or `spread`, if less).
constexpr float kMostHeightJitter = 2;

std::vector<ParticleSystem*>& Shown() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}

} // namespace

ParticleSystem::~ParticleSystem() {
    std::erase(Shown(), this);
}

const std::vector<ParticleSystem*>& ParticleSystem::allShown() {
    return Shown();
}

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
    using P = ParticleSystem;
    r.Field("burstInterval", &P::burstInterval)
        .Field("burstCount", &P::burstCount)
        .Field("spread", &P::spread)
        .Field("burstHeight", &P::burstHeight)
        .Field("startSpeed", &P::startSpeed)
        .Field("speedJitter", &P::speedJitter)
        .Field("startVelocity", &P::startVelocity)
        .Field("gravity", &P::gravity)
        .Field("lifetime", &P::lifetime)
        .Field("size", &P::size)
        .Field("colors", &P::colors)
        .Field("maxParticles", &P::maxParticles)
        .Field("seed", &P::seed)
        .Field("burstOnEnable", &P::burstOnEnable)
        .Field("burstOnce", &P::burstOnce)
        .Field("burstOnHit", &P::burstOnHit)
        .Field("hitSpeed", &P::hitSpeed)
        .Field("followEmitter", &P::followEmitter)
        .Field("bursts", &P::bursts);
}

void ParticleSystem::OnEnable() {
    // Each showing plays the same show: the same bursts in the same places.
    random_.seed(static_cast<uint32_t>(seed));
    particles_.clear();
    untilBurst_ = burstOnEnable ? 0 : std::max(burstInterval, kShortestInterval);
    bursts = 0;
    Shown().push_back(this);
}

void ParticleSystem::OnDisable() {
    particles_.clear();
    std::erase(Shown(), this);
}

void ParticleSystem::Update() {
    Step(Time::deltaTime());
}

void ParticleSystem::OnCollisionEnter(const Collision& hit) {
    if (!burstOnHit || !isActiveAndEnabled() || hit.relativeVelocity.Magnitude() <= hitSpeed) {
        return;
    }
    BurstAt(hit.contacts.empty() ? transform().position() : hit.contacts.front().point);
}

float ParticleSystem::Uniform(float lo, float hi) {
    // Scene data may give a negative spread or jitter: the range is the same either way.
    if (hi < lo) {
        std::swap(lo, hi);
    }
    return std::uniform_real_distribution<float>(lo, hi)(random_);
}

Vector3 ParticleSystem::ToEmitter(const Vector3& worldPoint) const {
    const Transform& t = transform();
    return Quaternion::Inverse(t.rotation()) * (worldPoint - t.position());
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (!followEmitter) {
        return p.position;
    }
    const Transform& t = transform();
    return t.position() + t.rotation() * p.position;
}

void ParticleSystem::Age(float dt) {
    // Following the object, "down" is the world's down seen in the object's own axes.
    const Vector3 fall = followEmitter
                             ? Quaternion::Inverse(transform().rotation()) * Vector3(0, -gravity, 0)
                             : Vector3(0, -gravity, 0);
    const float fade = std::max(lifetime, 1e-3f);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity + fall * dt;
        p.position = p.position + p.velocity * dt;
        // Bright for most of its life, going out quickly at the end, as a spark does.
        const float spent = std::min(1.0f, p.age / fade);
        p.color.a = 1 - spent * spent;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0) {
        return;
    }
    if (!particles_.empty()) {
        Age(dt);
    }
    // Once-only systems burst when shown and on hits, never on the interval.
    const bool onInterval = !burstOnce || (bursts == 0 && burstOnEnable);
    if (!onInterval) {
        return;
    }
    untilBurst_ -= dt;
    if (untilBurst_ <= 0) {
        Burst();
        untilBurst_ += std::max(burstInterval, kShortestInterval);
    }
}

void ParticleSystem::Burst() {
    const float sideways = Uniform(-spread, spread);
    const float heightJitter = std::min(kMostHeightJitter, std::fabs(spread));
    const float up = burstHeight + Uniform(-heightJitter, heightJitter);
    const float along = Uniform(-spread, spread);
    BurstAt(transform().position() + Vector3(sideways, up, along));
}

void ParticleSystem::BurstAt(const Vector3& worldPoint) {
    ++bursts;
    Emit(worldPoint);
}

void ParticleSystem::Emit(const Vector3& worldCentre) {
    const Vector3 centre = followEmitter ? ToEmitter(worldCentre) : worldCentre;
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
        p.velocity = direction * (startSpeed + Uniform(0, speedJitter)) + startVelocity;
        p.color = colour;
        p.size = size;
        particles_.push_back(p);
    }
}

CD_REGISTER(ParticleSystem)

} // namespace cd
