// The dent model: impact force, the dent's falloff and direction, "Concrete" surfaces, the rebuilt
// collider, and real collisions in a real physics world.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsQueries.h"
#include "game/vehicle/MeshDamage.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A body at `pos` whose mesh holds the given local vertices (no triangles needed to dent).
struct Body {
    sd::SceneObject* object;
    game::MeshDamage* damage;
    sd::Mesh& mesh() const { return *object->meshFilter()->mesh; }
};

Body makeBody(sd::Engine& e, std::vector<sd::Vec3> vertices, sd::Vec3 pos = {0, 0, 0}) {
    sd::SceneObject& o = e.createObject("Body");
    o.transform().setPosition(pos);
    auto mesh = std::make_shared<sd::Mesh>();
    mesh->vertices = std::move(vertices);
    mesh->normals.assign(mesh->vertices.size(), sd::Vec3(0, 1, 0));
    o.addMeshFilter().mesh = mesh;
    auto* d = o.add<game::MeshDamage>();
    e.frame(kFrame);  // start: the meshes to dent are fixed
    return {&o, d};
}

sd::Collision hit(sd::SceneObject* other, sd::Vec3 point, sd::Vec3 normal, sd::Vec3 relativeVelocity) {
    sd::Collision c;
    c.other = other;
    c.contacts.push_back({point, normal, 0});
    c.relativeVelocity = relativeVelocity;
    return c;
}

void expectNear(const sd::Vec3& a, const sd::Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

TEST(MeshDamage, ImpactsDentVerticesByForceAndFalloff) {
    // The body stands at the origin; every impact strikes the point (0, 0, -1) with a normal
    // pointing at the body. Vertex 0 is 0.25 from the contact, vertex 1 right at the range (0.5),
    // vertex 2 beyond it.
    const sd::Vec3 contact(0, 0, -1);
    const std::vector<sd::Vec3> start = {{0.25f, 0, -1}, {0, 0.5f, -1}, {0, -0.6f, -1}};
    struct Case {
        const char* name;
        sd::Vec3 normal, velocity;
        float move;  // expected displacement of vertex 0, along +X (directly away from the contact)
    };
    const Case cases[] = {
        {"head-on 25: force 0.5, falloff 0.75", {0, 0, 1}, {0, 0, 25}, 0.375f},
        {"vertical 30 counts as 3: force 0.06", {0, 0, 1}, {0, -30, 0}, 0.06f * 0.75f},
        {"far too strong: force clamped to 1", {0, 0, 1}, {0, 0, 400}, 0.75f},
        {"normal pointing away: force 0", {0, 0, -1}, {0, 0, 25}, 0},
        {"glancing at 60 degrees: alignment 0.5", {0, 0.8660254f, 0.5f}, {0, 0, 50}, 0.375f},
    };
    for (const Case& c : cases) {
        sd::Engine e;
        sd::SceneObject& wall = e.createObject("Wall");
        Body b = makeBody(e, start);
        b.damage->onCollisionEnter(hit(&wall, contact, c.normal, c.velocity));
        expectNear(b.mesh().vertices[0], start[0] + sd::Vec3(c.move, 0, 0), c.name);
        EXPECT_EQ(b.mesh().vertices[1], start[1]) << c.name << ": a vertex at exactly the range stays";
        EXPECT_EQ(b.mesh().vertices[2], start[2]) << c.name;
        EXPECT_EQ(e.log().count("Collision Entered"), 1u) << c.name;
    }
}

TEST(MeshDamage, ForceIsClampedAndASecondImpactDentsFurther) {
    sd::Engine e;
    Body b = makeBody(e, {{0.25f, 0, 0}});
    b.damage->OnMeshForce(sd::Vec3(0, 0, 0), 3.0f);
    expectNear(b.mesh().vertices[0], {1.0f, 0, 0}, "force 3 works as 1: 0.75 away");
    // Now 1.0 from the origin: out of range. Strike again next to it.
    b.damage->OnMeshForce(sd::Vec4(0.9f, 0, 0, 1.0f));
    expectNear(b.mesh().vertices[0], {1.0f + 0.96f, 0, 0}, "dents add up (distance 0.1, falloff 0.96)");
}

TEST(MeshDamage, ConcreteChangesNothingNotEvenTheColliderOrTheLog) {
    sd::Engine e;
    sd::SceneObject& road = e.createObject("Road");
    road.setTag("Concrete");
    const std::vector<sd::Vec3> start = {{0, 0, -1}, {0.1f, 0, -1}};
    Body b = makeBody(e, start);
    sd::Collider& col = b.object->addCollider();
    col.shape = sd::ColliderShape::Mesh;
    col.mesh = b.object->meshFilter()->mesh;
    e.frame(kFrame);
    const auto version = b.mesh().version();
    b.damage->onCollisionEnter(hit(&road, {0, 0, -1}, {0, 0, 1}, {0, 0, 50}));
    EXPECT_EQ(b.mesh().vertices, start);
    EXPECT_EQ(b.mesh().version(), version);
    EXPECT_FALSE(e.log().contains("Collision Entered"));
}

TEST(MeshDamage, PushDirectionBlendsTowardsTheHorizontalWayIn) {
    sd::Engine e;
    // Contact above the body's centre; the vertex 0.2 to its side.
    const sd::Vec3 v0(0.2f, 0.3f, -1);
    Body b = makeBody(e, {v0});
    b.damage->impactDirManipulator = 1;
    b.damage->OnMeshForce(sd::Vec3(0, 0.3f, -1), 1);
    const sd::Vec3 moved = b.mesh().vertices[0] - v0;
    EXPECT_FLOAT_EQ(moved.y, 0) << "pushed horizontally, whatever the height of the contact";
    const sd::Vec3 way = glm::normalize(sd::Vec3(-0.2f, 0, 1));  // from the vertex to the centre, flattened
    expectNear(moved, way * 0.84f, "towards the body's position, falloff 1 - 0.04/0.25");

    // Half way: between straight away from the contact (+X) and the way in.
    sd::Engine e2;
    Body half = makeBody(e2, {v0});
    half.damage->impactDirManipulator = 0.5f;
    half.damage->OnMeshForce(sd::Vec3(0, 0.3f, -1), 1);
    const sd::Vec3 m2 = half.mesh().vertices[0] - v0;
    EXPECT_NEAR(glm::length(m2), 0.84f, 1e-5);
    const float a = glm::degrees(std::acos(glm::dot(glm::normalize(m2), sd::Vec3(1, 0, 0))));
    const float full = glm::degrees(std::acos(glm::dot(way, sd::Vec3(1, 0, 0))));
    EXPECT_NEAR(a, full / 2, 1e-2);
}

TEST(MeshDamage, VerticesAreScaledByTheBodyAndDisplacedInItsLocalFrame) {
    sd::Engine e;
    sd::SceneObject& o = e.createObject("Body");
    o.transform().setEulerAngles({0, 90, 0});  // +X of the body points to world -Z
    o.transform().setLocalScale({2, 2, 2});
    auto mesh = std::make_shared<sd::Mesh>();
    mesh->vertices = {{0.1f, 0, 0}};  // world (0, 0, -0.2)
    o.addMeshFilter().mesh = mesh;
    auto* d = o.add<game::MeshDamage>();
    e.frame(kFrame);
    d->OnMeshForce(sd::Vec3(0, 0, -0.5f), 1);  // 0.3 away: falloff 1 - 0.09/0.25 = 0.64, towards +Z
    // World +Z is the body's local -X; the displacement is not divided by the scale.
    expectNear(o.meshFilter()->mesh->vertices[0], {0.1f - 0.64f, 0, 0}, "local displacement");
}

TEST(MeshDamage, DentsOnlyItsOwnCopyOfASharedMeshAndOnlyActiveParts) {
    sd::Engine e;
    auto shared = std::make_shared<sd::Mesh>();
    shared->vertices = {{0, 0, 0.1f}};
    sd::SceneObject& body = e.createObject("Body");
    sd::SceneObject& part = e.createObject("Door", &body);
    sd::SceneObject& hidden = e.createObject("Spoiler", &body);
    sd::SceneObject& other = e.createObject("OtherCar");
    for (sd::SceneObject* o : {&part, &hidden, &other}) o->addMeshFilter().mesh = shared;
    hidden.setActive(false);
    auto* d = body.add<game::MeshDamage>();
    e.frame(kFrame);
    ASSERT_EQ(d->meshfilters.size(), 1u) << "the active part only";
    EXPECT_EQ(d->meshfilters[0].sceneObject(), &part);
    EXPECT_FLOAT_EQ(d->sqrDemRange, 0.25f);
    d->demolutionRange = 5;  // too late: the range was fixed at start
    d->OnMeshForce(sd::Vec3(0, 0, 0), 1);
    EXPECT_GT(part.meshFilter()->mesh->vertices[0].z, 0.1f);
    EXPECT_EQ(other.meshFilter()->mesh->vertices[0], sd::Vec3(0, 0, 0.1f));
    EXPECT_EQ(hidden.meshFilter()->mesh->vertices[0], sd::Vec3(0, 0, 0.1f));
    const sd::Vec3 dented = part.meshFilter()->mesh->vertices[0];  // now 0.94 from the origin
    d->OnMeshForce(sd::Vec3(0, 0, 0.94f - 0.6f), 1);
    EXPECT_EQ(part.meshFilter()->mesh->vertices[0], dented) << "0.6 away: beyond the range fixed at start";
}

// A square panel facing -Z at z = 5 (static mesh collider, exact triangles).
sd::SceneObject& makePanel(sd::Engine& e) {
    sd::SceneObject& o = e.createObject("Panel");
    o.transform().setPosition({0, 0, 5});
    auto mesh = std::make_shared<sd::Mesh>();
    mesh->vertices = {{-0.2f, -0.2f, 0}, {-0.2f, 0.2f, 0}, {0.2f, 0.2f, 0}, {0.2f, -0.2f, 0}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    o.addMeshFilter().mesh = mesh;
    sd::Collider& c = o.addCollider();
    c.shape = sd::ColliderShape::Mesh;
    c.mesh = mesh;
    return o;
}

TEST(MeshDamage, TheColliderIsRebuiltFromTheDentedMesh) {
    sd::Engine e;
    sd::SceneObject& panel = makePanel(e);
    auto* d = panel.add<game::MeshDamage>();
    e.frame(kFrame);
    sd::RaycastHit before;
    ASSERT_TRUE(e.physicsQueries().raycast({0, 0, 0}, {0, 0, 1}, 20, &before));
    EXPECT_NEAR(before.distance, 5, 1e-3);

    d->OnMeshForce(sd::Vec3(0, 0, 4.8f), 1);  // strike in front of the panel: its corners go back
    EXPECT_EQ(panel.collider()->mesh, panel.meshFilter()->mesh);
    sd::RaycastHit after;
    ASSERT_TRUE(e.physicsQueries().raycast({0, 0, 0}, {0, 0, 1}, 20, &after));
    EXPECT_GT(after.distance, 5.05f) << "the ray meets the dented shape at once";
}

// A real fall in the physics world: a body with a mesh collider drops onto a slab.
struct Drop {
    bool dented;
    std::size_t logLines;
};
Drop dropOnto(const char* slabTag) {
    sd::Engine e;
    sd::SceneObject& slab = e.createObject("Slab");
    slab.setTag(slabTag);
    sd::Collider& sc = slab.addCollider();
    sc.size = {10, 1, 10};
    sd::SceneObject& body = e.createObject("Body");
    body.transform().setPosition({0, 2.5f, 0});
    auto mesh = sd::makeBoxMesh({1, 1, 1});
    body.addMeshFilter().mesh = mesh;
    sd::Collider& bc = body.addCollider();
    bc.shape = sd::ColliderShape::Mesh;
    body.addRigidBody().mass = 1;
    auto* d = body.add<game::MeshDamage>();
    d->maxCollisionStrength = 0.05f;  // a short fall gives a full dent
    d->demolutionRange = 1;           // the box's corners are 0.71 from the middle of its face
    e.frame(kFrame);
    const std::vector<sd::Vec3> start = body.meshFilter()->mesh->vertices;
    for (int i = 0; i < 90; ++i) e.frame(kFrame);
    EXPECT_LT(body.transform().position().y, 1.2f) << "the body landed";
    return {body.meshFilter()->mesh->vertices != start, e.log().count("Collision Entered")};
}

TEST(MeshDamage, RealCollisionsDentExceptOnConcrete) {
    const Drop rock = dropOnto("Untagged");
    EXPECT_TRUE(rock.dented);
    EXPECT_GE(rock.logLines, 1u);
    const Drop road = dropOnto("Concrete");
    EXPECT_FALSE(road.dented);
    EXPECT_EQ(road.logLines, 0u);
}

}  // namespace
