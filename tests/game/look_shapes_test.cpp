// The game's own shapes registered by name beside the engine's plain shapes: the checkpoint gate
// (the cars have tests of their own, tests/game/look_car_models_test.cpp).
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

}  // namespace
