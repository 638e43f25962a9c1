// Rotations, Euler angles, look-at and the transform hierarchy: the conventions every camera and
// vehicle behaviour leans on (+Z forward, +Y up, positive yaw turns right).
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Engine.h"

namespace {

using sd::Quat;
using sd::Vec3;
namespace m = sd::math;

// Checks the engine's maths against hand-worked values, mostly from small case tables, then checks
// the same conventions through scene objects. This helper compares vectors component by component,
// so a failure shows which axis is off. The transform tests each build their own engine and step
// no frame, so world and local poses must be current as soon as a setter returns.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, IntegerSumsHoldAtTheLimitsOfTheRange) {
    struct Case { int a, b, sum, difference; } cases[] = {
        {INT_MAX - 1, 1, INT_MAX, INT_MAX - 2},
        {INT_MAX, 1, INT_MAX, INT_MAX - 1},
        {INT_MAX, INT_MAX, INT_MAX, 0},
        {INT_MIN, -1, INT_MIN, INT_MIN + 1},
        {INT_MIN, INT_MIN, INT_MIN, 0},
        {INT_MAX, INT_MIN, -1, INT_MAX},
        {INT_MIN, INT_MAX, -1, INT_MIN},
        {0, INT_MIN, INT_MIN, INT_MAX},
        {-1, INT_MIN, INT_MIN, INT_MAX},
        {1000, 150, 1150, 850},
    };
    for (const Case& c : cases) {
        // The sums are listed as literals because working them out here in plain int would
        // overflow, which is undefined behaviour.
        EXPECT_EQ(m::addSaturated(c.a, c.b), c.sum) << c.a << " + " << c.b;
        // Subtracting cannot be done by adding the negated b, since -INT_MIN does not fit an int.
        // 0 - INT_MIN clamps to INT_MAX, while -1 - INT_MIN is exactly INT_MAX.
        EXPECT_EQ(m::subtractSaturated(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

TEST(Math, EulerAxesFollowTheWorldConvention) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}},    // yaw right
        {{0, -90, 0}, {-1, 0, 0}},  // yaw left
        {{90, 0, 0}, {0, -1, 0}},   // pitch nose down
        {{0, 180, 0}, {0, 0, -1}},
        {{0, 0, 90}, {0, 0, 1}},    // roll leaves forward alone
    };
    for (const Case& c : cases) expectNear(m::euler(c.euler) * m::kForward, c.forward);
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 samples[] = {{10, 20, 30}, {0, 350, 0}, {80, 45, 10}, {300, 120, 200}, {0, 0, 0}};
    for (const Vec3& e : samples) {
        const Quat q = m::euler(e);
        // Compares rotations rather than angles, because different angle triples can describe the
        // same rotation.
        const Quat back = m::euler(m::eulerAngles(q));
        EXPECT_NEAR(m::angle(q, back), 0.0f, 0.05f) << e.x << "," << e.y << "," << e.z;
        const Vec3 a = m::eulerAngles(q);
        for (float v : {a.x, a.y, a.z}) {
            EXPECT_GE(v, 0.0f);
            // 360 itself is excluded: a full turn has to read as 0.
            EXPECT_LT(v, 360.0f);
        }
    }
}

TEST(Math, AngleInterpolationTakesTheShorterWayRound) {
    struct Case {
        float a, b, t, expected;
    };
    const Case cases[] = {
        {10, 350, 0.5f, 0},     // through 0, not through 180
        {350, 10, 0.5f, 360},   // same way back, expressed from 350
        {0, 90, 0.5f, 45},
        {0, 90, 2.0f, 90},      // t clamped
        {170, -170, 0.5f, 180},
    };
    // From 170 to -170 the raw difference of -340 wraps to +20, and half of that gives 180. The
    // result is not wrapped, so 350 to 10 gives 360 where 10 to 350 gives 0.
    for (const Case& c : cases) EXPECT_NEAR(m::lerpAngle(c.a, c.b, c.t), c.expected, 1e-3f) << c.a << "->" << c.b;
    EXPECT_NEAR(m::deltaAngle(10, 350), -20.0f, 1e-4f);
    EXPECT_EQ(m::clamp01(-0.5f), 0.0f);
    EXPECT_EQ(m::clamp01(1.5f), 1.0f);
}

TEST(Math, LookRotationFacesTheTargetWithUpKeptUp) {
    const Quat q = m::lookRotation({1, 0, 1});
    expectNear(q * m::kForward, m::normalized(Vec3(1, 0, 1)));
    // Up stays vertical only if the rotation adds no roll, which the forward check alone would
    // miss.
    EXPECT_NEAR((q * m::kUp).y, 1.0f, 1e-4f);
    expectNear(m::lookRotation({0, 1, 0}) * m::kForward, {0, 1, 0});  // straight up stays finite
    const Quat s = m::slerp(m::identity(), m::euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(m::eulerAngles(s).y, 45.0f, 1e-3f);
}

TEST(Transforms, WorldPoseComposesThroughParents) {
    sd::Engine e;
    sd::SceneObject& parent = e.createObject("Parent");
    sd::SceneObject& child = e.createObject("Child", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setLocalPosition({0, 0, 1});
    // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0), then added to the
    // parent's (10, 0, 0).
    expectNear(child.transform().position(), {12, 0, 0});  // one unit ahead of a parent turned right, doubled
    expectNear(child.transform().forward(), {1, 0, 0});

    child.transform().setPosition({10, 5, 0});
    // The world offset (0, 5, 0) lies on the yaw axis, so undoing the turn leaves it alone and
    // undoing the scale halves it.
    expectNear(child.transform().localPosition(), {0, 2.5f, 0});
    child.setParent(nullptr);  // keeps its world pose
    expectNear(child.transform().position(), {10, 5, 0});
    // With the parent gone, its scale of 2 has to move into the child's own local scale.
    expectNear(child.transform().localScale(), {2, 2, 2});
}

TEST(Transforms, RotateAroundAPointAndLookAt) {
    sd::Engine e;
    sd::Transform& t = e.createObject("Cam").transform();
    t.setPosition({0, 0, -6});
    t.rotateAround({0, 0, 0}, m::kUp, 90);
    expectNear(t.position(), {-6, 0, 0});
    t.lookAt(Vec3(0, 0, 0));
    expectNear(t.forward(), {1, 0, 0});
    // Undoes both position and rotation: the origin lies 6 units along the object's forward, hence
    // +Z locally.
    expectNear(t.inverseTransformPoint({0, 0, 0}), {0, 0, 6});
}

}  // namespace
