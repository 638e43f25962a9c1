/*
 * Compares a mesh's bounds with a requested size and its triangles' winding with its normals,
 * reporting failures through GoogleTest under the caller's label.
 */
#include "tests/support/MeshChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sd::test {

void expectFillsExtentCentred(const Mesh& mesh, const Vec3& extent, const std::string& label) {
    const Bounds& b = mesh.bounds();
    for (int axis = 0; axis < 3; ++axis) {
        if (extent[axis] == 0) continue;
        EXPECT_NEAR(b.size()[axis], extent[axis], 1e-3f) << label << " axis " << axis;
        EXPECT_NEAR(b.center()[axis], 0, 1e-3f) << label << " axis " << axis;
    }
}

void expectTrianglesFaceTheirNormals(const Mesh& mesh, const std::string& label) {
    // The sizes are asserted first because the loop below indexes normals by vertex number.
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << label;
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size()) << label;
    ASSERT_EQ(mesh.colours.size(), mesh.vertices.size()) << label;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        ASSERT_LT(std::max({a, b, c}), mesh.vertices.size()) << label;
        const Vec3 geometric = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        // A triangle with no area, as where vertices meet at a pole, has no direction to compare.
        if (glm::length(geometric) < 1e-9f) continue;
        // Only the sign of the dot product matters, so the sum needs no normalising.
        const Vec3 shading = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        EXPECT_GT(glm::dot(geometric, shading), 0) << label << " triangle " << i / 3;
    }
}

}  // namespace sd::test
