/*
 * Turns the successive points of a track into quads in a fixed ring, and works out their fade from
 * a clock that tick() advances. Each track remembers its last joint, so lay() can join the next
 * quad to it without a gap. Writing a quad or clearing raises the version; the passing of time
 * does not, which is why fading() exists.
 */
#include "engine/render/GroundMarks.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sd {

// At least one quad, so the modulo in lay() never divides by zero.
GroundMarks::GroundMarks(int capacity) { quads_.resize(std::size_t(std::max(capacity, 1))); }

int GroundMarks::openTrack() {
    tracks_.push_back({});
    return int(tracks_.size()) - 1;
}

void GroundMarks::lay(int track, const Vec3& point, const Vec3& normal, const Vec3& across, float width, float strength) {
    if (track < 0 || track >= int(tracks_.size())) return;
    Track& t = tracks_[std::size_t(track)];
    const Vec3 lifted = point + normal * kLift;
    const Vec3 half = across * (width * 0.5f);
    // Squared lengths are compared, which saves a root. The stored joint stays put on this return,
    // so small moves add up until they reach kStepLength.
    if (t.down && glm::dot(lifted - t.point, lifted - t.point) < kStepLength * kStepLength) return;
    const Vec3 left = lifted - half, right = lifted + half;
    if (t.down) {
        Quad& q = quads_[std::size_t(next_)];
        q = Quad{{t.left, t.right, right, left}, now_, std::clamp(strength, 0.0f, 1.0f)};
        next_ = (next_ + 1) % capacity();
        used_ = std::min(used_ + 1, capacity());
        ++version_;
    }
    t.down = true;
    t.left = left;
    t.right = right;
    t.point = lifted;
}

void GroundMarks::lift(int track) {
    if (track >= 0 && track < int(tracks_.size())) tracks_[std::size_t(track)].down = false;
}

void GroundMarks::clear() {
    std::fill(quads_.begin(), quads_.end(), Quad{});
    for (Track& t : tracks_) t.down = false;
    next_ = used_ = 0;
    ++version_;
}

float GroundMarks::opacity(const Quad& q) const {
    const float age = now_ - q.born;
    // At age 25 this gives (20 + 10 - 25) / 10, half the strength; up to age 20 the clamp holds it
    // at full.
    return q.strength * std::clamp((kHoldSeconds + kFadeSeconds - age) / kFadeSeconds, 0.0f, 1.0f);
}

bool GroundMarks::fading() const {
    for (int i = 0; i < used_; ++i) {
        const float age = now_ - quads_[std::size_t(i)].born;
        if (age > kHoldSeconds && age < kHoldSeconds + kFadeSeconds) return true;
    }
    return false;
}

void GroundMarks::tick(Engine& engine) { simulate(engine.time().deltaTime()); }

void GroundMarks::sceneChanged(Engine& engine) {
    // clear() keeps the tracks and only ends their strips; dropping them here makes earlier track
    // numbers invalid, and lay() ignores a number out of range.
    clear();
    tracks_.clear();
}

}  // namespace sd
