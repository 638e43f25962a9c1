#pragma once
// The game's particle effects, each a recipe of how its particles start: where, how fast, what
// colour, how big, how long. An emitter says where the effect comes from (EffectSource) and how
// many particles it wants; the spawner throws them into the engine's particle pool.
//
// Every spawner draws from its own seeded random sequence, so a replayed run shows the same effects.
#include <cstdint>
#include <limits>
#include <random>
#include <span>

#include "engine/core/Math.h"

namespace sd {
class ParticleSystem;
}

namespace game {

enum class EffectKind {
    Dust,      // kicked up by a tyre on loose ground; `tint` is the ground's colour
    Smoke,     // a sliding or locked tyre on a hard road
    Sparks,    // metal scraping at a hard impact; `normal` is the face struck
    Splash,    // a tyre running through water
    Confetti,  // paper cards shot up at the finish, fluttering down to lie on `floorY`
    Burst,     // a ring of golden sparks going off at once (the finish)
    Sparkle,   // golden twinkles round a coin taken
    Firework,  // `count` shells bursting high above the source, each in a colour of its own
    Puff,      // a round cloud in `tint` (a ball struck, a run failed)
};
inline constexpr const char* kEffectKindNames[] = {"Dust",  "Smoke",   "Sparks",   "Splash", "Confetti",
                                                   "Burst", "Sparkle", "Firework", "Puff"};

struct EffectSource {
    sd::Vec3 position{0, 0, 0};
    sd::Vec3 velocity{0, 0, 0};  // of what throws it: the particles carry some of it along
    sd::Vec3 normal{0, 1, 0};    // the surface's, pointing away from it
    sd::Vec4 tint{1, 1, 1, 1};
    float strength = 1;          // 0..1: how hard (faint dust at a crawl, thick at speed)
    float floorY = -std::numeric_limits<float>::infinity();  // nothing falls below it
};

class EffectSpawner {
public:
    explicit EffectSpawner(std::uint32_t seed = 1) : random_(seed) {}

    // Throws `count` particles of the effect (for Firework, `count` shells); as many as the pool
    // takes. The count is taken as it is: emitters scale theirs by the pool's budget.
    void emit(sd::ParticleSystem& particles, EffectKind kind, const EffectSource& source, int count);

private:
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
    sd::Vec3 inSphere();    // a point within the unit ball
    sd::Vec3 onSphere();    // a unit vector
    sd::Vec4 paperColour();
    void firework(sd::ParticleSystem& particles, const EffectSource& source);

    std::minstd_rand random_;
};

}  // namespace game
