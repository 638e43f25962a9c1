// The game's own shapes: the vehicle bodies and the checkpoint gate, registered by name beside the
// engine's plain shapes.
#include <gtest/gtest.h>

#include "engine/render/RenderData.h"
#include "tests/support/MeshChecks.h"

namespace {

struct ShapeCase {
    const char* shape;
    sd::Vec3 size;
};

const ShapeCase kShapes[] = {
    {"gate", {8, 4, 0.5f}},
    {"car", {1.8f, 1.4f, 4}},
    {"sportscar", {1.9f, 1.1f, 4.4f}},
    {"pickup", {2, 1.7f, 5}},
};

class LookShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LookShape, FillsItsSizeCentredOnTheOrigin) {
    const ShapeCase& c = GetParam();
    auto mesh = sd::makeMeshByShape(c.shape, c.size);
    ASSERT_TRUE(mesh) << c.shape << " is registered";
    EXPECT_EQ(mesh->name, c.shape);
    sd::test::expectFillsExtentCentred(*mesh, c.size, c.shape);
}

TEST_P(LookShape, TrianglesFaceTheWayTheirNormalsPoint) {
    const ShapeCase& c = GetParam();
    auto mesh = sd::makeMeshByShape(c.shape, c.size);
    ASSERT_TRUE(mesh);
    sd::test::expectTrianglesFaceTheirNormals(*mesh, c.shape);
}

INSTANTIATE_TEST_SUITE_P(GameShapes, LookShape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.shape); });

// The paint takes the renderer's colour; glass, trim and lamps keep their own on every body.
TEST(LookShapes, VehicleBodiesKeepGlassUntintedAndPaintTinted) {
    for (const char* shape : {"car", "sportscar", "pickup"}) {
        auto body = sd::makeMeshByShape(shape, sd::Vec3(1.8f, 1.4f, 4));
        ASSERT_TRUE(body);
        int paint = 0, fixed = 0;
        for (const sd::Colour& c : body->colours) (c.a > 0.99f ? paint : fixed) += 1;
        EXPECT_GT(paint, 0) << shape;
        EXPECT_GT(fixed, 0) << shape;
    }
}

}  // namespace
