/*
 * Live particles stay packed at the front of a fixed pool: emitting fills the slot after the last
 * one, and a particle that dies is overwritten by the last, so pool order says nothing about age.
 * Preparing a draw only reads the pool. It splits the live ones by blend mode into arrays made at
 * the same full size, so none can overflow, and orders the alpha ones through a list of depths and
 * indices. The version number rises when particles are emitted, stepped or cleared.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace sd {

Vec4 Particle::colour() const {
    Vec4 c = glm::mix(startColour, endColour, std::clamp(t(), 0.0f, 1.0f));
    // Both fades scale the alpha the colour ramp has already given. With a life of 2 and a fadeOut
    // of 0.5, at age 1.75 there is 0.25 left, so the alpha is halved.
    if (fadeIn > 0 && age < fadeIn) c.w *= age / fadeIn;
    if (fadeOut > 0 && life - age < fadeOut) c.w *= std::max(life - age, 0.0f) / fadeOut;
    return c;
}

float Particle::size() const { return startSize + (endSize - startSize) * std::clamp(t(), 0.0f, 1.0f); }

ParticleSystem::ParticleSystem(int capacity) {
    const std::size_t n = std::size_t(std::max(capacity, 1));
    particles_.resize(n);
    alpha_.resize(n);
    additive_.resize(n);
    order_.resize(n);
}

bool ParticleSystem::emit(const ParticleSpawn& spawn) {
    if (live_ >= capacity()) {
        ++dropped_;
        return false;
    }
    Particle& p = particles_[std::size_t(live_++)];
    // Only the spawn part is copied; the slot may still hold a dead particle's age, hence the
    // reset below.
    static_cast<ParticleSpawn&>(p) = spawn;
    p.age = 0;
    if (p.position.y < p.floorY) p.position.y = p.floorY;
    ++version_;
    return true;
}

void ParticleSystem::simulate(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0) || live_ == 0) return;
    const float fall = kGravity * seconds;
    for (int i = 0; i < live_;) {
        Particle& p = particles_[std::size_t(i)];
        p.age += seconds;
        if (p.age >= p.life) {
            // The last live particle takes its place: the pool stays packed, nothing moves in memory.
            p = particles_[std::size_t(--live_)];
            // `i` stays put: the particle just moved in has not been stepped yet.
            continue;
        }
        // The exact comparison works because landing sets the velocity to exactly zero.
        const bool resting = p.position.y <= p.floorY && p.velocity == Vec3(0);
        if (!resting) {
            p.velocity.y -= p.gravity * fall;
            // The exponential slows by the same factor however the time is cut into steps, and a
            // large drag cannot reverse the motion.
            if (p.drag > 0) p.velocity *= std::exp(-p.drag * seconds);
            p.position += p.velocity * seconds;
            if (p.position.y < p.floorY) {
                p.position.y = p.floorY;
                p.velocity = Vec3(0);  // landed: it lies where it fell
            }
        }
        // A card on the ground lies flat and still; in the air it tumbles.
        if (!resting) p.angle += p.spin * seconds;
        ++i;
    }
    ++version_;
}

void ParticleSystem::clear() {
    if (live_ > 0) ++version_;
    live_ = 0;
}

void ParticleSystem::setBudget(float share) { budget_ = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 1.0f; }

int ParticleSystem::share(float count, float& carry) const {
    if (!(count > 0)) return 0;
    carry += count * budget_;
    const float whole = std::floor(carry);
    carry -= whole;
    // Held to the capacity before the cast, so a huge count fits an int; what is cut off is not
    // carried over.
    return int(std::min(whole, float(capacity())));
}

ParticleInstance ParticleSystem::instanceOf(const Particle& p) const {
    ParticleInstance in{};
    in.position[0] = p.position.x;
    in.position[1] = p.position.y;
    in.position[2] = p.position.z;
    in.size = p.size();
    if (p.shape == ParticleShape::Spark) {
        const Vec3 streak = p.velocity * p.stretch;
        in.axis[0] = streak.x;
        in.axis[1] = streak.y;
        in.axis[2] = streak.z;
    }
    in.angle = p.angle;
    in.flip = p.shape == ParticleShape::Flake ? std::cos(p.angle) : 1.0f;
    in.shape = float(p.shape);
    const Vec4 c = glm::clamp(p.colour(), Vec4(0), Vec4(1));
    for (int k = 0; k < 4; ++k) in.colour[k] = std::uint8_t(std::lround(c[k] * 255.0f));
    return in;
}

ParticleSystem::DrawLists ParticleSystem::prepareDraw(const Vec3& eye) {
    int nAlpha = 0, nAdditive = 0;
    for (int i = 0; i < live_; ++i) {
        const Particle& p = particles_[std::size_t(i)];
        // The squared distance sorts the same as the distance and saves a root.
        if (p.blend == ParticleBlend::Additive)
            additive_[std::size_t(nAdditive++)] = instanceOf(p);
        else
            order_[std::size_t(nAlpha++)] = {glm::dot(p.position - eye, p.position - eye), i};
    }
    // Far to near, so nearer puffs cover farther ones (std::sort works in place: no allocation).
    std::sort(order_.begin(), order_.begin() + nAlpha, [](const DepthKey& a, const DepthKey& b) { return a.depth > b.depth; });
    // Instances are made after the sort, so it moves only small keys.
    for (int k = 0; k < nAlpha; ++k) alpha_[std::size_t(k)] = instanceOf(particles_[std::size_t(order_[std::size_t(k)].index)]);
    return {{alpha_.data(), std::size_t(nAlpha)}, {additive_.data(), std::size_t(nAdditive)}};
}

void ParticleSystem::tick(Engine& engine) { simulate(engine.time().deltaTime()); }

}  // namespace sd
