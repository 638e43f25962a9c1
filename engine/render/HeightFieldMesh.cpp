/*
 * Samples a rectangle of a height field into a triangle mesh, optionally thinned and with skirts
 * along its edges. The kept grid lines are chosen first, then the surface vertices are added row
 * by row, and triangles refer to them by position in that order. Skirt vertices are appended
 * afterwards, so they leave the surface indices untouched.
 */
#include "engine/render/HeightFieldMesh.h"

#include <algorithm>
#include <vector>

namespace sd {

std::shared_ptr<Mesh> makeHeightFieldMesh(const HeightField& field, int column0, int row0, int column1, int row1,
                                          float metresPerRepeat, int step, float skirt) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "heightfield";
    if (!field.valid()) return mesh;
    // Each end is clamped against its start as well, so a reversed range shrinks to a single line
    // and yields the empty mesh below.
    column0 = std::clamp(column0, 0, field.columns - 1);
    column1 = std::clamp(column1, column0, field.columns - 1);
    row0 = std::clamp(row0, 0, field.rows - 1);
    row1 = std::clamp(row1, row0, field.rows - 1);
    step = std::max(step, 1);
    // The grid lines kept: every step-th from the first, and the last.
    auto lines = [step](int from, int to) {
        std::vector<int> at;
        // From 0 to 10 with step 4 this keeps 0, 4, 8 and 10. The last gap may be shorter than the
        // step, and `to` is not added twice because the loop stops before it.
        for (int i = from; i < to; i += step) at.push_back(i);
        at.push_back(to);
        return at;
    };
    const std::vector<int> columns = lines(column0, column1), rows = lines(row0, row1);
    const int w = int(columns.size()), h = int(rows.size());
    if (w < 2 || h < 2) return mesh;
    const float repeat = metresPerRepeat > 0 ? metresPerRepeat : 1;
    mesh->vertices.reserve(std::size_t(w * h));
    mesh->normals.reserve(std::size_t(w * h));
    mesh->uvs.reserve(std::size_t(w * h));
    auto add = [&](int c, int r, float drop) {
        const Vec3 p = field.vertex(c, r);
        mesh->vertices.push_back(p - Vec3(0, drop, 0));
        mesh->normals.push_back(field.vertexNormal(c, r));
        // Taken from the field position, not from the part's own corner, so the texture runs on
        // across neighbouring parts and does not depend on `step`.
        mesh->uvs.push_back(Vec2(p.x, p.z) / repeat);
        return std::uint32_t(mesh->vertices.size() - 1);
    };
    for (int r : rows)
        for (int c : columns) add(c, r, 0);
    mesh->indices.reserve(std::size_t((w - 1) * (h - 1) * 6));
    // Holds only for surface vertices, which were added first, w to a row; with w = 3, column 1 of
    // row 2 is vertex 7.
    auto id = [&](int i, int j) { return std::uint32_t(j * w + i); };
    // Clockwise seen from above (+Y), split along the (c + 1, r) - (c, r + 1) diagonal as the
    // collider is: X right and Z forward, so (c, r) -> (c, r + 1) -> (c + 1, r) turns clockwise.
    for (int j = 0; j + 1 < h; ++j)
        for (int i = 0; i + 1 < w; ++i) {
            mesh->indices.insert(mesh->indices.end(), {id(i, j), id(i, j + 1), id(i + 1, j)});
            mesh->indices.insert(mesh->indices.end(), {id(i + 1, j), id(i, j + 1), id(i + 1, j + 1)});
        }
    if (skirt > 0) {
        // Along each edge, a strip from the edge down, wound both ways.
        auto hang = [&](const std::vector<std::pair<int, int>>& edge) {
            for (std::size_t k = 0; k + 1 < edge.size(); ++k) {
                const auto [i0, j0] = edge[k];
                const auto [i1, j1] = edge[k + 1];
                const std::uint32_t a = id(i0, j0), b = id(i1, j1);
                // The top of the strip reuses the surface vertices, so no crack can open there.
                // The lower ones are new for each segment and copy the normal and texture
                // coordinates of the vertex above, so the skirt is shaded like the edge it hangs
                // from.
                const std::uint32_t a2 = add(columns[std::size_t(i0)], rows[std::size_t(j0)], skirt);
                const std::uint32_t b2 = add(columns[std::size_t(i1)], rows[std::size_t(j1)], skirt);
                mesh->indices.insert(mesh->indices.end(), {a, b, a2, b, b2, a2, a, a2, b, b, a2, b2});
            }
        };
        std::vector<std::pair<int, int>> south, north, west, east;
        for (int i = 0; i < w; ++i) south.push_back({i, 0}), north.push_back({i, h - 1});
        for (int j = 0; j < h; ++j) west.push_back({0, j}), east.push_back({w - 1, j});
        for (const auto* edge : {&south, &north, &west, &east}) hang(*edge);
    }
    // Done after the skirts, so that every vertex gets a colour.
    mesh->colours.assign(mesh->vertices.size(), Colour{1, 1, 1, 1});
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace sd
