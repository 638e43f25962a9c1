/*
 * Collects vertices and triangles for meshes built in code. Callers add vertices, keep the
 * returned indices and join them with triangle(), quad() or stitch(); flatQuad() and box() do both
 * steps themselves. Everything ends in triangle(), which settles the winding from an outward
 * direction, so callers needn't order corners clockwise or otherwise. finish() hands the mesh
 * over.
 */
#include "game/world/SurfaceMesh.h"

#include <algorithm>
#include <utility>

namespace game {

using sd::Vec2;
using sd::Vec3;

SurfaceMesh::SurfaceMesh(std::string name) : mesh_(std::make_shared<sd::Mesh>()) { mesh_->name = std::move(name); }

// Grows all four arrays together, so one index serves them all.
std::uint32_t SurfaceMesh::vertex(const Vec3& p, const Vec3& n, const sd::Colour& c, const Vec2& uv) {
    mesh_->vertices.push_back(p);
    mesh_->normals.push_back(n);
    mesh_->colours.push_back(c);
    mesh_->uvs.push_back(uv);
    return std::uint32_t(mesh_->vertices.size() - 1);
}

// The cross product must point the same way as `outward`; if not, two corners are swapped, so 0,
// 1, 2 is stored as 0, 2, 1. `outward` needn't be of unit length.
void SurfaceMesh::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    const auto& v = mesh_->vertices;
    const Vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
    if (glm::dot(n, n) < 1e-14f) return;  // degenerate: a collapsed edge
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
}

// Corners go round the edge in order. If a and b coincide, the first triangle is dropped and the
// second still fills the shape.
void SurfaceMesh::quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vec3& outward) {
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
}

// Both rows must run across in the same direction. The summed normals decide which way each quad
// faces, and surplus vertices in the longer row are ignored.
void SurfaceMesh::stitch(const std::vector<std::uint32_t>& row, const std::vector<std::uint32_t>& next) {
    const auto& n = mesh_->normals;
    for (std::size_t i = 0; i + 1 < row.size() && i + 1 < next.size(); ++i) {
        const Vec3 out = n[row[i]] + n[row[i + 1]] + n[next[i]] + n[next[i + 1]];
        quad(row[i], row[i + 1], next[i + 1], next[i], out);
    }
}

// Has four vertices of its own, so the shading stays flat and edges sharp.
void SurfaceMesh::flatQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward,
                           const sd::Colour& colour, float repeat) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, outward) < 0) n = -n;
    const float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    // uv axes in the quad's plane: along a->b and across.
    const Vec3 u = glm::normalize(b - a);
    // With a repeat of 2, a 3 m edge from a to b runs from 0 to 1.5 in u.
    const Vec3 w = glm::cross(n, u);
    auto uv = [&](const Vec3& p) { return Vec2(glm::dot(p - a, u), glm::dot(p - a, w)) / std::max(repeat, 1e-3f); };
    const std::uint32_t ia = vertex(a, n, colour, uv(a)), ib = vertex(b, n, colour, uv(b)), ic = vertex(c, n, colour, uv(c)),
                        id = vertex(d, n, colour, uv(d));
    quad(ia, ib, ic, id, n);
}

// `size` is the full extent, halved here. Six separate faces give each corner three normals.
void SurfaceMesh::box(const Vec3& centre, const Vec3& size, const sd::Quat& rotation, const sd::Colour& colour) {
    const Vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return centre + rotation * Vec3(x * h.x, y * h.y, z * h.z); };
    const Vec3 X = rotation * Vec3(1, 0, 0), Y = rotation * Vec3(0, 1, 0), Z = rotation * Vec3(0, 0, 1);
    flatQuad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), -Y, colour);
    flatQuad(p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), Y, colour);
    flatQuad(p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), -Z, colour);
    flatQuad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), Z, colour);
    flatQuad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), -X, colour);
    flatQuad(p(1, -1, -1), p(1, -1, 1), p(1, 1, 1), p(1, 1, -1), X, colour);
}

// Starts an empty mesh of the same name, so indices from before no longer apply.
std::shared_ptr<sd::Mesh> SurfaceMesh::finish() {
    mesh_->recalculateBounds();
    auto out = std::move(mesh_);
    mesh_ = std::make_shared<sd::Mesh>();
    mesh_->name = out->name;
    return out;
}

// Alpha is kept, so an untinted colour stays untinted.
sd::Colour shade(const sd::Colour& c, float factor) {
    return sd::Colour{std::clamp(c.r * factor, 0.0f, 1.0f), std::clamp(c.g * factor, 0.0f, 1.0f),
                      std::clamp(c.b * factor, 0.0f, 1.0f), c.a};
}

}  // namespace game
