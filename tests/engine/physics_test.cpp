// The physics world through the real engine and real Bullet: falling and resting, triggers,
// collision data, rays, teleports, compound bodies, mesh colliders, removal mid-contact and
// determinism. Frames are stepped at 0.02 s, one fixed step each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {

using sd::Vec3;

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
    EXPECT_NE(e.physics().nativeBody(car), nullptr);
    EXPECT_EQ(e.physics().nativeBody(shell), nullptr);
    EXPECT_EQ(e.physics().nativeBody(g), nullptr);  // static: no RigidBody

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
    int removedCalls = 0;
    e.frame(0.02f);
    const int callback = e.physics().addBodyRemovedCallback(b, [&] { ++removedCalls; });
    ASSERT_NE(callback, 0);
    frames(100);
    const bool groundGone = GetParam().action == OnHit::DestroyOther || GetParam().action == OnHit::HideOther;
    EXPECT_EQ(e.physics().bodyCount(), 1);
    EXPECT_EQ(removedCalls, GetParam().ballSurvives ? 0 : 1);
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
    }
    // The counter lives on this stack: the world that outlives the test must not call back into it.
    e.physics().removeBodyRemovedCallback(callback);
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

TEST(PhysicsWorldLifetime, RemovedCallbacksRunWhenTheWorldGoes) {
    int calls = 0;
    {
        sd::Engine e;
        sd::SceneObject& o = e.createObject("body");
        o.addCollider();
        o.addRigidBody();
        const int id = e.physics().addBodyRemovedCallback(o, [&] { ++calls; });
        ASSERT_NE(id, 0);
        const int cancelled = e.physics().addBodyRemovedCallback(o, [&] { calls += 100; });
        e.physics().removeBodyRemovedCallback(cancelled);
        EXPECT_EQ(e.physics().addBodyRemovedCallback(e.createObject("no body"), [] {}), 0);
        e.frame(0.02f);
    }
    EXPECT_EQ(calls, 1);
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
