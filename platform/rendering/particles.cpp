// Particle bursts on game time, and lights.
#include <cmath>

#include "platform/rendering.h"

namespace engine {

// ============================================================================
// PARTICLE SYSTEM
// ============================================================================

ENGINE_REGISTER(ParticleSystem) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("loop", &ParticleSystem::loop);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("burstCount", &ParticleSystem::burstCount);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("endSize", &ParticleSystem::endSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("endColor", &ParticleSystem::endColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("randomSeed", &ParticleSystem::randomSeed);
    t.Field("material", &ParticleSystem::material);
    // Duration and lifetime must be above 0 because the simulation divides by them or wraps around
    // them. A count, rate or radius of 0 is valid and just switches that part off.
    t.Check([](const ParticleSystem& p, CheckContext& ctx) {
        if (!(p.duration > 0)) ctx.Problem("duration", "expected seconds above 0");
        if (!(p.startLifetime > 0)) ctx.Problem("startLifetime", "expected seconds above 0");
        if (p.burstCount < 0) ctx.Problem("burstCount", "expected 0 or more particles");
        if (p.rateOverTime < 0) ctx.Problem("rateOverTime", "expected 0 or more particles a second");
        if (p.maxParticles < 0) ctx.Problem("maxParticles", "expected 0 or more particles");
        if (p.shapeRadius < 0) ctx.Problem("shapeRadius", "expected a radius of 0 or more");
    });
}

void ParticleSystem::OnEnable() {
    RenderingSystem::Get().Add(this);
}
// Disabling only takes the system off the drawing list; its particles and playing state are kept.
void ParticleSystem::OnDisable() {
    RenderingSystem::Get().Remove(this);
}

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

// Returns a value from 0 up to but not including 1. The top 24 bits are used because a float holds
// that many exactly, so rounding cannot produce 1.
float ParticleSystem::NextRandom() {
    // Zero marks a generator that has not been seeded. The "| 1u" keeps the seed from being zero,
    // a state xorshift can never leave, and from any other state it never reaches zero. Seeding
    // therefore happens once, and later bursts continue the sequence.
    if (rng_ == 0) {
        std::uint64_t seed = randomSeed != 0 ? static_cast<std::uint32_t>(randomSeed)
                                             : static_cast<std::uint64_t>(instanceId()) * 2654435761u;
        rng_ = static_cast<std::uint32_t>(seed ^ (seed >> 32)) | 1u;
    }
    // xorshift32: cheap and the same on every machine.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0;
    // Drops the fraction of a particle left from the previous run, so each run starts its rate
    // from nothing.
    emitCarry_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // Read once per call: particles start around the object's present position and do not follow
    // it afterwards.
    const Vector3 origin = gameObject().transform().position();
    // Simulate divides age by lifetime, so the lifetime must stay above 0.
    const float life = startLifetime > 0 ? startLifetime : 0.001f;
    // Particles beyond the limit are dropped, not queued. With 190 alive and a limit of 200, a
    // burst of 20 adds 10.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A uniform direction on the sphere.
        float z = NextRandom() * 2.0f - 1.0f;
        float a = NextRandom() * 2.0f * Mathf::PI;
        // Rounding could push the difference slightly below 0, and its square root would be NaN.
        float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
        Vector3 dir{r * std::cos(a), r * std::sin(a), z};
        Particle p;
        // The cube root spreads the particles evenly through the sphere's volume; without it they
        // would crowd the centre. A random 0.125 gives half the radius, which encloses an eighth
        // of the volume. Position and velocity share one direction, so particles fly outwards.
        p.position = origin + dir * (shapeRadius * std::cbrt(NextRandom()));
        p.velocity = dir * startSpeed;
        p.lifetime = life;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    // Covers a paused game, a negative step and NaN; nothing ages or moves.
    if (!(dt > 0)) return;
    if (playing_) {
        float before = time_;
        time_ += dt;
        // Emission is cut off at the duration when not looping. With a duration of 1, going from
        // 0.9 to 1.2 emits for only 0.1 seconds.
        float activeEnd = time_;
        if (!loop && time_ >= duration) activeEnd = duration;
        if (rateOverTime > 0 && activeEnd > before) {
            // The fraction is carried over so that low rates still emit. At 10 per second and
            // steps of 0.016, each step adds 0.16; the seventh reaches 1.12, emits one particle
            // and keeps 0.12.
            emitCarry_ += (activeEnd - before) * rateOverTime;
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        if (time_ >= duration) {
            if (loop) {
                // The overshoot is kept so that loops do not drift: with a duration of 1, a time
                // of 1.2 becomes 0.2.
                time_ = std::fmod(time_, duration > 0 ? duration : 1.0f);
                Emit(burstCount);
            } else {
                playing_ = false;
            }
        }
    }
    const Vector3 gravity{0, -9.81f * gravityModifier, 0};
    // Survivors are packed towards the front in their old order. The write index never passes the
    // read index, so no unread particle is overwritten. Particles emitted earlier in this step are
    // included and age by the full dt.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, so this step's gravity already affects this step's
        // movement.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        float k = p.age / p.lifetime;
        // Size and colour are recomputed from the current settings, so changing those affects
        // particles already alive. With sizes 0.2 to 0, a quarter of the way through life gives
        // 0.15.
        p.size = Mathf::Lerp(startSize, endSize, k);
        p.color = Color::Lerp(startColor, endColor, k);
        particles_[w++] = p;
    }
    particles_.resize(w);
}

// ============================================================================
// LIGHT
// ============================================================================

ENGINE_REGISTER(Light) {
    // "type" in a content file names the component, so files set the kind of light here.
    t.Field("lightType", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("shadows", &Light::shadows);
    // The range is checked for directional lights too, although only point lights use it.
    t.Check([](const Light& l, CheckContext& ctx) {
        if (l.intensity < 0) ctx.Problem("intensity", "expected 0 or more");
        if (l.range < 0) ctx.Problem("range", "expected a distance of 0 or more");
    });
}

void Light::OnEnable() {
    RenderingSystem::Get().Add(this);
}
void Light::OnDisable() {
    RenderingSystem::Get().Remove(this);
}

}  // namespace engine
