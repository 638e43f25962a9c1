#pragma once
// Particles: short-lived sprites (dust, smoke, sparks, spray, confetti, glints) in one pool of fixed
// size, simulated on the engine's frame in game time (headless too: they stand still while the game
// is paused or suspended) and drawn in the window as camera-facing quads after the opaque scene.
//
// The pool is made once, at its full size: emitting, simulating and preparing the draw allocate
// nothing. A request that finds the pool full is dropped (and counted), so a flood of requests
// costs at most the pool. A scene change empties it.
//
// Game code reaches it as a service: services().get<sd::ParticleSystem>(). The sprites are drawn
// from a shape worked out in the shader (no texture), in one draw call per blend mode.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Services.h"

namespace sd {

// Additive sprites glow (sparks, glints); alpha-blended ones cover what is behind (dust, confetti).
enum class ParticleBlend : std::uint8_t { Alpha, Additive };

// The sprite's outline, computed in the shader:
//   Soft   a round puff fading to its rim (dust, smoke, spray); `spin` turns its lumps
//   Flake  a small card that tumbles as it falls (confetti): `spin` is its flip rate
//   Spark  a streak stretched along its velocity (hot metal, firework stars)
//   Glint  a four-pointed twinkle (a coin taken)
enum class ParticleShape : std::uint8_t { Soft, Flake, Spark, Glint };

// One particle as an emitter asks for it.
struct ParticleSpawn {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};      // m/s
    Vec4 startColour{1, 1, 1, 1};  // linear RGBA at birth, eased to endColour over the life
    Vec4 endColour{1, 1, 1, 0};
    float startSize = 0.2f;      // metres across
    float endSize = 0.2f;
    float life = 1;              // seconds
    float fadeIn = 0;            // seconds over which it grows from transparent (no pop)
    float fadeOut = 0;           // seconds before its end over which it fades away (0: as its colour says)
    float gravity = 1;           // times the earth's pull; negative rises (warm smoke)
    float drag = 0;              // 1/s: the share of its speed the air takes each second
    float spin = 0;              // radians per second
    float angle = 0;             // radians, the start of the turn or flip
    float stretch = 0;           // Spark: seconds of its travel the streak shows
    // It comes to rest on this height (confetti on the ground): never below it.
    float floorY = -std::numeric_limits<float>::infinity();
    ParticleShape shape = ParticleShape::Soft;
    ParticleBlend blend = ParticleBlend::Alpha;
};

// A live particle.
struct Particle : ParticleSpawn {
    float age = 0;  // seconds since it was emitted
    float t() const { return life > 0 ? age / life : 1; }  // 0 at birth, 1 at death
    Vec4 colour() const;
    float size() const;
};

// What the window draws of one particle, in the layout its vertex stream reads.
struct ParticleInstance {
    float position[3];
    float size;        // metres across
    float axis[3];     // Spark: the streak, world space; else zero
    float angle;       // radians
    float flip;        // Flake: the card's width as it tumbles, -1..1; else 1
    float shape;       // ParticleShape
    std::uint8_t colour[4];
};

class ParticleSystem : public EngineService {
public:
    static constexpr int kDefaultCapacity = 4096;

    explicit ParticleSystem(Engine& engine) : ParticleSystem(kDefaultCapacity) {}
    explicit ParticleSystem(int capacity);

    // Starts a particle; false (and counted in dropped()) when the pool is full.
    bool emit(const ParticleSpawn& spawn);
    // Ages, moves and retires the particles by `seconds` (0: nothing moves).
    void simulate(float seconds);
    void clear();

    std::span<const Particle> particles() const { return {particles_.data(), std::size_t(live_)}; }
    int capacity() const { return int(particles_.size()); }
    int liveCount() const { return live_; }
    std::uint64_t dropped() const { return dropped_; }
    // Changes whenever what would be drawn changes (a particle emitted, moved or retired).
    std::uint64_t version() const { return version_; }

    // The quality setting's share of the particles emitters ask for, 0 to 1 (1: all of them).
    // Emitters scale their counts and rates by it; the pool's size stays.
    void setBudget(float share);
    float budget() const { return budget_; }
    // `count` scaled by the budget, the fractions carried over in `carry` so that a rate of 0.3 a
    // frame still emits every third or fourth frame.
    int share(float count, float& carry) const;

    // For the window: the particles as instances, alpha-blended ones sorted far to near from `eye`
    // (drawn in that order over each other), additive ones as they come. The spans stay valid until
    // the next call.
    struct DrawLists {
        std::span<const ParticleInstance> alpha;
        std::span<const ParticleInstance> additive;
    };
    DrawLists prepareDraw(const Vec3& eye);

    // EngineService: simulated by the frame's game time; a new scene starts with none.
    void tick(Engine& engine) override;
    void sceneChanged(Engine& engine) override { clear(); }

    static constexpr float kGravity = 9.81f;

private:
    ParticleInstance instanceOf(const Particle& p) const;

    std::vector<Particle> particles_;  // [0, live_) are alive
    std::vector<ParticleInstance> alpha_, additive_;
    struct DepthKey {
        float depth;
        int index;
    };
    std::vector<DepthKey> order_;
    int live_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t version_ = 0;
    float budget_ = 1;
};

}  // namespace sd
