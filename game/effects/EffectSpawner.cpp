/*
 * Turns a request for an effect into particle spawns handed one at a time to the pool. emit()
 * builds a frame of axes round the source's normal once, then fills in a new spawn for each
 * particle by the recipe of its kind. Fireworks leave that path and go through firework(), which
 * emits a whole shell by itself. The helpers for points, directions and colours draw from the one
 * random sequence the spawner holds, so adding, removing or reordering a draw changes what every
 * later particle from that spawner looks like.
 */
#include "game/effects/EffectSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Particles.h"

namespace game {

using sd::ParticleBlend;
using sd::ParticleShape;
using sd::ParticleSpawn;
using sd::Vec3;
using sd::Vec4;

namespace {
// Two unit vectors square to `n` and to each other.
void basis(const Vec3& n, Vec3& a, Vec3& b) {
    // The helper axis must not lie along `n`: the cross product would be nearly zero and
    // normalising it would give garbage. So a steep `n` is crossed with x instead of y: (0, 1, 0)
    // gives a = (0, 0, -1) and b = (-1, 0, 0).
    a = glm::normalize(std::abs(n.y) < 0.9f ? glm::cross(n, Vec3(0, 1, 0)) : glm::cross(n, Vec3(1, 0, 0)));
    // Already of unit length, as `n` and `a` are unit vectors at right angles. With this order of
    // the product cross(a, b) gives `n` back, which emit() relies on.
    b = glm::cross(n, a);
}

Vec4 withAlpha(const Vec4& c, float a) { return Vec4(c.x, c.y, c.z, a); }
}  // namespace

// Draws points in the cube from -1 to 1 until one falls in the ball. The ball fills about 52% of
// the cube, so two tries are usual, and points are spread evenly instead of crowding at the
// centre.
Vec3 EffectSpawner::inSphere() {
    for (;;) {
        const Vec3 p(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        if (glm::dot(p, p) <= 1) return p;
    }
}

// Scales a random point of the ball out to its surface, which favours no direction. Points within
// 0.05 of the centre are drawn again, so the division never meets a length near zero.
Vec3 EffectSpawner::onSphere() {
    for (;;) {
        const Vec3 p = inSphere();
        const float len = glm::length(p);
        if (len > 0.05f) return p / len;
    }
}

Vec4 EffectSpawner::paperColour() {
    static constexpr Vec4 kPaper[] = {{0.95f, 0.15f, 0.2f, 1}, {1.0f, 0.82f, 0.1f, 1}, {0.15f, 0.75f, 0.3f, 1},
                                      {0.2f, 0.45f, 0.95f, 1}, {0.9f, 0.3f, 0.85f, 1}, {1.0f, 0.5f, 0.1f, 1},
                                      {0.95f, 0.95f, 0.95f, 1}, {0.2f, 0.85f, 0.9f, 1}};
    // Both ends of the integer distribution are included, hence the -1: eight colours give indices
    // 0 to 7.
    return kPaper[std::uniform_int_distribution<int>(0, int(std::size(kPaper)) - 1)(random_)];
}

// Emits one shell: a flash and 80 stars, so 81 spawns for each one counted by emit(). Of the
// source only the position is used; its velocity, normal, tint and strength change nothing here.
void EffectSpawner::firework(sd::ParticleSystem& particles, const EffectSource& source) {
    static constexpr Vec4 kStars[] = {{1.0f, 0.2f, 0.15f, 1}, {1.0f, 0.75f, 0.1f, 1}, {0.2f, 0.9f, 0.25f, 1},
                                      {0.25f, 0.45f, 1.0f, 1}, {0.95f, 0.25f, 0.85f, 1}, {0.1f, 0.85f, 0.9f, 1}};
    const Vec4 colour = kStars[std::uniform_int_distribution<int>(0, int(std::size(kStars)) - 1)(random_)];
    const Vec3 centre = source.position + Vec3(uniform(-4, 4), uniform(4.5f, 7.5f), uniform(-4, 4));
    // Drawn once for the shell, so its stars keep together as a ball. Each star then takes 85% to
    // 100% of it: at 6 they leave at 5.1 to 6, which gives the ball a thin skin.
    const float speed = uniform(5, 7);
    // A hot white flash at the heart, then the stars.
    ParticleSpawn flash;
    flash.position = centre;
    flash.startColour = Vec4(1, 0.95f, 0.85f, 1);
    // The flash fades towards the stars' own colour, with alpha 0, so it tints the burst as it
    // goes.
    flash.endColour = withAlpha(colour, 0);
    flash.startSize = 3.0f;
    flash.endSize = 5.0f;
    flash.life = 0.25f;
    flash.gravity = 0;
    flash.shape = ParticleShape::Glint;
    flash.blend = ParticleBlend::Additive;
    particles.emit(flash);
    // The stars are drawn over the sky, not added to it: a daylight sky would wash added colour out.
    for (int i = 0; i < 80; ++i) {
        ParticleSpawn p;
        p.position = centre;
        p.velocity = onSphere() * speed * uniform(0.85f, 1.0f);
        // Stars start 15% nearer to white and settle into the pure colour: a red of (1, 0.2, 0.15)
        // starts at about (1, 0.32, 0.28).
        p.startColour = glm::mix(colour, Vec4(1), 0.15f);
        p.endColour = colour;
        p.startSize = 0.3f;
        p.endSize = 0.2f;
        p.life = uniform(1.5f, 2.1f);
        p.fadeOut = 0.7f;
        p.gravity = 0.3f;
        p.drag = 1.5f;
        p.stretch = 0.05f;
        p.shape = ParticleShape::Spark;
        p.blend = ParticleBlend::Alpha;
        particles.emit(p);
    }
}

// A count of zero or less emits nothing. Fields a recipe leaves alone keep the defaults of
// ParticleSpawn, so a new recipe need only set what differs.
void EffectSpawner::emit(sd::ParticleSystem& particles, EffectKind kind, const EffectSource& source, int count) {
    // The recipes scale by strength on the understanding that it lies in 0..1; outside it, alphas
    // and speeds would leave their ranges.
    const float s = std::clamp(source.strength, 0.0f, 1.0f);
    Vec3 a, b;
    // A zero normal cannot be normalised, so it counts as straight up.
    basis(glm::length(source.normal) > 0 ? glm::normalize(source.normal) : Vec3(0, 1, 0), a, b);
    const Vec3 n = glm::cross(a, b);
    for (int i = 0; i < count; ++i) {
        // Handled before a spawn is made, because one count here is a whole shell and not a single
        // particle.
        if (kind == EffectKind::Firework) {
            firework(particles, source);
            continue;
        }
        ParticleSpawn p;
        p.floorY = source.floorY;
        switch (kind) {
        case EffectKind::Dust:
            p.position = source.position + Vec3(uniform(-0.25f, 0.25f), uniform(0.05f, 0.25f), uniform(-0.25f, 0.25f));
            p.velocity = source.velocity * 0.3f + Vec3(uniform(-0.9f, 0.9f), uniform(0.6f, 1.6f), uniform(-0.9f, 0.9f));
            // Strength drives the opacity: 0.225 at strength 0, 0.5 at strength 1. The end size
            // below grows with it too, from 60% of the drawn size to all of it.
            p.startColour = withAlpha(source.tint, 0.5f * (0.45f + 0.55f * s));
            p.endColour = withAlpha(glm::mix(source.tint, Vec4(1), 0.25f), 0);
            p.startSize = uniform(0.45f, 0.7f);
            p.endSize = uniform(2.0f, 3.0f) * (0.6f + 0.4f * s);
            p.life = uniform(1.1f, 1.9f);
            p.fadeIn = 0.12f;
            p.gravity = -0.04f;
            p.drag = 1.8f;
            p.spin = uniform(-0.8f, 0.8f);
            p.angle = uniform(0, 6.283f);
            break;
        case EffectKind::Smoke:
            p.position = source.position + Vec3(uniform(-0.2f, 0.2f), uniform(0.1f, 0.3f), uniform(-0.2f, 0.2f));
            p.velocity = source.velocity * 0.2f + Vec3(uniform(-0.6f, 0.6f), uniform(0.4f, 1.1f), uniform(-0.6f, 0.6f));
            // Smoke has its own grey and ignores the tint; its alpha runs from 0.22 at strength 0
            // to 0.55 at strength 1.
            p.startColour = Vec4(0.86f, 0.86f, 0.88f, 0.55f * (0.4f + 0.6f * s));
            p.endColour = Vec4(0.93f, 0.93f, 0.95f, 0);
            p.startSize = uniform(0.5f, 0.8f);
            p.endSize = uniform(2.6f, 3.6f);
            p.life = uniform(1.6f, 2.6f);
            p.fadeIn = 0.1f;
            p.gravity = -0.07f;
            p.drag = 1.4f;
            p.spin = uniform(-0.6f, 0.6f);
            p.angle = uniform(0, 6.283f);
            break;
        case EffectKind::Sparks: {
            // Off the struck face, fanning out along it.
            const float spread = uniform(0, 6.283f);
            // `spread` is an angle of up to a full turn in radians, so this is a unit vector lying
            // in the struck face, pointing any way along it.
            const Vec3 along = a * std::cos(spread) + b * std::sin(spread);
            p.position = source.position + inSphere() * 0.15f;
            // Up and out along the face, so the shower shows past the vehicle that struck it.
            p.velocity = source.velocity * 0.25f + n * uniform(1.5f, 5.0f) + along * uniform(4.0f, 12.0f) * (0.5f + 0.5f * s) +
                         Vec3(0, uniform(1.0f, 4.0f), 0);
            // Orange rather than white: added over a bright sky or a pale wall, white washes out.
            p.startColour = Vec4(1.0f, 0.72f, 0.3f, 1);
            p.endColour = Vec4(0.9f, 0.25f, 0.02f, 0.5f);
            p.startSize = 0.11f;
            p.endSize = 0.05f;
            p.life = uniform(0.35f, 0.9f);
            p.fadeOut = 0.25f;
            p.gravity = 1;
            p.drag = 0.6f;
            p.stretch = 0.05f;
            p.shape = ParticleShape::Spark;
            p.blend = ParticleBlend::Additive;
            break;
        }
        case EffectKind::Splash:
            p.position = source.position + Vec3(uniform(-0.3f, 0.3f), uniform(0, 0.2f), uniform(-0.3f, 0.3f));
            p.velocity = source.velocity * 0.35f + Vec3(uniform(-1.8f, 1.8f), uniform(2.0f, 4.5f) * (0.5f + 0.5f * s), uniform(-1.8f, 1.8f));
            p.startColour = Vec4(0.82f, 0.9f, 1.0f, 0.75f);
            p.endColour = Vec4(0.9f, 0.95f, 1.0f, 0);
            p.startSize = uniform(0.2f, 0.35f);
            p.endSize = uniform(0.8f, 1.2f);
            p.life = uniform(0.5f, 0.9f);
            p.gravity = 1;
            p.drag = 0.6f;
            p.angle = uniform(0, 6.283f);
            if (uniform(0, 1) < 0.35f) {  // about a third are drops flung higher, drawn as short streaks
                // Changes the spawn already filled in above, so this must stay after the common
                // values. The factor also acts on the vertical part of the carried velocity.
                p.velocity.y *= 1.4f;
                p.startColour = Vec4(0.85f, 0.93f, 1.0f, 0.9f);
                p.endColour = Vec4(0.9f, 0.95f, 1.0f, 0.3f);
                p.startSize = p.endSize = uniform(0.06f, 0.09f);
                p.stretch = 0.05f;
                p.fadeOut = 0.2f;
                p.shape = ParticleShape::Spark;
            }
            break;
        case EffectKind::Confetti: {
            // A cone round the source's up, wide and high.
            const float tilt = uniform(0.1f, 0.8f), turn = uniform(0, 6.283f);
            // Leans `dir` away from `n` by `tilt`, about 6 to 46 degrees, towards a random side.
            // The cosine and sine weights keep it a unit vector, so the speed below is exact.
            const Vec3 dir = n * std::cos(tilt) + (a * std::cos(turn) + b * std::sin(turn)) * std::sin(tilt);
            p.position = source.position + inSphere() * 0.4f;
            p.velocity = source.velocity * 0.5f + dir * uniform(5.0f, 10.0f);
            // One draw serves both ends, so a card keeps its colour for life; two calls could fade
            // it from one paper to another.
            p.startColour = p.endColour = paperColour();
            p.startSize = p.endSize = uniform(0.14f, 0.2f);
            p.life = uniform(5.0f, 7.0f);
            p.fadeOut = 1.0f;
            p.gravity = 0.3f;
            p.drag = 1.6f;
            // The direction is drawn apart from the rate, so cards turn either way but never
            // slower than 6.
            p.spin = uniform(6.0f, 14.0f) * (uniform(0, 1) < 0.5f ? -1.0f : 1.0f);
            p.angle = uniform(0, 6.283f);
            p.shape = ParticleShape::Flake;
            break;
        }
        case EffectKind::Burst: {
            // A ring round the source, flung out and a little up.
            const float turn = uniform(0, 6.283f);
            // Adding `n` lifts the direction by about 3 to 31 degrees out of the ring's plane and
            // lengthens it, so it is normalised to keep the speed within 5 to 9.
            const Vec3 dir = glm::normalize(a * std::cos(turn) + b * std::sin(turn) + n * uniform(0.05f, 0.6f));
            p.position = source.position;
            p.velocity = dir * uniform(5.0f, 9.0f);
            p.startColour = Vec4(1.0f, 0.88f, 0.45f, 1);
            p.endColour = Vec4(1.0f, 0.45f, 0.1f, 0.6f);
            p.startSize = p.endSize = 0.1f;
            p.life = uniform(0.7f, 1.2f);
            p.fadeOut = 0.4f;
            p.gravity = 0.4f;
            p.drag = 1.6f;
            p.stretch = 0.035f;
            p.shape = ParticleShape::Spark;
            p.blend = ParticleBlend::Additive;
            break;
        }
        case EffectKind::Sparkle:
            p.position = source.position + inSphere() * 0.7f;
            // Takes on nearly all of the source's velocity, so the twinkles start out moving along
            // with it instead of being left behind at once.
            p.velocity = source.velocity * 0.9f + onSphere() * uniform(0.8f, 2.2f) + Vec3(0, 0.8f, 0);
            p.startColour = Vec4(1.0f, 0.78f, 0.28f, 1);
            p.endColour = Vec4(1.0f, 0.58f, 0.1f, 0.8f);
            p.startSize = uniform(0.45f, 0.7f);
            p.endSize = 0.08f;
            p.life = uniform(0.45f, 0.8f);
            p.fadeIn = 0.05f;
            p.fadeOut = 0.25f;
            p.gravity = -0.1f;
            p.drag = 2.5f;
            p.spin = uniform(-3, 3);
            p.shape = ParticleShape::Glint;
            p.blend = ParticleBlend::Additive;
            break;
        case EffectKind::Puff:
            p.position = source.position + inSphere() * 0.5f;
            p.velocity = source.velocity * 0.6f + onSphere() * uniform(1.0f, 2.5f);
            // Only the tint shapes the look of a puff; strength has no part in it.
            p.startColour = withAlpha(source.tint, 0.7f);
            p.endColour = withAlpha(glm::mix(source.tint, Vec4(1), 0.3f), 0);
            p.startSize = uniform(0.5f, 0.8f);
            p.endSize = uniform(1.8f, 2.6f);
            p.life = uniform(0.7f, 1.1f);
            p.fadeIn = 0.05f;
            p.gravity = -0.05f;
            p.drag = 2.5f;
            p.spin = uniform(-1, 1);
            p.angle = uniform(0, 6.283f);
            break;
        // Never reached, as the loop has dealt with fireworks above; it keeps the switch complete
        // over the enum.
        case EffectKind::Firework:
            break;
        }
        if (!particles.emit(p)) return;  // full: the rest would be dropped as well
    }
}

}  // namespace game
