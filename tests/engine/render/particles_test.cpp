// The particle pool and the ground marks through a real engine frame: a flood of requests fills
// the pool and no more, and after warm-up neither emitting, simulating, preparing the draw nor
// laying marks allocates; everything ages on game time (stands still at time scale 0).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Services.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/Particles.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

// Every allocation of this test program passes here (the over-aligned ones aside, which nothing
// here makes); only those made while counting are counted.
void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return ::operator new(size, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Counting {
    long before = g_allocations.load();
    Counting() { g_counting = true; }
    ~Counting() { g_counting = false; }
    long made() const { return g_allocations.load() - before; }
};

// Asks the pool for `requests` particles a frame, counting what the asking allocates.
class Flood : public sd::Behaviour {
    SD_BEHAVIOUR(Flood)
public:
    static inline int requests = 1000;
    static inline long allocations = 0;
    static inline int accepted = 0;
    void update() override {
        sd::ParticleSystem& particles = services().get<sd::ParticleSystem>();
        sd::GroundMarks& marks = services().get<sd::GroundMarks>();
        if (track_ < 0) track_ = marks.openTrack();
        sd::ParticleSpawn spawn;
        spawn.life = 5;
        spawn.velocity = sd::Vec3(0, 1, 0);
        spawn.gravity = 0;
        accepted = 0;
        Counting c;
        for (int i = 0; i < requests; ++i) {
            spawn.position = sd::Vec3(float(i % 40), 0, float(i / 40));
            spawn.blend = i % 3 ? sd::ParticleBlend::Alpha : sd::ParticleBlend::Additive;
            accepted += particles.emit(spawn);
        }
        x_ += 1.0f;
        marks.lay(track_, sd::Vec3(x_, 0, 0), sd::Vec3(0, 1, 0), sd::Vec3(0, 0, 1), 0.25f, 1);
        allocations = c.made();
    }

private:
    int track_ = -1;
    float x_ = 0;
};
SD_REGISTER_BEHAVIOUR(Flood);

TEST(ParticlePool, AThousandRequestsAFrameFillThePoolAndAllocateNothingAfterWarmUp) {
    sd::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Flood","objects":[{"id":"f","name":"F","behaviours":[{"class":"Flood"}]}]})"));
    sd::ParticleSystem& particles = engine.services().get<sd::ParticleSystem>();
    sd::GroundMarks& marks = engine.services().get<sd::GroundMarks>();
    const int capacity = particles.capacity();
    ASSERT_LT(capacity, 6 * Flood::requests);  // the frames below overflow it
    const float frame = 1.0f / 60.0f;
    engine.frame(frame);  // warm-up: the first frame opens the mark track
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        engine.frame(frame);
        EXPECT_EQ(Flood::allocations, 0);
        EXPECT_LE(particles.liveCount(), capacity);
        Counting c;
        particles.simulate(frame);
        const sd::ParticleSystem::DrawLists lists = particles.prepareDraw(sd::Vec3(0, 5, -10));
        marks.simulate(frame);
        EXPECT_EQ(c.made(), 0);
        EXPECT_EQ(int(lists.alpha.size() + lists.additive.size()), particles.liveCount());
        // Alpha-blended sprites are handed over far to near.
        for (std::size_t i = 1; i < lists.alpha.size(); ++i) {
            const auto depth = [](const sd::ParticleInstance& p) {
                const float dx = p.position[0], dy = p.position[1] - 5, dz = p.position[2] + 10;
                return dx * dx + dy * dy + dz * dz;
            };
            ASSERT_GE(depth(lists.alpha[i - 1]) + 1e-3f, depth(lists.alpha[i]));
        }
    }
    EXPECT_EQ(particles.liveCount(), capacity);
    EXPECT_EQ(Flood::accepted, 0);  // the pool is full: every further request is dropped
    EXPECT_EQ(particles.dropped(), std::uint64_t(7 * Flood::requests - capacity));
    EXPECT_GT(marks.quads().size(), 0u);
}

// Particles age and move on game time only, and die at the end of their life.
TEST(ParticlePool, ParticlesAgeOnGameTime) {
    sd::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Still","objects":[]})"));
    sd::ParticleSystem& particles = engine.services().get<sd::ParticleSystem>();
    sd::ParticleSpawn spawn;
    spawn.life = 1;
    spawn.gravity = 0;
    spawn.velocity = sd::Vec3(2, 0, 0);
    ASSERT_TRUE(particles.emit(spawn));
    engine.time().setTimeScale(0);
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
    ASSERT_EQ(particles.liveCount(), 1);
    EXPECT_EQ(particles.particles()[0].position.x, 0.0f);
    engine.time().setTimeScale(1);
    for (int i = 0; i < 30; ++i) engine.frame(1.0f / 60.0f);
    ASSERT_EQ(particles.liveCount(), 1);
    EXPECT_NEAR(particles.particles()[0].position.x, 1.0f, 0.05f);
    for (int i = 0; i < 31; ++i) engine.frame(1.0f / 60.0f);
    EXPECT_EQ(particles.liveCount(), 0);
}

}  // namespace
