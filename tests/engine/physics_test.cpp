// The physics world through the real engine and real Bullet: falling and resting, triggers,
// collision data, rays, teleports, compound bodies, mesh colliders, removal mid-contact and
// determinism. Frames are stepped at 0.02 s, one fixed step each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastVehicle.h"

namespace {

using sd::Vec3;

// A vehicle that leaves its body alone: one wheel whose ray ends inside the body, no sweeping.
sd::VehicleSettings inertVehicle() {
    sd::VehicleSettings s;
    s.sweepThreshold = 0;
    s.wheels.resize(1);
    s.wheels[0].suspensionRestLength = 0;
    s.wheels[0].radius = 0.01f;
    return s;
}

struct Contact {
    std::string self;
    std::string other;
    bool trigger = false;
    sd::Collision collision;
};
std::vector<Contact> g_contacts;

// Records every trigger and collision enter it receives, and the body's velocity at each fixed step.
class ContactRecorder : public sd::Behaviour {
    SD_BEHAVIOUR(ContactRecorder)
public:
    Vec3 lastFixedVelocity{0, 0, 0};
    void fixedUpdate() override {
        if (object().rigidBody()) lastFixedVelocity = object().rigidBody()->velocity();
    }
    void onTriggerEnter(sd::SceneObject& other) override {
        g_contacts.push_back({object().name(), other.name(), true, {}});
    }
    void onCollisionEnter(const sd::Collision& c) override {
        g_contacts.push_back({object().name(), c.other ? c.other->name() : "", false, c});
    }
};
SD_REGISTER_BEHAVIOUR(ContactRecorder);

// What to do to the other object when a collision starts (removal mid-contact).
enum class OnHit { DestroyOther, HideOther, DestroySelf, HideSelf };
OnHit g_onHit = OnHit::DestroyOther;
class RemoveOnHit : public sd::Behaviour {
    SD_BEHAVIOUR(RemoveOnHit)
public:
    bool done = false;
    void onCollisionEnter(const sd::Collision& c) override {
        sd::SceneObject* other = c.other.get();
        if (!other || done) return;
        done = true;
        switch (g_onHit) {
            case OnHit::DestroyOther: engine().destroy(*other); break;
            case OnHit::HideOther: other->setActive(false); break;
            case OnHit::DestroySelf: engine().destroy(object()); break;
            case OnHit::HideSelf: object().setActive(false); break;
        }
    }
};
SD_REGISTER_BEHAVIOUR(RemoveOnHit);

int countFor(const std::string& self, bool trigger) {
    int n = 0;
    for (const Contact& c : g_contacts)
        if (c.self == self && c.trigger == trigger) ++n;
    return n;
}

class Physics : public ::testing::Test {
protected:
    void SetUp() override { g_contacts.clear(); }

    sd::SceneObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        sd::SceneObject& o = e.createObject(name);
        o.transform().setPosition(pos);
        sd::Collider& c = o.addCollider();
        c.shape = sd::ColliderShape::Box;
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    sd::SceneObject& ball(const std::string& name, Vec3 pos, float radius = 0.5f, float mass = 1) {
        sd::SceneObject& o = e.createObject(name);
        o.transform().setPosition(pos);
        sd::Collider& c = o.addCollider();
        c.shape = sd::ColliderShape::Sphere;
        c.radius = radius;
        o.addRigidBody().mass = mass;
        return o;
    }
    // A 20 x 20 ground whose top is at y = 0.
    sd::SceneObject& ground() { return box("ground", {0, -0.5f, 0}, {20, 1, 20}); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(0.02f);
    }

    sd::Engine e;
};

TEST_F(Physics, SphereFallsAndRestsOnStaticBox) {
    ground();
    sd::SceneObject& b = ball("ball", {0, 3, 0});
    frames(20);
    EXPECT_LT(b.transform().position().y, 3.0f);  // falling, written back to the transform
    frames(180);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(b.rigidBody()->velocity().y, 0.0f, 0.05f);
    EXPECT_NEAR(b.transform().position().x, 0.0f, 1e-4f);
}

TEST_F(Physics, GravityOffAndDragAndKinematicRelease) {
    ground();
    sd::SceneObject& floating = ball("floating", {-5, 3, 0});
    floating.rigidBody()->useGravity = false;
    sd::SceneObject& dragged = ball("dragged", {5, 3, 0});
    dragged.rigidBody()->useGravity = false;
    dragged.rigidBody()->drag = 2;
    dragged.rigidBody()->setVelocity({0, 0, 4});  // set before it enters the world
    sd::SceneObject& prop = box("prop", {0, 3, 0}, {1, 1, 1});
    prop.addRigidBody().isKinematic = true;
    frames(50);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 3.0f);
    EXPECT_FLOAT_EQ(prop.transform().position().y, 3.0f);
    const float v = dragged.rigidBody()->velocity().z;
    EXPECT_GT(v, 0.3f);
    EXPECT_LT(v, 1.0f);  // 4 / (1 + 2 * 0.02)^50 = 0.56
    EXPECT_GT(dragged.transform().position().z, 1.0f);

    prop.rigidBody()->isKinematic = false;  // released to physics
    floating.rigidBody()->useGravity = true;
    frames(150);
    EXPECT_NEAR(prop.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(floating.transform().position().y, 0.5f, 0.02f);
}

// A moving body frozen in place (the finish does this to the car): it stays where it was, at rest,
// from the first step on; its body in the world is there too, not back where code last placed it.
TEST_F(Physics, BodyTurnedKinematicStaysPutAtRest) {
    sd::SceneObject& b = ball("ball", {0, 1, 0});
    b.rigidBody()->useGravity = false;
    b.rigidBody()->setVelocity({10, 0, 0});
    frames(50);
    const Vec3 frozenAt = b.transform().position();
    ASSERT_NEAR(frozenAt.x, 10.0f, 0.05f);

    b.rigidBody()->isKinematic = true;
    for (int i = 0; i < 3; ++i) {
        e.frame(0.02f);
        EXPECT_LT(glm::length(b.rigidBody()->velocity()), 1e-4f) << "frame " << i;
        EXPECT_LT(glm::length(b.transform().position() - frozenAt), 1e-5f) << "frame " << i;
        sd::RaycastHit hit;
        EXPECT_TRUE(e.physics().raycast(frozenAt + Vec3(0, 5, 0), {0, -1, 0}, 10, &hit)) << "frame " << i;
        EXPECT_FALSE(e.physics().raycast({0, 6, 0}, {0, -1, 0}, 10, &hit)) << "frame " << i;
    }
}

// How the object crossing the trigger is moved.
enum class Mover { Dynamic, Kinematic, StaticMovedByCode, StaticTriggerMovedByCode };
struct TriggerCase {
    const char* name;
    Mover mover;
    bool dynamicTrigger;  // the zone itself is a (gravity-free) dynamic trigger body
};

class TriggerOverlap : public Physics, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerOverlap, EntersOncePerOverlapAndAgainAfterLeaving) {
    const TriggerCase& tc = GetParam();
    sd::SceneObject& zone = box("zone", {0, 0, 0}, {1, 1, 1}, true);
    zone.add<ContactRecorder>();
    if (tc.dynamicTrigger) zone.addRigidBody().useGravity = false;
    sd::SceneObject& m = e.createObject("mover");
    m.transform().setPosition({-3, 0, 0});
    sd::Collider& c = m.addCollider();
    c.shape = sd::ColliderShape::Sphere;
    c.radius = 0.25f;
    c.isTrigger = tc.mover == Mover::StaticTriggerMovedByCode;
    if (tc.mover == Mover::Dynamic) m.addRigidBody().useGravity = false;
    if (tc.mover == Mover::Kinematic) m.addRigidBody().isKinematic = true;
    m.add<ContactRecorder>();

    // Across the zone at 0.2 units per step, then back.
    auto pass = [&](float dir) {
        for (int i = 0; i < 30; ++i) {
            if (tc.mover == Mover::Dynamic) m.rigidBody()->setVelocity({10 * dir, 0, 0});
            else m.transform().translate({0.2f * dir, 0, 0}, sd::Space::World);
            e.frame(0.02f);
        }
    };
    pass(+1);
    EXPECT_NEAR(m.transform().position().x, 3.0f, 0.05f);
    if (m.rigidBody()) m.rigidBody()->setVelocity({0, 0, 0});
    EXPECT_EQ(countFor("zone", true), 1);
    EXPECT_EQ(countFor("mover", true), 1);
    frames(5);  // resting outside: nothing new
    EXPECT_EQ(countFor("zone", true), 1);
    pass(-1);
    EXPECT_EQ(countFor("zone", true), 2);
    EXPECT_EQ(countFor("mover", true), 2);
    EXPECT_EQ(countFor("zone", false), 0);  // triggers never report collisions
    EXPECT_NEAR(m.transform().position().y, 0.0f, 1e-4f);  // passed through, not pushed
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerOverlap,
                         ::testing::Values(TriggerCase{"DynamicIntoStatic", Mover::Dynamic, false},
                                           TriggerCase{"DynamicIntoDynamic", Mover::Dynamic, true},
                                           TriggerCase{"KinematicIntoStatic", Mover::Kinematic, false},
                                           TriggerCase{"MovedColliderIntoStatic", Mover::StaticMovedByCode, false},
                                           TriggerCase{"MovedTriggerIntoStatic", Mover::StaticTriggerMovedByCode, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, LandingReportsApproachVelocityAndNormalsOnce) {
    sd::SceneObject& g = ground();
    g.add<ContactRecorder>();
    sd::SceneObject& b = ball("ball", {1, 3, 2});
    auto* rec = b.add<ContactRecorder>();
    for (int i = 0; i < 200 && countFor("ball", false) == 0; ++i) e.frame(0.02f);
    ASSERT_EQ(countFor("ball", false), 1);
    const Vec3 beforeHit = rec->lastFixedVelocity;  // read in the fixed step just before the physics step
    frames(100);  // resting contact: no further enters
    ASSERT_EQ(countFor("ball", false), 1);
    ASSERT_EQ(countFor("ground", false), 1);

    const Contact* onBall = nullptr;
    const Contact* onGround = nullptr;
    for (const Contact& c : g_contacts) (c.self == "ball" ? onBall : onGround) = &c;
    ASSERT_TRUE(onBall && onGround);
    EXPECT_EQ(onBall->other, "ground");
    EXPECT_EQ(onGround->other, "ball");
    const sd::Collision& cb = onBall->collision;
    ASSERT_FALSE(cb.contacts.empty());
    // The approach velocity (about sqrt(2 g h) = 7 m/s down), not the velocity after the solver.
    EXPECT_LT(cb.relativeVelocity.y, -6.0f);
    EXPECT_NEAR(cb.relativeVelocity.y, beforeHit.y, 1e-4f);
    EXPECT_NEAR(onGround->collision.relativeVelocity.y, -beforeHit.y, 1e-4f);
    // Normals point from the other object toward the receiver.
    EXPECT_NEAR(cb.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(onGround->collision.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(cb.contacts[0].point.x, 1.0f, 0.02f);
    EXPECT_NEAR(cb.contacts[0].point.z, 2.0f, 0.02f);
    EXPECT_NEAR(cb.contacts[0].point.y, 0.0f, 0.1f);
}

TEST_F(Physics, HeadOnDynamicBodiesSeeOppositeRelativeVelocities) {
    sd::SceneObject& a = ball("left", {-2, 1, 0});
    sd::SceneObject& b = ball("right", {2, 1, 0});
    for (sd::SceneObject* o : {&a, &b}) {
        o->rigidBody()->useGravity = false;
        o->add<ContactRecorder>();
    }
    a.rigidBody()->setVelocity({5, 0, 0});
    b.rigidBody()->setVelocity({-5, 0, 0});
    frames(60);
    ASSERT_EQ(countFor("left", false), 1);
    ASSERT_EQ(countFor("right", false), 1);
    for (const Contact& c : g_contacts) {
        const float sign = c.self == "left" ? 1.0f : -1.0f;
        EXPECT_NEAR(c.collision.relativeVelocity.x, 10 * sign, 1e-3f) << c.self;
        EXPECT_NEAR(c.collision.contacts[0].normal.x, -sign, 1e-3f) << c.self;
        EXPECT_NEAR(c.collision.contacts[0].point.x, 0.0f, 0.15f) << c.self;
    }
    EXPECT_LT(a.rigidBody()->velocity().x, 1.0f);  // they bounced off each other
}

TEST_F(Physics, RaycastFindsNearestSolidAndSkipsTriggersUnlessAsked) {
    sd::SceneObject& wall = box("wall", {0, 0, 5}, {2, 2, 1});
    wall.setTag("Hardle");
    box("zone", {0, 0, 2}, {2, 2, 1}, true);
    sd::PhysicsWorld& w = e.physics();

    sd::RaycastHit hit;
    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 2}, 10, &hit));  // direction need not be unit length
    EXPECT_EQ(hit.object.get(), &wall);
    EXPECT_EQ(hit.body.get(), &wall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    ASSERT_TRUE(w.raycast({0, 0, 0}, {0, 0, 1}, 10, &hit, true));
    EXPECT_EQ(hit.object->name(), "zone");
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    struct Reach { float maxDistance; bool hits; };
    for (Reach r : {Reach{4.6f, true}, Reach{4.4f, false}, Reach{0, false}, Reach{-1, false}})
        EXPECT_EQ(w.raycast({0, 0, 0}, {0, 0, 1}, r.maxDistance, nullptr), r.hits) << r.maxDistance;
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 0}, 10, &hit));  // no direction
    EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, NAN}, 10, &hit));
    EXPECT_FALSE(w.raycast({0, 5, 0}, {0, 0, 1}, 10, &hit));  // passes above
}

// A vehicle's sensing ray starts inside its own body: asked to ignore the vehicle, it passes through
// every collider of the vehicle and its parts, however they are made into bodies, and reports the
// first other one at its distance from the ray's origin.
TEST(PhysicsRays, ARayIgnoringAnObjectStartsInsideItAndReportsTheFirstOtherBody) {
    enum class Build { StaticParts, CompoundOfItsOwn, PartOfACompoundAbove };
    for (Build build : {Build::StaticParts, Build::CompoundOfItsOwn, Build::PartOfACompoundAbove}) {
        sd::Engine e;
        auto collider = [&](sd::SceneObject& o, Vec3 size) { o.addCollider().size = size; };
        // The truck at the origin: a body part around the ray's origin and a cab ahead of it, 2.5 to 3.5.
        sd::SceneObject& trailer = e.createObject("trailer");  // above the truck (used by one build)
        sd::SceneObject& truck = e.createObject("truck", build == Build::PartOfACompoundAbove ? &trailer : nullptr);
        sd::SceneObject& body = e.createObject("body", &truck);
        collider(body, {2, 2, 4});
        sd::SceneObject& cab = e.createObject("cab", &truck);
        cab.transform().setLocalPosition({0, 0, 3});
        collider(cab, {2, 2, 1});
        // The trailer's own part, ahead of the cab (5.5 to 6.5): another body's part for the truck.
        sd::SceneObject& hitch = e.createObject("hitch", &trailer);
        hitch.transform().setLocalPosition({0, 0, 6});
        collider(hitch, {2, 2, 1});
        if (build == Build::CompoundOfItsOwn) truck.addRigidBody().isKinematic = true;
        if (build == Build::PartOfACompoundAbove) trailer.addRigidBody().isKinematic = true;
        sd::SceneObject& wall = e.createObject("wall");
        wall.transform().setPosition({0, 0, 9});
        collider(wall, {4, 4, 1});
        e.frame(0.02f);
        const sd::PhysicsWorld& w = e.physics();

        sd::RaycastHit hit;
        ASSERT_TRUE(w.raycast({0, 0, 1.5f}, {0, 0, 1}, 20, &hit)) << int(build);
        EXPECT_EQ(hit.object.get(), &cab) << "without ignoring, the own cab is in the way";
        ASSERT_TRUE(w.raycastIgnoring(truck, {0, 0, 0}, {0, 0, 1}, 20, &hit)) << int(build);
        EXPECT_EQ(hit.object.get(), &hitch) << int(build);
        EXPECT_EQ(hit.body.get(), build == Build::PartOfACompoundAbove ? &trailer : &hitch) << int(build);
        EXPECT_NEAR(hit.distance, 5.5f, 1e-3f) << int(build);
        EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f) << int(build);
        // Ignoring the trailer too (the truck is its part in one build, beside it in the others).
        ASSERT_TRUE(w.raycastIgnoring(trailer, {0, 0, 4.5f}, {0, 0, 1}, 20, &hit)) << int(build);
        EXPECT_EQ(hit.object.get(), &wall) << int(build);
        EXPECT_NEAR(hit.distance, 4.0f, 1e-3f) << int(build);
        EXPECT_FALSE(w.raycastIgnoring(truck, {0, 0, 0}, {0, 0, 1}, 5.4f, &hit)) << "the hitch is out of reach";
    }
}

TEST_F(Physics, ObjectsMovedByCodeAreTeleported) {
    sd::SceneObject& b = ball("ball", {0, 1, 0});
    b.rigidBody()->useGravity = false;
    b.rigidBody()->setVelocity({1, 0, 0});
    sd::SceneObject& wall = box("wall", {0, 0, 5}, {2, 2, 1});
    frames(10);
    EXPECT_NEAR(b.transform().position().x, 0.2f, 1e-4f);

    b.transform().setPosition({0, 10, 0});
    wall.transform().setPosition({0, 0, 8});
    e.frame(0.02f);
    EXPECT_NEAR(b.transform().position().y, 10.0f, 1e-5f);
    EXPECT_NEAR(b.transform().position().x, 0.02f, 1e-4f);  // moved on from the new place
    EXPECT_NEAR(b.rigidBody()->velocity().x, 1.0f, 1e-4f);    // and kept its velocity

    sd::RaycastHit hit;
    ASSERT_TRUE(e.physics().raycast({0, 0, 0}, {0, 0, 1}, 20, &hit));
    EXPECT_EQ(hit.object.get(), &wall);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(Physics, ChildColliderJoinsItsParentsBody) {
    sd::SceneObject& g = ground();
    sd::SceneObject& car = e.createObject("car");
    car.transform().setPosition({0, 2, 0});
    car.addRigidBody().mass = 800;
    car.add<ContactRecorder>();
    sd::SceneObject& shell = e.createObject("shell", &car);
    shell.transform().setLocalPosition({0, -0.5f, 1});
    sd::Collider& c = shell.addCollider();
    c.size = {2, 0.5f, 4};
    frames(150);
    // The shell's bottom rests on the ground: shell centre at 0.25, car origin 0.5 above it.
    EXPECT_NEAR(car.transform().position().y, 0.75f, 0.03f);
    EXPECT_NEAR(shell.transform().position().y, 0.25f, 0.03f);
    EXPECT_EQ(e.physics().bodyCount(), 2);
    // Only the RigidBody's object owns a body a vehicle can be put on.
    EXPECT_TRUE(e.physics().createVehicle(car, inertVehicle()));
    EXPECT_FALSE(e.physics().createVehicle(shell, inertVehicle()));
    EXPECT_FALSE(e.physics().createVehicle(g, inertVehicle()));  // static: no RigidBody

    sd::RaycastHit hit;
    ASSERT_TRUE(e.physics().raycast({0, 5, 2}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.object.get(), &shell);
    EXPECT_EQ(hit.body.get(), &car);
    // The landing reaches the body's object, seen as the ground.
    ASSERT_EQ(countFor("car", false), 1);
    EXPECT_EQ(g_contacts[0].other, "ground");
}

TEST_F(Physics, ReparentedColliderChangesBody) {
    sd::SceneObject& car = e.createObject("car");
    car.addRigidBody().useGravity = false;
    sd::SceneObject& bumper = box("bumper", {0, 0, 2}, {2, 0.5f, 0.5f});
    e.frame(0.02f);
    EXPECT_EQ(e.physics().bodyCount(), 2);  // the bumper on its own, static
    bumper.setParent(&car);
    e.frame(0.02f);
    EXPECT_EQ(e.physics().bodyCount(), 1);  // now part of the car
    sd::RaycastHit hit;
    ASSERT_TRUE(e.physics().raycast({0, 5, 2}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.body.get(), &car);
    bumper.setParent(nullptr);
    e.frame(0.02f);
    EXPECT_EQ(e.physics().bodyCount(), 2);
    ASSERT_TRUE(e.physics().raycast({0, 5, 2}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.body.get(), &bumper);
}

TEST_F(Physics, MeshColliderFollowsEditedMesh) {
    sd::SceneObject& floor = e.createObject("floor");
    floor.addMeshFilter().mesh = sd::makePlaneMesh({10, 10}, 4);
    floor.addCollider().shape = sd::ColliderShape::Mesh;
    sd::RaycastHit hit;
    ASSERT_TRUE(e.physics().raycast({1, 5, 1}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_EQ(hit.object.get(), &floor);

    sd::Mesh& mesh = floor.meshFilter()->makeUnique();
    for (Vec3& v : mesh.vertices) v.y += 1;
    mesh.markChanged();
    e.frame(0.02f);  // rebuilt at the step
    ASSERT_TRUE(e.physics().raycast({1, 5, 1}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);

    for (Vec3& v : mesh.vertices) v.y += 1;
    e.physics().rebuildCollider(floor);  // at once, no step
    ASSERT_TRUE(e.physics().raycast({1, 5, 1}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);

    floor.transform().setLocalScale({1, 2, 1});  // scale applies to the triangles
    e.frame(0.02f);
    ASSERT_TRUE(e.physics().raycast({1, 5, 1}, {0, -1, 0}, 20, &hit));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);

    // New triangles, not just moved vertices: keep only those with a vertex at negative X.
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        if (std::min({mesh.vertices[mesh.indices[i]].x, mesh.vertices[mesh.indices[i + 1]].x,
                      mesh.vertices[mesh.indices[i + 2]].x}) < 0)
            kept.insert(kept.end(), mesh.indices.begin() + std::ptrdiff_t(i), mesh.indices.begin() + std::ptrdiff_t(i + 3));
    mesh.indices = kept;
    mesh.markChanged();
    e.frame(0.02f);
    EXPECT_FALSE(e.physics().raycast({1, 5, 1}, {0, -1, 0}, 20, &hit));
    EXPECT_TRUE(e.physics().raycast({-1, 5, 1}, {0, -1, 0}, 20, &hit));
}

TEST_F(Physics, DynamicMeshColliderRestsOnItsHull) {
    ground();
    sd::SceneObject& crate = e.createObject("crate");
    crate.transform().setPosition({0, 2, 0});
    crate.addMeshFilter().mesh = sd::makeBoxMesh({1, 1, 1});
    crate.addCollider().shape = sd::ColliderShape::Mesh;
    crate.addRigidBody();
    frames(200);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST_F(Physics, BadShapeDataIsReportedNotFatal) {
    sd::SceneObject& empty = e.createObject("empty");
    empty.addCollider().shape = sd::ColliderShape::Mesh;  // no mesh at all
    sd::SceneObject& broken = e.createObject("broken");
    auto mesh = std::make_shared<sd::Mesh>();
    mesh->name = "broken";
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->indices = {0, 1, 7};
    broken.addCollider().shape = sd::ColliderShape::Mesh;
    broken.collider()->mesh = mesh;
    sd::SceneObject& weightless = ball("weightless", {0, 3, 0}, 0.5f, 0);
    frames(5);
    EXPECT_TRUE(e.log().contains("'empty': mesh collider without a mesh"));
    EXPECT_TRUE(e.log().contains("index out of range"));
    EXPECT_TRUE(e.log().contains("mass must be above 0"));
    EXPECT_LT(weightless.transform().position().y, 3.0f);  // still simulated, with mass 1
    EXPECT_FALSE(e.physics().raycast({10, 5, 0}, {0, -1, 0}, 10, nullptr, true));
}

struct RemovalCase {
    const char* name;
    OnHit action;
    bool ballSurvives;
};
class RemovalMidContact : public Physics, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalMidContact, IsSafeAndTheWorldCarriesOn) {
    g_onHit = GetParam().action;
    sd::SceneObject& g = ground();
    sd::SceneObject& b = ball("ball", {0, 1, 0});
    b.add<RemoveOnHit>();
    const sd::ObjectRef groundRef = g.ref(), ballRef = b.ref();
    e.frame(0.02f);
    // Anything held on the ball's body (here a vehicle) ends when the body leaves, and only then.
    const sd::RaycastVehicle onBall = e.physics().createVehicle(b, inertVehicle());
    ASSERT_TRUE(onBall);
    frames(100);
    const bool groundGone = GetParam().action == OnHit::DestroyOther || GetParam().action == OnHit::HideOther;
    EXPECT_EQ(e.physics().bodyCount(), 1);
    EXPECT_EQ(bool(onBall), GetParam().ballSurvives);
    if (groundGone) {
        ASSERT_TRUE(ballRef);
        EXPECT_LT(b.transform().position().y, -5.0f);  // nothing under it any more
    }
    EXPECT_EQ(bool(groundRef), GetParam().action != OnHit::DestroyOther);
    if (GetParam().action == OnHit::HideSelf) {
        b.setActive(true);  // back in the world, at rest where it was hidden
        frames(50);
        EXPECT_EQ(e.physics().bodyCount(), 2);
        EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
        EXPECT_FALSE(onBall) << "a body that enters again needs a new vehicle";
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, RemovalMidContact,
                         ::testing::Values(RemovalCase{"DestroyOther", OnHit::DestroyOther, true},
                                           RemovalCase{"HideOther", OnHit::HideOther, true},
                                           RemovalCase{"DestroySelf", OnHit::DestroySelf, false},
                                           RemovalCase{"HideSelf", OnHit::HideSelf, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, SleepingBodyFallsWhenItsSupportGoes) {
    sd::SceneObject& shelf = box("shelf", {0, -0.5f, 0}, {4, 1, 4});
    sd::SceneObject& b = ball("ball", {0, 0.5f, 0});
    frames(250);  // long enough to fall asleep
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.01f);
    e.destroy(shelf);
    frames(50);
    EXPECT_LT(b.transform().position().y, -2.0f);
}

TEST(PhysicsWorldLifetime, VehiclesEndWhenTheWorldGoes) {
    sd::RaycastVehicle kept, destroyed;
    {
        sd::Engine e;
        sd::SceneObject& o = e.createObject("body");
        o.addCollider();
        o.addRigidBody();
        kept = e.physics().createVehicle(o, inertVehicle());
        destroyed = e.physics().createVehicle(o, inertVehicle());
        ASSERT_TRUE(kept);
        sd::RaycastVehicle copy = destroyed;
        copy.destroy();
        EXPECT_FALSE(destroyed) << "a copy of a destroyed vehicle's handle still reads as live";
        EXPECT_FALSE(e.physics().createVehicle(e.createObject("no body"), inertVehicle()));
        e.frame(0.02f);
        EXPECT_TRUE(kept);
    }
    EXPECT_FALSE(kept);
    kept.setEngineForce(0, 100);  // ASan: no use of the gone world
    EXPECT_EQ(kept.wheelCount(), 0);
}

// A small pile knocked over by a thrown ball, with a trigger and a kinematic sweeper.
std::vector<float> pileRun() {
    g_contacts.clear();
    sd::Engine e;
    auto& g = e.createObject("ground");
    g.transform().setPosition({0, -0.5f, 0});
    g.addCollider().size = {30, 1, 30};
    for (int i = 0; i < 6; ++i) {
        auto& b = e.createObject("crate");
        b.transform().setPosition({0.1f * float(i % 2), 0.5f + float(i), 0});
        b.transform().setEulerAngles({0, 10.0f * float(i), 0});
        b.addCollider();
        b.addRigidBody().mass = 2;
    }
    auto& ballObj = e.createObject("ball");
    ballObj.transform().setPosition({-6, 2.5f, 0});
    ballObj.addCollider().shape = sd::ColliderShape::Sphere;
    ballObj.addRigidBody().mass = 5;
    ballObj.rigidBody()->setVelocity({12, 1, 0.3f});
    ballObj.add<ContactRecorder>();
    auto& sweeper = e.createObject("sweeper");
    sweeper.addCollider().size = {0.5f, 0.5f, 6};
    sweeper.addRigidBody().isKinematic = true;
    auto& zone = e.createObject("zone");
    zone.transform().setPosition({3, 0.5f, 0});
    zone.addCollider().isTrigger = true;
    zone.add<ContactRecorder>();

    std::vector<float> out;
    for (int f = 0; f < 240; ++f) {
        sweeper.transform().setPosition({-8 + 0.05f * float(f), 0.25f, 0});
        e.frame(0.02f);
        out.push_back(float(g_contacts.size()));
    }
    for (const Contact& c : g_contacts) {
        const Vec3 v = c.collision.relativeVelocity;
        out.insert(out.end(), {float(c.self.size()), float(c.other.size()), v.x, v.y, v.z});
    }
    for (sd::SceneObject* o : e.allObjects()) {
        const Vec3 p = o->transform().position();
        const sd::Quat q = o->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsDeterminism, SameRunTwiceIsBitIdentical) {
    const std::vector<float> first = pileRun();
    const std::vector<float> second = pileRun();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace

namespace {
TEST_F(Physics, RestingRollingAndSlidingContactsEnterOnce) {
    ground();
    struct Case { const char* name; sd::ColliderShape shape; Vec3 velocity; float friction; };
    // Each in its own lane along +Z, dropped from a little height.
    const Case cases[] = {{"rolling", sd::ColliderShape::Sphere, {0, 0, 4}, 0.6f},
                          {"sliding", sd::ColliderShape::Box, {0, 0, 4}, 0.05f},
                          {"resting", sd::ColliderShape::Box, {0, 0, 0}, 0.6f},
                          {"capsule", sd::ColliderShape::Capsule, {0, 0, 1}, 0.6f}};
    float x = -6;
    for (const Case& c : cases) {
        sd::SceneObject& o = e.createObject(c.name);
        o.transform().setPosition({x += 3, 1.2f, -8});
        sd::Collider& col = o.addCollider();
        col.shape = c.shape;
        col.friction = c.friction;
        o.addRigidBody().setVelocity(c.velocity);
        o.add<ContactRecorder>();
    }
    frames(150);
    for (const Case& c : cases) EXPECT_EQ(countFor(c.name, false), 1) << c.name;
}
}  // namespace

// The ground as an infinite plane collider, next to the thin triangle plane it replaces.
namespace {

enum class Ground { Plane, TriangleMesh };

// A ground whose surface is at y = `height`: a Plane collider, or a one-sided-thin triangle plane
// (the visible mesh used as its own collider) of 200 x 200 m.
sd::SceneObject& makeGround(sd::Engine& e, Ground kind, float height = 0) {
    sd::SceneObject& g = e.createObject("ground");
    g.transform().setPosition({0, height, 0});
    sd::Collider& c = g.addCollider();
    c.friction = 1;
    if (kind == Ground::Plane) {
        c.shape = sd::ColliderShape::Plane;
    } else {
        g.addMeshFilter().mesh = sd::makePlaneMesh({200, 200}, 8);
        c.shape = sd::ColliderShape::Mesh;
    }
    return g;
}

struct DropCase {
    const char* name;
    Ground ground;
    sd::ColliderShape shape;  // a football (sphere) or a card piece (thin box)
    float speed;              // straight down, m/s
    bool goesThrough;
};

// A small body flung into the ground, as a car's body presses a ball or a card piece into it. The
// triangle plane only sees what overlaps it at the end of a step, so a body crossing it within one
// step is gone; the plane's solid half-space pushes it back out from any depth.
class PlaneGroundDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(PlaneGroundDrop, SmallFastBody) {
    const DropCase& c = GetParam();
    sd::Engine e;
    makeGround(e, c.ground);
    sd::SceneObject& piece = e.createObject("piece");
    piece.transform().setPosition({1.5f, 1.0f, -2.5f});
    sd::Collider& col = piece.addCollider();
    col.shape = c.shape;
    col.radius = 0.11f;
    col.size = {0.3f, 0.02f, 0.2f};
    piece.addRigidBody().mass = 0.4f;
    piece.rigidBody()->setVelocity({0, -c.speed, 0});
    for (int i = 0; i < 150; ++i) e.frame(0.02f);
    const float y = piece.transform().position().y;
    if (c.goesThrough) {
        EXPECT_LT(y, -10.0f);
    } else {
        const float rest = c.shape == sd::ColliderShape::Sphere ? 0.11f : 0.01f;
        EXPECT_NEAR(y, rest, 0.03f);
        EXPECT_NEAR(piece.rigidBody()->velocity().y, 0.0f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, PlaneGroundDrop,
    ::testing::Values(DropCase{"PlaneBallSlow", Ground::Plane, sd::ColliderShape::Sphere, 5, false},
                      DropCase{"PlaneBallFast", Ground::Plane, sd::ColliderShape::Sphere, 40, false},
                      DropCase{"PlaneBallVeryFast", Ground::Plane, sd::ColliderShape::Sphere, 150, false},
                      DropCase{"PlaneCardFast", Ground::Plane, sd::ColliderShape::Box, 40, false},
                      DropCase{"MeshBallSlow", Ground::TriangleMesh, sd::ColliderShape::Sphere, 5, false},
                      DropCase{"MeshBallFast", Ground::TriangleMesh, sd::ColliderShape::Sphere, 40, true},
                      DropCase{"MeshCardFast", Ground::TriangleMesh, sd::ColliderShape::Box, 40, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaneRay {
    Vec3 origin, direction;
    float maxDistance;
    bool hits;
    float distance;
    Vec3 normal;
};

void expectRays(sd::Engine& e, const char* name, std::span<const PlaneRay> rays) {
    for (const PlaneRay& r : rays) {
        SCOPED_TRACE(testing::Message() << "ray from " << r.origin.x << ", " << r.origin.y << ", " << r.origin.z
                                        << " along " << r.direction.x << ", " << r.direction.y << ", " << r.direction.z);
        sd::RaycastHit hit;
        const bool got = e.physics().raycast(r.origin, r.direction, r.maxDistance, &hit);
        ASSERT_EQ(got, r.hits);
        if (!got) continue;
        EXPECT_EQ(hit.object->name(), name);
        EXPECT_NEAR(hit.distance, r.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit.normal - r.normal), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.point - (r.origin + glm::normalize(r.direction) * r.distance)), 0.0f, 2e-3f);
    }
}

TEST(PlaneGround, RaysHitFromAboveAndMissFromBelow) {
    sd::Engine e;
    // Surface at y = 2 + 0.5: the collider centre lifts the plane within its object (X and Z of
    // the centre do nothing to an infinite plane).
    makeGround(e, Ground::Plane, 2).collider()->center = {3, 0.5f, -4};
    const float s = std::sqrt(2.0f);
    const PlaneRay rays[] = {
        {{0, 10, 0}, {0, -1, 0}, 20, true, 7.5f, {0, 1, 0}},
        {{0, 10, 0}, {0, -3, 0}, 20, true, 7.5f, {0, 1, 0}},         // the direction's length is ignored
        {{1200, 4.5f, -900}, {0, -1, 0}, 5, true, 2.0f, {0, 1, 0}},  // far from the origin: still exact
        {{-40, 5.5f, 25}, {1, -1, 0}, 10, true, 3 * s, {0, 1, 0}},   // slanting
        {{0, 10, 0}, {0, -1, 0}, 7, false, 0, {}},                    // too short
        {{0, 10, 0}, {1, 0, 0}, 50, false, 0, {}},                    // level with it
        {{0, -3, 0}, {0, 1, 0}, 20, false, 0, {}},                    // from under the ground
        {{30, 1, 8}, {0.3f, 1, 0.2f}, 20, false, 0, {}},
    };
    expectRays(e, "ground", rays);
}

TEST(PlaneGround, TiltedPlaneFollowsItsRotation) {
    sd::Engine e;
    sd::SceneObject& slope = e.createObject("slope");  // 30 degrees about X, through (500, 0, 0)
    slope.transform().setPosition({500, 0, 0});
    slope.transform().setEulerAngles({30, 0, 0});
    slope.addCollider().shape = sd::ColliderShape::Plane;
    const float c = std::cos(sd::math::kPi / 6), sn = std::sin(sd::math::kPi / 6);
    const PlaneRay rays[] = {
        {{0, 10, 0}, {0, -1, 0}, 20, true, 10, {0, c, sn}},
        {{-70, 0, 10}, {0, 0, -1}, 20, true, 10, {0, c, sn}},  // along the slope's fall line
        {{0, -10, 0}, {0, 1, 0}, 30, false, 0, {}},
    };
    expectRays(e, "slope", rays);
    // A ball dropped on it rolls down the slope, toward +Z (where the surface falls away).
    sd::SceneObject& b = e.createObject("ball");
    b.transform().setPosition({0, 1, 0});
    b.addCollider().shape = sd::ColliderShape::Sphere;
    b.addRigidBody();
    for (int i = 0; i < 100; ++i) e.frame(0.02f);
    EXPECT_GT(b.transform().position().z, 2.0f);
    const Vec3 p = b.transform().position();
    EXPECT_NEAR(c * p.y + sn * p.z, 0.5f, 0.02f);  // on its surface, a radius above it
}

// A car-sized box from scene data lands on a raised plane, settles and then stays put.
TEST(PlaneGround, CarLikeBoxRestsStillOnIt) {
    sd::Engine e;
    ASSERT_TRUE(e.loadSceneText(R"({"scene": "T", "objects": [
        { "id": "ground", "tag": "Concrete", "transform": { "position": [100, 1, -50] },
          "collider": { "shape": "Plane", "center": [0, 0.5, 0], "friction": 1.0 } },
        { "id": "car", "transform": { "position": [100, 2.8, -50], "rotation": [0, 25, 0] },
          "collider": { "size": [1.9, 1.2, 4.4] }, "rigidbody": { "mass": 1200 } } ] })"));
    sd::SceneObject* car = e.find("car");
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(e.find("ground")->collider()->shape, sd::ColliderShape::Plane);
    for (int i = 0; i < 100; ++i) e.frame(0.02f);
    const Vec3 settled = car->transform().position();
    const sd::Quat turned = car->transform().rotation();
    EXPECT_NEAR(settled.y, 1.5f + 0.6f, 0.02f);
    for (int i = 0; i < 500; ++i) e.frame(0.02f);
    EXPECT_NEAR(glm::length(car->transform().position() - settled), 0.0f, 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(car->transform().rotation(), turned)), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::length(car->rigidBody()->velocity()), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(car->rigidBody()->angularVelocity()), 0.0f, 1e-3f);
}

// A plane cannot move with a body: on a RigidBody's own object or a part of its body, it is
// refused with an error naming the object, and the world carries on.
TEST(PlaneGround, PlaneOnARigidBodyIsRefused) {
    struct Case {
        const char* name;
        bool onChild;
        bool kinematic;
    };
    const Case cases[] = {{"dynamic", false, false}, {"kinematic", false, true}, {"childPart", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sd::Engine e;
        makeGround(e, Ground::Plane);
        sd::SceneObject& body = e.createObject("body");
        body.transform().setPosition({0, 5, 0});
        body.addRigidBody().isKinematic = c.kinematic;
        sd::SceneObject* withPlane = &body;
        if (c.onChild) {
            body.addCollider().size = {1, 1, 1};
            withPlane = &e.createObject("floorPart");
            withPlane->setParent(&body);
            withPlane->transform().setLocalPosition({0, -2, 0});
        }
        withPlane->addCollider().shape = sd::ColliderShape::Plane;
        for (int i = 0; i < 20; ++i) e.frame(0.02f);
        const std::string who = "'" + withPlane->name() + "'";
        EXPECT_TRUE(e.log().contains("collider on " + who + ": a plane collider is static only"));
        sd::RaycastHit hit;
        ASSERT_TRUE(e.physics().raycast({0, 20, 0}, {0, -1, 0}, 40, &hit));
        EXPECT_EQ(hit.object->name(), c.onChild ? "body" : "ground");  // only the static ground, or the box part
        if (!c.kinematic) {
            EXPECT_LT(body.transform().position().y, 5.0f);  // still simulated
        }
    }
}

}  // namespace
