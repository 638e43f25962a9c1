// A landscape's ground as a grid of heights, through the real engine and real Bullet: the collider
// stands where the data says (rays from above land on HeightField::heightAt, with its normal),
// wherever the object is; the drawn mesh is the same surface; a ball rolls down its slope and rests
// in its hollow; bad data is an error, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/HeightField.h"
#include "engine/physics/Physics.h"
#include "engine/render/HeightFieldMesh.h"
#include "tests/support/MeshChecks.h"

namespace {

using sd::Vec3;

// Rolling ground with a hollow at (12, 9): no two cells alike, so a wrong diagonal or an offset shows.
std::shared_ptr<sd::HeightField> bumpyField(float base = 3) {
    auto f = std::make_shared<sd::HeightField>(13, 10, 2.0f);
    for (int r = 0; r < f->rows; ++r)
        for (int c = 0; c < f->columns; ++c) {
            const float x = float(c) * f->spacing - 12, z = float(r) * f->spacing - 9;
            f->at(c, r) = base + 0.02f * (x * x + z * z) + 0.6f * std::sin(float(c) * 1.7f) * std::cos(float(r) * 1.3f);
        }
    return f;
}

sd::SceneObject& ground(sd::Engine& e, std::shared_ptr<sd::HeightField> field, Vec3 at) {
    sd::SceneObject& o = e.createObject("ground");
    o.transform().setPosition(at);
    sd::Collider& c = o.addCollider();
    c.shape = sd::ColliderShape::HeightField;
    c.heightField = std::move(field);
    return o;
}

TEST(HeightFieldCollider, RaysFromAboveLandOnTheGridsTrianglesWhereverTheObjectStands) {
    for (const Vec3 at : {Vec3(0), Vec3(-40, 7.5f, 120)}) {
        sd::Engine e;
        auto field = bumpyField();
        sd::SceneObject& o = ground(e, field, at);
        int probes = 0;
        for (float x = 0.3f; x < field->width(); x += 1.37f)
            for (float z = 0.2f; z < field->length(); z += 1.19f) {
                sd::RaycastHit hit;
                ASSERT_TRUE(e.physics().raycast(at + Vec3(x, 50, z), {0, -1, 0}, 100, &hit)) << x << ", " << z;
                EXPECT_NEAR(hit.point.y - at.y, field->heightAt(x, z), 2e-3f) << "at " << x << ", " << z;
                // Away from the cells' edges and diagonals, where two triangles meet, the normal is the triangle's.
                const float u = std::fmod(x, field->spacing) / field->spacing, v = std::fmod(z, field->spacing) / field->spacing;
                if (std::min({u, v, 1 - u, 1 - v, std::abs(u + v - 1)}) > 0.02f) {
                    EXPECT_GT(glm::dot(hit.normal, field->normalAt(x, z)), 0.9999f) << "at " << x << ", " << z;
                }
                EXPECT_EQ(hit.object.get(), &o);
                ++probes;
            }
        EXPECT_GT(probes, 100);
        sd::RaycastHit hit;
        EXPECT_FALSE(e.physics().raycast(at + Vec3(-3, 50, 5), {0, -1, 0}, 100, &hit)) << "the grid ends at its edge";
    }
}

TEST(HeightFieldCollider, ABallRollsDownIntoTheHollowAndRestsOnTheSurface) {
    sd::Engine e;
    auto field = std::make_shared<sd::HeightField>(21, 21, 2.0f);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c) field->at(c, r) = 0.06f * float((c - 10) * (c - 10) + (r - 10) * (r - 10));
    ground(e, field, Vec3(0));
    sd::SceneObject& ball = e.createObject("ball");
    ball.transform().setPosition({30, 8, 22});
    ball.addCollider().shape = sd::ColliderShape::Sphere;
    ball.collider()->radius = 0.5f;
    ball.collider()->friction = 0.8f;
    ball.addRigidBody().mass = 2;
    ball.rigidBody()->angularDrag = 1;
    for (int i = 0; i < 60 * 50; ++i) e.frame(0.02f);
    const Vec3 p = ball.transform().position();
    EXPECT_LT(std::hypot(p.x - 20, p.z - 20), 2.0f) << "down in the hollow: " << p.x << ", " << p.z;
    EXPECT_NEAR(p.y, field->heightAt(p.x, p.z) + 0.5f, 0.05f) << "resting on the surface";
}

TEST(HeightFieldCollider, BadDataIsAnErrorNamingTheObject) {
    struct Case {
        const char* label;
        std::shared_ptr<sd::HeightField> field;
        bool rigidBody;
        const char* says;
    };
    auto flat = std::make_shared<sd::HeightField>(1, 5, 1.0f);
    auto holed = bumpyField();
    holed->heights[7] = std::nanf("");
    const Case cases[] = {{"no heights", nullptr, false, "without heights"},
                          {"one column", flat, false, "at least 2 x 2"},
                          {"a hole", holed, false, "finite"},
                          {"on a rigid body", bumpyField(), true, "static only"}};
    for (const Case& c : cases) {
        sd::Engine e;
        sd::SceneObject& o = ground(e, c.field, Vec3(0));
        if (c.rigidBody) o.addRigidBody();
        e.frame(0.02f);
        bool said = false;
        for (const std::string& line : e.log().lines())
            said = said || (line.find("'ground'") != std::string::npos && line.find(c.says) != std::string::npos);
        EXPECT_TRUE(said) << c.label;
        sd::RaycastHit hit;
        EXPECT_FALSE(e.physics().raycast({5, 50, 5}, {0, -1, 0}, 100, &hit)) << c.label;
    }
}

TEST(HeightFieldMesh, IsTheColliderSurfaceSplitIntoPartsThatMeetWithoutSeams) {
    auto field = bumpyField();
    // Two parts sharing the column 6: each triangle's middle lies on the collided surface.
    for (auto [c0, c1] : {std::pair{0, 6}, std::pair{6, 12}}) {
        const auto mesh = sd::makeHeightFieldMesh(*field, c0, 0, c1, field->rows - 1, 4);
        const std::string label = "columns " + std::to_string(c0) + ".." + std::to_string(c1);
        sd::test::expectTrianglesFaceTheirNormals(*mesh, label);
        ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size()) << label;
        EXPECT_EQ(mesh->indices.size(), std::size_t(6 * (c1 - c0) * (field->rows - 1))) << label;
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vec3 mid = (mesh->vertices[mesh->indices[i]] + mesh->vertices[mesh->indices[i + 1]] +
                              mesh->vertices[mesh->indices[i + 2]]) / 3.0f;
            ASSERT_NEAR(mid.y, field->heightAt(mid.x, mid.z), 1e-4f) << label << " triangle " << i / 3;
        }
        for (std::size_t v = 0; v < mesh->vertices.size(); ++v) {
            EXPECT_NEAR(mesh->uvs[v].x * 4, mesh->vertices[v].x, 1e-4f);
            EXPECT_NEAR(mesh->uvs[v].y * 4, mesh->vertices[v].z, 1e-4f);
            if (mesh->vertices[v].x == 12.0f) {  // the shared column: the same normal from both parts
                const int r = int(std::lround(mesh->vertices[v].z / field->spacing));
                EXPECT_EQ(mesh->normals[v], field->vertexNormal(6, r));
            }
        }
    }
}

TEST(HeightFieldMesh, ACoarseCopyKeepsEveryOtherGridLineAndHangsASkirtFromItsEdges) {
    auto field = bumpyField();  // 13 x 10 vertices: the last row (9) is odd and must be kept
    constexpr float kSkirt = 1.5f;
    const auto coarse = sd::makeHeightFieldMesh(*field, 0, 0, 12, 9, 4, 2, kSkirt);
    const int columns = 7, rows = 6;  // 0, 2 .. 12 and 0, 2, 4, 6, 8, 9
    const std::size_t surface = std::size_t(columns * rows);
    ASSERT_GE(coarse->vertices.size(), surface);
    ASSERT_EQ(coarse->normals.size(), coarse->vertices.size());
    ASSERT_EQ(coarse->colours.size(), coarse->vertices.size());
    // The surface: grid points of the field, its triangles on the field's kept corners.
    for (std::size_t v = 0; v < surface; ++v) {
        const Vec3& p = coarse->vertices[v];
        const int c = int(std::lround(p.x / field->spacing)), r = int(std::lround(p.z / field->spacing));
        EXPECT_TRUE(c % 2 == 0 && (r % 2 == 0 || r == 9)) << "vertex " << v << " at column " << c << ", row " << r;
        EXPECT_FLOAT_EQ(p.y, field->vertex(c, r).y);
    }
    const std::size_t surfaceIndices = std::size_t(6 * (columns - 1) * (rows - 1));
    ASSERT_GT(coarse->indices.size(), surfaceIndices);
    // The skirt: each vertex below it hangs exactly kSkirt under an edge vertex of the surface.
    const float far = 12 * field->spacing, deep = 9 * field->spacing;
    for (std::size_t v = surface; v < coarse->vertices.size(); ++v) {
        const Vec3& p = coarse->vertices[v];
        const bool onEdge = p.x == 0 || p.z == 0 || std::abs(p.x - far) < 1e-4f || std::abs(p.z - deep) < 1e-4f;
        EXPECT_TRUE(onEdge) << "skirt vertex " << v << " not under an edge";
        EXPECT_NEAR(p.y, field->heightAt(p.x, p.z) - kSkirt, 1e-4f) << "skirt vertex " << v;
    }
    // Both ways round along all four edges: two triangles each way per edge segment.
    const std::size_t segments = 2 * (columns - 1) + 2 * (rows - 1);
    EXPECT_EQ(coarse->indices.size(), surfaceIndices + segments * 12);
    EXPECT_LT(coarse->indices.size(), sd::makeHeightFieldMesh(*field, 0, 0, 12, 9, 4)->indices.size());
}

}  // namespace
