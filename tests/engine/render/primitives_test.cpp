#include <algorithm>
#include <gtest/gtest.h>

#include "engine/render/RenderData.h"
#include "tests/support/MeshChecks.h"

namespace sd {
namespace {

struct ShapeCase {
    const char* shape;
    Vec3 size;
    Vec3 expectedExtent;  // bounds size
};

const ShapeCase kShapes[] = {
    {"box", {2, 1, 4}, {2, 1, 4}},
    {"ramp", {3, 1, 5}, {3, 1, 5}},
    {"cylinder", {2, 3, 2}, {2, 3, 2}},
    {"sphere", {2, 2, 2}, {2, 2, 2}},
    {"plane", {10, 0, 6}, {10, 0, 6}},
    {"wheel", {0.3f, 0.7f, 0}, {0, 0.7f, 0.7f}},  // x checked separately: hub caps stand proud
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, FillsItsSizeCentredOnTheOrigin) {
    const ShapeCase& c = GetParam();
    auto mesh = makeMeshByShape(c.shape, c.size);
    ASSERT_TRUE(mesh);
    test::expectFillsExtentCentred(*mesh, c.expectedExtent, c.shape);
}

TEST_P(ShapeTest, TrianglesFaceTheWayTheirNormalsPoint) {
    const ShapeCase& c = GetParam();
    auto mesh = makeMeshByShape(c.shape, c.size);
    ASSERT_TRUE(mesh);
    test::expectTrianglesFaceTheirNormals(*mesh, c.shape);
}

INSTANTIATE_TEST_SUITE_P(AllShapes, ShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.shape); });

// Convex shapes: every face looks away from the centre.
TEST(Primitives, ConvexShapesFaceOutward) {
    for (const char* shape : {"box", "cylinder", "sphere", "ramp"}) {
        auto mesh = makeMeshByShape(shape, Vec3(2, 2, 2));
        const Vec3 centre = shape == std::string("ramp") ? Vec3(0, -0.4f, 0.4f) : Vec3(0);
        for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vec3& a = mesh->vertices[mesh->indices[i]];
            const Vec3& b = mesh->vertices[mesh->indices[i + 1]];
            const Vec3& c = mesh->vertices[mesh->indices[i + 2]];
            const Vec3 n = glm::cross(b - a, c - a);
            if (glm::length(n) < 1e-9f) continue;
            EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - centre), 0) << shape << " triangle " << i / 3;
        }
    }
}

TEST(Primitives, RampRisesTowardForward) {
    auto ramp = makeRampMesh(Vec3(2, 1, 4));
    for (const Vec3& v : ramp->vertices)
        if (v.y > 0.49f) {
            EXPECT_NEAR(v.z, 2.0f, 1e-4f);  // the high edge is at +Z
        }
}

std::shared_ptr<Mesh> buildTestPost(const Vec3& size) {
    auto mesh = makeBoxMesh(Vec3(size.x, size.y * 2, size.z));
    mesh->name = "test-post";
    return mesh;
}
SD_REGISTER_MESH_SHAPE("test-post", &buildTestPost);

// The engine's plain shapes; a game's own (vehicle bodies, gates) are the game's, tested with it.
// A game's own shape, registered by name, is built like the engine's and listed with them.
TEST(Primitives, RegisteredShapeIsBuiltByName) {
    auto mesh = makeMeshByShape("test-post", Vec3(1, 1, 1));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, "test-post");
    EXPECT_NEAR(mesh->bounds().size().y, 2.0f, 1e-4f);
    const auto& names = meshShapeNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "test-post"), names.end());
    EXPECT_EQ(names.front(), "box");  // the engine's own shapes come first in error messages
}

TEST(Primitives, UnknownShapeIsNull) {
    EXPECT_EQ(makeMeshByShape("Box", Vec3(1)), nullptr);
    EXPECT_EQ(makeMeshByShape("", Vec3(1)), nullptr);
    for (const std::string& name : meshShapeNames()) EXPECT_NE(makeMeshByShape(name, Vec3(1)), nullptr) << name;
}

TEST(Mesh, RecalculateNormalsSmoothsSharedVerticesAndSkipsBadIndices) {
    Mesh m;
    // Two triangles folded along the X axis, sharing vertices 0 and 1; one bad triangle.
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    m.indices = {0, 2, 1, 0, 1, 3, 0, 1, 99};
    const auto before = m.version();
    m.recalculateNormals();
    ASSERT_EQ(m.normals.size(), 4u);
    EXPECT_NEAR(glm::length(m.normals[0]), 1, 1e-5f);
    EXPECT_NEAR(m.normals[2].y, 1, 1e-5f);   // only the flat triangle: +Y
    EXPECT_NEAR(m.normals[3].z, 1, 1e-5f);   // only the upright one: +Z
    EXPECT_GT(m.normals[0].y, 0.5f);         // shared: between the two
    EXPECT_GT(m.normals[0].z, 0.5f);
    EXPECT_GT(m.version(), before);
}

TEST(Mesh, RecalculateBoundsFollowsEditedVertices) {
    auto m = makeBoxMesh(Vec3(2));
    m->vertices[0] = Vec3(0, 5, 0);
    m->recalculateBounds();
    EXPECT_FLOAT_EQ(m->bounds().max.y, 5);
    Mesh empty;
    empty.recalculateBounds();
    EXPECT_EQ(empty.bounds().size(), Vec3(0));
}

TEST(MeshFilter, MakeUniqueCopiesOnlyASharedMesh) {
    MeshFilter a, b;
    a.mesh = makeBoxMesh(Vec3(1));
    b.mesh = a.mesh;
    Mesh& own = b.makeUnique();
    EXPECT_NE(&own, a.mesh.get());
    own.vertices[0] = Vec3(9);
    EXPECT_NE(a.mesh->vertices[0], Vec3(9));  // the template is untouched
    EXPECT_EQ(&b.makeUnique(), &own);          // already unique: no second copy
    MeshFilter none;
    EXPECT_TRUE(none.makeUnique().vertices.empty());
}

}  // namespace
}  // namespace sd
