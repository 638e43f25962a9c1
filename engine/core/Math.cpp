/*
 * Helpers for interpolation, stepping and rotation; the only state carried between calls is the
 * velocity that smoothDamp() updates for its caller. The angle functions build on each other:
 * repeat() wraps a difference, deltaAngle() turns it into the shorter way round, and lerpAngle()
 * and moveTowardsAngle() follow that. Directions go through normalized(), whose zero result makes
 * angleAxis(), lookRotation() and fromToRotation() return the identity.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sd::math {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of a division by zero.
float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// floor() makes negative input wrap upward: repeat(-1, 3) is 2. The clamp catches rounding just
// outside the range.
float repeat(float t, float length) {
    if (length == 0) return 0;
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a period of twice the length: pingPong(5, 3) keeps t = 5 and returns 3 - 2 = 1.
float pingPong(float t, float length) {
    t = repeat(t, length * 2);
    return length - std::fabs(t - length);
}

// From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly half a turn stays +180.
float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

// The result is not wrapped: from 350 towards 10 by 15 gives 365. Only a step larger than the gap
// returns the target as it was passed.
float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}

float wrapDegrees(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which must read as 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; the target is then moved to match, and the real one
    // stays in original for the overshoot test.
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // If the step passed the real target, it lands there and stops instead of swinging back.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = (out - original) / deltaTime;
    }
    return out;
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
float magnitude(const Vec3& v) { return glm::length(v); }

Vec3 normalized(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec3(0);
}

float angleBetween(const Vec3& from, const Vec3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1, where acos gives NaN.
    return std::acos(clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Quat angleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = normalized(axis);
    if (n == Vec3(0)) return identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat euler(const Vec3& d) {
    // Z first, then X, then Y (each about the world axes).
    return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}
Quat euler(float x, float y, float z) { return euler(Vec3(x, y, z)); }

Vec3 eulerAngles(const Quat& qIn) {
    // Inverse of euler(): R = Ry * Rx * Rz. With m the rotation matrix (column-major glm):
    // m[2][1] = -sin(x); yaw from m[2][0], m[2][2]; roll from m[0][1], m[1][1].
    const Quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    const float sx = clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Within about 0.26 degrees of straight up or down, the atan2 arguments for yaw and roll
    // shrink towards zero and no longer separate the two turns.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all the remaining turn in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(x * kRad2Deg), wrapDegrees(y * kRad2Deg), wrapDegrees(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = normalized(forwardIn);
    if (f == Vec3(0)) return identity();
    Vec3 r = glm::cross(upIn, f);  // right = up x forward in this left-handed frame
    if (glm::dot(r, r) < 1e-12f) {
        // Looking straight along up: pick any perpendicular right.
        r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    // The columns are where +X, +Y and +Z end up after the rotation.
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Quat lerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    // q and -q are the same rotation; flipping the sign blends along the shorter arc.
    Quat b = glm::dot(a, bIn) < 0 ? -bIn : bIn;
    return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

float angle(const Quat& a, const Quat& b) {
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Differences below about 0.16 degrees read as 0, which rotateTowards() uses to finish on the
    // target and avoid dividing by zero.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float a = angle(from, to);
    if (a == 0.0f) return to;
    return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 f = normalized(from), t = normalized(to);
    if (f == Vec3(0) || t == Vec3(0)) return identity();
    return glm::normalize(glm::rotation(f, t));
}

namespace {
// The sum is made in 64 bits, where two ints cannot overflow, then limited: 2147483647 + 1 stays
// 2147483647.
int saturate(std::int64_t v) {
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

int addSaturated(int a, int b) { return saturate(std::int64_t(a) + b); }
int subtractSaturated(int a, int b) { return saturate(std::int64_t(a) - b); }

}  // namespace sd::math
