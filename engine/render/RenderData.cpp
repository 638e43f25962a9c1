/*
 * Derives a mesh's bounds and normals from its vertices and triangles, raising its version each
 * time, and gives a filter a mesh it can edit without changing other holders' copies.
 */
#include "engine/render/RenderData.h"

#include <limits>

namespace sd {

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds{};
    } else {
        // Starts inside out, so the first vertex sets both corners.
        Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (const Vec3& v : vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        bounds_ = Bounds{lo, hi};
    }
    markChanged();
}

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= n || b >= n || c >= n) continue;
        // Unnormalised: the cross product's length is twice the area, which weights the sum.
        const Vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vec3& v : normals) {
        const float len = glm::length(v);
        // A vertex in no triangle, or whose faces cancel out, points up instead of dividing by
        // zero.
        v = len > 1e-12f ? v / len : Vec3(0, 1, 0);
    }
    markChanged();
}

Mesh& MeshFilter::makeUnique() {
    farMesh.reset();  // an edited mesh has no coarser copy
    // A mesh held by this filter alone is edited in place; only a shared one is copied.
    if (!mesh)
        mesh = std::make_shared<Mesh>();
    else if (mesh.use_count() > 1)
        mesh = std::make_shared<Mesh>(*mesh);
    return *mesh;
}

}  // namespace sd
