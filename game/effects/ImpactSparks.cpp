#include "game/effects/ImpactSparks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/Particles.h"

namespace game {

SD_REGISTER_BEHAVIOUR(ImpactSparks);

void ImpactSparks::describe(sd::Fields& f) {
    f.field("minSpeed", minSpeed);
    f.field("fullSpeed", fullSpeed);
    f.field("sparks", sparks, sd::NumberRule{.min = 0, .max = 1000});
    f.field("lightProp", lightProp);
}

void ImpactSparks::onCollisionEnter(const sd::Collision& collision) {
    if (collision.contacts.empty()) return;
    if (const sd::SceneObject* other = collision.other.get()) {
        // A loose prop's body may sit on a parent of the part that was touched.
        for (const sd::SceneObject* o = other; o; o = o->parent())
            if (const sd::RigidBody* rb = o->rigidBody()) {
                if (!rb->isKinematic && rb->mass < lightProp) return;
                break;
            }
    }
    const sd::ContactPoint& c = collision.contacts.front();
    // The normal points from the struck object towards this one: closing speed is against it.
    const float into = -glm::dot(collision.relativeVelocity, c.normal);
    if (!(into >= minSpeed)) return;
    const float strength = std::clamp((into - minSpeed) / std::max(fullSpeed - minSpeed, 0.1f), 0.0f, 1.0f);
    sd::ParticleSystem& particles = services().get<sd::ParticleSystem>();
    const int n = particles.share(float(sparks) * (0.3f + 0.7f * strength), carry_);
    EffectSource source;
    source.position = c.point;
    source.normal = c.normal;
    // Along the face the vehicle was sliding: the sparks fly on with it.
    source.velocity = collision.relativeVelocity - c.normal * glm::dot(collision.relativeVelocity, c.normal);
    source.strength = strength;
    spawner_.emit(particles, EffectKind::Sparks, source, n);
}

}  // namespace game
