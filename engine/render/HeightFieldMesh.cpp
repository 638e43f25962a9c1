#include "engine/render/HeightFieldMesh.h"

#include <algorithm>

namespace sd {

std::shared_ptr<Mesh> makeHeightFieldMesh(const HeightField& field, int column0, int row0, int column1, int row1,
                                          float metresPerRepeat) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "heightfield";
    if (!field.valid()) return mesh;
    column0 = std::clamp(column0, 0, field.columns - 1);
    column1 = std::clamp(column1, column0, field.columns - 1);
    row0 = std::clamp(row0, 0, field.rows - 1);
    row1 = std::clamp(row1, row0, field.rows - 1);
    const int w = column1 - column0 + 1, h = row1 - row0 + 1;
    if (w < 2 || h < 2) return mesh;
    const float repeat = metresPerRepeat > 0 ? metresPerRepeat : 1;
    mesh->vertices.reserve(std::size_t(w * h));
    mesh->normals.reserve(std::size_t(w * h));
    mesh->uvs.reserve(std::size_t(w * h));
    for (int r = row0; r <= row1; ++r)
        for (int c = column0; c <= column1; ++c) {
            const Vec3 p = field.vertex(c, r);
            mesh->vertices.push_back(p);
            mesh->normals.push_back(field.vertexNormal(c, r));
            mesh->uvs.push_back(Vec2(p.x, p.z) / repeat);
        }
    mesh->colours.assign(mesh->vertices.size(), Colour{1, 1, 1, 1});
    mesh->indices.reserve(std::size_t((w - 1) * (h - 1) * 6));
    auto id = [&](int c, int r) { return std::uint32_t((r - row0) * w + (c - column0)); };
    // Clockwise seen from above (+Y), split along the (c + 1, r) - (c, r + 1) diagonal as the
    // collider is: X right and Z forward, so (c, r) -> (c, r + 1) -> (c + 1, r) turns clockwise.
    for (int r = row0; r < row1; ++r)
        for (int c = column0; c < column1; ++c) {
            mesh->indices.insert(mesh->indices.end(), {id(c, r), id(c, r + 1), id(c + 1, r)});
            mesh->indices.insert(mesh->indices.end(), {id(c + 1, r), id(c, r + 1), id(c + 1, r + 1)});
        }
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace sd
