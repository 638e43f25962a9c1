/*
 * Assembles a mesh from blocks and cylinders with normals and colours, adding no texture
 * coordinates. Shapes are broken down into vertex() and triangle() calls, and each supplies an
 * outward direction from which triangle() settles the winding, so corners may be listed either way
 * round. All calls append to one shared mesh, and finish() must come last because it computes the
 * bounds.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace sd {

MeshBuilder::MeshBuilder(std::string name) : mesh_(std::make_shared<Mesh>()) { mesh_->name = std::move(name); }

std::uint32_t MeshBuilder::vertex(const Vec3& p, const Vec3& n, const Colour& c) {
    // `p` may refer to an element of this same vector, as it does for the cylinder's rim, so it
    // must not be read after this push, which can move the storage.
    mesh_->vertices.push_back(p);
    mesh_->normals.push_back(n);
    mesh_->colours.push_back(c);
    return std::uint32_t(mesh_->vertices.size() - 1);
}

void MeshBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
    const auto& v = mesh_->vertices;
    // For (0,0,0), (1,0,0), (0,0,1) the cross product is (0,-1,0); with outward up the dot product
    // is -1, so b and c change places.
    if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), outward) < 0) std::swap(b, c);
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
}

// Needs at least three corners, flat and convex, listed in order around the edge. The normal comes
// from the first three alone, so if those lie on one line the whole face is dropped. Vertices are
// not shared with other faces, which keeps the edges hard.
void MeshBuilder::face(std::initializer_list<Vec3> corners, const Vec3& outward, const Colour& c) {
    std::vector<Vec3> p(corners);
    Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
    if (glm::dot(n, outward) < 0) n = -n;
    const float len = glm::length(n);
    if (len < 1e-12f) return;  // degenerate (a collapsed edge of a tapered block)
    n /= len;
    std::vector<std::uint32_t> ids;
    for (const Vec3& q : p) ids.push_back(vertex(q, n, c));
    // A fan from the first corner: four corners give (0,1,2) and (0,2,3).
    for (std::size_t i = 1; i + 1 < ids.size(); ++i) triangle(ids[0], ids[i], ids[i + 1], n);
}

// Corners 0 to 3 go round the bottom and 4 to 7 stand above them in the same order. Each face's
// outward direction runs from the centre of the block to the middle of the face, which holds for
// convex blocks.
void MeshBuilder::block(const std::array<Vec3, 8>& k, const Colour& c) {
    Vec3 centre(0);
    for (const Vec3& q : k) centre += q;
    centre /= 8.0f;
    auto quad = [&](int a, int b, int cc, int d) {
        const Vec3 mid = (k[a] + k[b] + k[cc] + k[d]) * 0.25f;
        face({k[a], k[b], k[cc], k[d]}, mid - centre, c);
    };
    quad(0, 1, 2, 3);  // bottom
    quad(4, 5, 6, 7);  // top
    quad(0, 1, 5, 4);  // back (-z)
    quad(3, 2, 6, 7);  // front (+z)
    quad(0, 3, 7, 4);  // left (-x)
    quad(1, 2, 6, 5);  // right (+x)
}

void MeshBuilder::box(const Vec3& lo, const Vec3& hi, const Colour& c) {
    block({Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, lo.y, hi.z), Vec3(lo.x, lo.y, hi.z),
           Vec3(lo.x, hi.y, lo.z), Vec3(hi.x, hi.y, lo.z), Vec3(hi.x, hi.y, hi.z), Vec3(lo.x, hi.y, hi.z)},
          c);
}

// Insets move only the top corners. With x from 0 to 2 and insetX 1, the top closes to a ridge at
// x = 1 and face() drops the top quad. The corners are returned so that callers can build on them.
std::array<Vec3, 8> MeshBuilder::taperedBlock(const Vec3& lo, const Vec3& hi, float insetX, float insetBack,
                                              float insetFront, const Colour& c) {
    const std::array<Vec3, 8> k{Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, lo.y, hi.z), Vec3(lo.x, lo.y, hi.z),
                                Vec3(lo.x + insetX, hi.y, lo.z + insetBack), Vec3(hi.x - insetX, hi.y, lo.z + insetBack),
                                Vec3(hi.x - insetX, hi.y, hi.z - insetFront), Vec3(lo.x + insetX, hi.y, hi.z - insetFront)};
    block(k, c);
    return k;
}

void MeshBuilder::cylinder(const Vec3& centre, const Vec3& axis, float radius, float length, int segments,
                           const Colour& side, const Colour& cap) {
    segments = std::max(segments, 3);
    // The helper must not be parallel to the axis, or the cross product below would be zero.
    // `axis` itself must have unit length, since v, the ends and the cap normals use it as it is.
    const Vec3 u = std::abs(axis.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 w = glm::normalize(glm::cross(axis, u));
    const Vec3 v = glm::cross(w, axis);
    const Vec3 ends[2] = {centre - axis * (length * 0.5f), centre + axis * (length * 0.5f)};
    std::vector<std::uint32_t> ring[2];
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * math::kPi * float(i) / float(segments);
            const Vec3 radial = v * std::cos(a) + w * std::sin(a);
            ring[e].push_back(vertex(ends[e] + radial * radius, radial, side));
        }
    for (int i = 0; i < segments; ++i) {
        // The direction at the middle of the segment, so it faces outward for both triangles of
        // the side.
        const float a = 2 * math::kPi * (float(i) + 0.5f) / float(segments);
        const Vec3 out = v * std::cos(a) + w * std::sin(a);
        triangle(ring[0][i], ring[0][i + 1], ring[1][i + 1], out);
        triangle(ring[0][i], ring[1][i + 1], ring[1][i], out);
    }
    for (int e = 0; e < 2; ++e) {
        const Vec3 n = e == 0 ? -axis : axis;
        const std::uint32_t mid = vertex(ends[e], n, cap);
        std::vector<std::uint32_t> rim;
        // The rim gets vertices of its own because the cap needs the axis as normal, where the
        // side's vertices point outward from it.
        for (int i = 0; i <= segments; ++i) rim.push_back(vertex(mesh_->vertices[ring[e][i]], n, cap));
        for (int i = 0; i < segments; ++i) triangle(mid, rim[i], rim[i + 1], n);
    }
}

// Returns the builder's own mesh, not a copy; shapes added afterwards would still change it and
// leave the bounds out of date.
std::shared_ptr<Mesh> MeshBuilder::finish() {
    mesh_->recalculateBounds();
    return mesh_;
}

}  // namespace sd
