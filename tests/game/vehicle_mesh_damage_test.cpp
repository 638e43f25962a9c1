// The dent model: impact force, the dent's falloff and direction, "Concrete" surfaces, the rebuilt
// collider, and real collisions in a real physics world.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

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

// The dent visits vertices four at a time where the machine allows and one at a time for the rest.
// Both must give the bits the rule's one-at-a-time steps give, wherever a vertex sits in the array,
// and the bounds must be those of the dented vertices. The reference is the rule step by step
// (impactDirManipulator 0).
std::vector<sd::Vec3> dentedOneAtATime(const game::MeshDamage& d, const sd::SceneObject& part, std::vector<sd::Vec3> vs,
                                       const sd::Vec3& origin, float force) {
    const sd::Transform& self = d.object().transform();
    const sd::Transform& pt = part.transform();
    const sd::Vec3 scale = self.localScale();
    const glm::mat3 rot = glm::mat3_cast(pt.rotation());
    const sd::Vec3 c0 = rot[0] * scale.x, c1 = rot[1] * scale.y, c2 = rot[2] * scale.z;
    const sd::Vec3 base = pt.position() - origin;
    const sd::Quat toLocal = glm::inverse(self.rotation());
    for (sd::Vec3& v : vs) {
        const sd::Vec3 offset = base + c0 * v.x + c1 * v.y + c2 * v.z;
        const float d2 = glm::dot(offset, offset);
        if (!(d2 < d.sqrDemRange)) continue;
        const float falloff = 1.0f - sd::math::clamp01(d2 / d.sqrDemRange);
        const sd::Vec3 dir = offset;  // impactDirManipulator 0
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        const sd::Vec3 unit = len > 0.00001f ? dir / len : sd::Vec3(0);
        v = v + toLocal * (unit * (d.maxMoveDelta * sd::math::clamp01(force) * falloff));
    }
    return vs;
}

TEST(MeshDamage, TheDentGivesTheBitsOfTheRuleWhereverAVertexSits) {
    std::mt19937 rng(16);
    std::uniform_real_distribution<float> unit(-1, 1);
    int moved = 0;
    for (int round = 0; round < 24; ++round) {
        sd::Engine e;
        sd::SceneObject& car = e.createObject("Car");
        car.transform().setPosition({unit(rng) * 50, unit(rng) * 5, unit(rng) * 50});
        car.transform().setEulerAngles({unit(rng) * 180, unit(rng) * 180, unit(rng) * 180});
        // Uniform, stretched and mirrored bodies.
        const sd::Vec3 scales[] = {{1, 1, 1}, {1.5f, 0.7f, 2.2f}, {-1, 1, 1}};
        car.transform().setLocalScale(scales[round % 3]);
        sd::SceneObject& part = e.createObject("Shell", &car);
        part.transform().setLocalPosition({unit(rng), unit(rng), unit(rng)});
        part.transform().setLocalEulerAngles({unit(rng) * 90, unit(rng) * 90, 0});
        // Lengths around the four-at-a-time blocks, and one long mesh.
        const std::size_t count = round < 20 ? std::size_t(round) : 1003 + std::size_t(round);
        std::vector<sd::Vec3> vs(count);
        for (sd::Vec3& v : vs) v = sd::Vec3(unit(rng), unit(rng), unit(rng)) * 1.2f;
        part.addMeshFilter().mesh = std::make_shared<sd::Mesh>();
        part.meshFilter()->mesh->vertices = vs;
        auto* d = car.add<game::MeshDamage>();
        d->demolutionRange = 0.9f;
        e.frame(kFrame);
        sd::Mesh* mesh = part.meshFilter()->mesh.get();
        // Strike near a vertex of the shell, so some fall in range and some just outside.
        const sd::Vec3 jitter = sd::Vec3(unit(rng), unit(rng), unit(rng)) * 0.3f;
        const sd::Vec3 origin =
            count ? part.transform().position() + part.transform().rotation() * (vs[count / 2] * scales[round % 3]) + jitter
                  : jitter;
        const float force = 0.3f + 0.7f * std::fabs(unit(rng));
        const std::vector<sd::Vec3> expected = dentedOneAtATime(*d, part, vs, origin, force);
        d->OnMeshForce(origin, force);
        const std::vector<sd::Vec3>& got = mesh->vertices;
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got.empty() || std::memcmp(got.data(), expected.data(), got.size() * sizeof(sd::Vec3)) == 0) << "round " << round;
        for (std::size_t i = 0; i < count; ++i) moved += got[i] != vs[i];
        sd::Mesh recount = *mesh;
        recount.recalculateBounds();
        EXPECT_EQ(mesh->bounds().min, recount.bounds().min) << "round " << round;
        EXPECT_EQ(mesh->bounds().max, recount.bounds().max) << "round " << round;
    }
    EXPECT_GT(moved, 100) << "the strikes reached vertices";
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
