#include "game/effects/ParticleEffect.h"

#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/render/Particles.h"

namespace game {

SD_REGISTER_BEHAVIOUR(ParticleEffect);

void ParticleEffect::describe(sd::Fields& f) {
    f.field("effect", effect, kEffectKindNames);
    f.field("burst", burst, sd::NumberRule{.min = 0, .max = 4096});
    f.field("rate", rate);
    f.field("duration", duration);
    f.field("tint", tint);
    f.field("restOnGround", restOnGround);
}

void ParticleEffect::wake() {
    // Each effect its own sequence, the same in every run: seeded by where it stands in the scene.
    const sd::Vec3 p = transform().position();
    spawner_ = EffectSpawner(std::uint32_t(std::abs(p.x * 131.0f + p.y * 17.0f + p.z * 7.0f)) + 1u);
}

void ParticleEffect::onEnable() {
    // The burst waits for the next frame's step: by then the object's motion can be measured.
    pendingBurst_ = true;
    elapsed_ = 0;
    carry_ = 0;
    last_ = transform().position();
    floorY_ = restOnGround ? findFloor() : -std::numeric_limits<float>::infinity();
}

float ParticleEffect::findFloor() const {
    // The first static collider below: vehicles and loose props are looked through.
    sd::Vec3 from = transform().position();
    for (int tries = 0; tries < 4; ++tries) {
        sd::RaycastHit hit;
        if (!physics().raycast(from, sd::Vec3(0, -1, 0), 60, &hit)) break;
        const sd::SceneObject* body = hit.body.get();
        const sd::RigidBody* rb = body ? body->rigidBody() : nullptr;
        if (!rb || rb->isKinematic) return hit.point.y + 0.02f;
        from = hit.point - sd::Vec3(0, 0.05f, 0);
    }
    return -std::numeric_limits<float>::infinity();
}

void ParticleEffect::update() {
    const float dt = time().deltaTime();
    if (!(dt > 0)) return;
    const sd::Vec3 here = transform().position();
    EffectSource source;
    source.position = here;
    // Measured from the object's own motion; a jump (a reset) is not a speed to throw particles at.
    source.velocity = (here - last_) / dt;
    if (glm::length(source.velocity) > kMaxCarriedSpeed) source.velocity = sd::Vec3(0);
    source.tint = sd::Vec4(tint.r, tint.g, tint.b, tint.a);
    source.floorY = floorY_;
    last_ = here;
    sd::ParticleSystem& particles = services().get<sd::ParticleSystem>();
    int n = 0;
    if (pendingBurst_) {
        pendingBurst_ = false;
        float carry = 0.5f;  // a burst rounds to the nearest whole
        n += particles.share(float(burst), carry);
    }
    if (rate > 0 && (duration <= 0 || elapsed_ < duration)) n += particles.share(rate * dt, carry_);
    elapsed_ += dt;
    if (n > 0) spawner_.emit(particles, effect, source, n);
}

}  // namespace game
