#pragma once
// Marks laid on the ground (tyre marks): strips of quads following a point that moves over the
// ground, kept in one ring of fixed size drawn as one mesh. The newest quad takes the place of the
// oldest when the ring is full; every quad holds for a while and then fades out, on game time.
//
// A track is one strip in the making (one wheel): lay() carries it on to the next point, lift()
// ends it, so the next lay() starts a new strip there. Laying and fading allocate nothing; opening
// a track does, once. A scene change clears the marks and forgets the tracks.
//
// Game code reaches it as a service: services().get<sd::GroundMarks>().
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Services.h"

namespace sd {

class GroundMarks : public EngineService {
public:
    static constexpr int kDefaultCapacity = 2048;
    static constexpr float kHoldSeconds = 20;  // at full strength
    static constexpr float kFadeSeconds = 10;  // then fading out
    static constexpr float kStepLength = 0.3f; // metres between a strip's joints
    static constexpr float kLift = 0.02f;      // metres above the ground, along its normal

    struct Quad {
        Vec3 corners[4]{};  // back left, back right, front right, front left
        float born = -1e9f; // game seconds (the marks' own clock)
        float strength = 0; // 0..1: how dark
    };

    explicit GroundMarks(Engine& engine) : GroundMarks(kDefaultCapacity) {}
    explicit GroundMarks(int capacity);

    // A new track; its number is kept for the life of the scene.
    int openTrack();
    // Carries the track on to `point` on the ground: `across` is the strip's sideways direction,
    // `normal` the ground's up, `width` metres, `strength` 0..1. Closer than kStepLength to the last
    // joint it only remembers the strength; the first point of a strip lays nothing yet.
    void lay(int track, const Vec3& point, const Vec3& normal, const Vec3& across, float width, float strength);
    void lift(int track);
    void clear();

    void simulate(float seconds) { now_ += seconds; }
    float now() const { return now_; }
    // 0..1 how dark the quad is drawn now (its strength, faded by age).
    float opacity(const Quad& q) const;

    // Quads written so far, up to the capacity (unwritten ones have no area).
    std::span<const Quad> quads() const { return {quads_.data(), std::size_t(used_)}; }
    int capacity() const { return int(quads_.size()); }
    // Changes whenever a quad is written or the marks cleared (the window uploads them again).
    std::uint64_t version() const { return version_; }
    // Whether anything is drawn that still changes as time passes (a fade in progress).
    bool fading() const;

    void tick(Engine& engine) override;
    void sceneChanged(Engine& engine) override;

private:
    struct Track {
        bool down = false;  // a strip is in progress
        Vec3 left{0, 0, 0}, right{0, 0, 0}, point{0, 0, 0};
    };
    std::vector<Quad> quads_;
    std::vector<Track> tracks_;
    int next_ = 0;   // the ring's write position
    int used_ = 0;
    float now_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace sd
