#pragma once
// Vector and rotation math on GLM.
//
// World convention: +X right, +Y up, +Z forward (a left-handed world, as many game engines use).
// A positive angle about +Y turns +Z toward +X (yaw to the right); about +X it tips +Z toward -Y
// (nose down); about +Z it turns +X toward +Y. Euler angles are degrees, applied Z, then X, then Y
// (q = Y * X * Z). The renderer uses left-handed view and projection matrices to match.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace sd {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

inline Quat identity() { return Quat(1, 0, 0, 0); }

float clamp01(float v);
float clamp(float v, float lo, float hi);
float lerp(float a, float b, float t);            // t clamped to 0..1
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);     // clamped to 0..1
float moveTowards(float current, float target, float maxDelta);
// Shortest signed difference target - current, in -180..180 degrees.
float deltaAngle(float current, float target);
// Interpolates degrees the shorter way round (t clamped to 0..1); 10 -> 350 passes through 0.
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
// Wraps degrees into [0, 360).
float wrapDegrees(float deg);
float repeat(float t, float length);
float pingPong(float t, float length);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);

// 32-bit sums held at the limits of the range instead of wrapping round (a stored balance or count
// near the top stays at the top).
int addSaturated(int a, int b);
int subtractSaturated(int a, int b);

Vec3 lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float distance(const Vec3& a, const Vec3& b);
float magnitude(const Vec3& v);
Vec3 normalized(const Vec3& v);  // zero vector stays zero
float angleBetween(const Vec3& from, const Vec3& to);  // degrees, 0..180

Quat angleAxis(float degrees, const Vec3& axis);
Quat euler(const Vec3& degrees);              // Z, then X, then Y
Quat euler(float x, float y, float z);
Vec3 eulerAngles(const Quat& q);              // degrees, each in [0, 360)
// Rotation whose forward (+Z) points along `forward`, with its up as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat slerp(const Quat& a, const Quat& b, float t);  // t clamped
Quat lerp(const Quat& a, const Quat& b, float t);   // normalised lerp, t clamped
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angle(const Quat& a, const Quat& b);         // degrees
Quat fromToRotation(const Vec3& from, const Vec3& to);

}  // namespace math
}  // namespace sd
