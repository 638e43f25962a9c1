/*
 * Keeps a flat list of triangles copied from meshes and tests rays against them one by one. cast()
 * meets nothing until add() has run, and because add() copies, later changes to a part don't reach
 * the list. decal() casts one ray per origin, appends the lifted hit points to a part, then joins
 * neighbouring points into triangles wherever the surface between them is smooth enough.
 */
#include "game/look/SurfaceProjector.h"

#include <array>
#include <cmath>
#include <limits>

namespace game {

void SurfaceProjector::add(const MeshPart& part) {
    const auto& p = part.positions();
    const auto& idx = part.indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const sd::Vec3 &a = p[idx[t]], &b = p[idx[t + 1]], &c = p[idx[t + 2]];
        const sd::Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // The length is twice the triangle's area. A sliver or a triangle with repeated corners
        // has no usable normal, and dividing by it would give infinities or NaN.
        if (len < 1e-12f) continue;
        triangles_.push_back({a, b - a, c - a, n / len, glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))});
    }
}

std::optional<SurfaceProjector::Hit> SurfaceProjector::cast(const sd::Vec3& origin, const sd::Vec3& dir) const {
    float best = std::numeric_limits<float>::max();
    const Triangle* hit = nullptr;
    for (const Triangle& t : triangles_) {
        // The rays are mostly along an axis: a triangle beside the ray's line is passed over cheaply.
        bool beside = false;
        // An axis can rule a triangle out only if the ray stays put along it. For a ray along z,
        // an origin x of 2 misses a box whose x runs from 0 to 1.
        for (int a = 0; a < 3 && !beside; ++a)
            if (std::fabs(dir[a]) < 1e-6f) beside = origin[a] < t.lo[a] - 1e-6f || origin[a] > t.hi[a] + 1e-6f;
        if (beside) continue;
        // Moller-Trumbore.
        const sd::Vec3 pv = glm::cross(dir, t.e2);
        const float det = glm::dot(t.e1, pv);
        // A ray parallel to the triangle's plane never crosses it. The sign of det is ignored, so
        // both sides of a triangle can be hit.
        if (std::fabs(det) < 1e-12f) continue;
        const float inv = 1.0f / det;
        const sd::Vec3 tv = origin - t.a;
        const float u = glm::dot(tv, pv) * inv;
        // The slack keeps a ray aimed at a shared edge from slipping between the two triangles.
        if (u < -1e-6f || u > 1 + 1e-6f) continue;
        const sd::Vec3 qv = glm::cross(tv, t.e1);
        const float v = glm::dot(dir, qv) * inv;
        if (v < -1e-6f || u + v > 1 + 1e-6f) continue;
        const float d = glm::dot(t.e2, qv) * inv;
        // Drops hits at or behind the origin; on a tie the triangle added first wins.
        if (d > 1e-6f && d < best) {
            best = d;
            hit = &t;
        }
    }
    if (!hit) return std::nullopt;
    // Winding doesn't matter: the normal is turned against the ray, so decal()'s lift moves points
    // back toward the origin.
    const sd::Vec3 n = glm::dot(hit->normal, dir) > 0 ? -hit->normal : hit->normal;
    return Hit{origin + dir * best, n, best};
}

int SurfaceProjector::decal(MeshPart& part, const std::vector<std::vector<sd::Vec3>>& origins, const sd::Vec3& dir,
                            float lift, const std::function<sd::Colour(float, float)>& shade) const {
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    int missed = 0;
    std::vector<std::vector<std::uint32_t>> ids(origins.size());
    std::vector<sd::Vec3> normals(part.positions().size());  // the surface's, at each point laid
    for (std::size_t i = 0; i < origins.size(); ++i)
        for (std::size_t j = 0; j < origins[i].size(); ++j) {
            const auto h = cast(origins[i][j], dir);
            if (!h) {
                ++missed;
                // A miss still takes a place, so columns stay in line with their origins.
                ids[i].push_back(kNone);
                continue;
            }
            // Row 1 of 5 gives 0.25; a single row gives 0 instead of dividing by zero.
            const float u = origins.size() > 1 ? float(i) / float(origins.size() - 1) : 0;
            const float v = origins[i].size() > 1 ? float(j) / float(origins[i].size() - 1) : 0;
            const sd::Vec3 p = h->point + h->normal * lift;
            ids[i].push_back(shade ? part.vertex(p, shade(u, v)) : part.vertex(p));
            // Normals share the part's vertex indices, which relies on vertex() appending one
            // position at the end.
            normals.resize(part.positions().size());
            normals.back() = h->normal;
        }
    const sd::Vec3 facing = -dir;
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
        for (std::size_t j = 0; j + 1 < ids[i].size() && j + 1 < ids[i + 1].size(); ++j) {
            const std::uint32_t a = ids[i][j], b = ids[i + 1][j], c = ids[i + 1][j + 1], d = ids[i][j + 1];
            if (a == kNone || b == kNone || c == kNone || d == kNone) continue;
            // A cell whose rays met the surface either side of a sharp corner, or on two panels one
            // behind the other, is a fold standing off the surface, not a face on it: it turns
            // edge-on to the view or away from the surface it lies on. Leave it out.
            for (const std::array<std::uint32_t, 3> t : {std::array<std::uint32_t, 3>{a, b, c}, {a, c, d}}) {
                const auto& p = part.positions();
                sd::Vec3 n = glm::cross(p[t[1]] - p[t[0]], p[t[2]] - p[t[0]]);
                const float len = glm::length(n);
                if (len < 1e-12f) continue;
                n /= len;
                if (glm::dot(n, facing) < 0) n = -n;
                const sd::Vec3 under = normals[t[0]] + normals[t[1]] + normals[t[2]];
                // The limits are cosines: about 75 degrees away from the rays' source, and 60
                // degrees from the corners' average normal. Each half of a cell is judged alone,
                // so one may stay without the other.
                if (glm::dot(n, facing) < 0.25f || glm::dot(n, glm::normalize(under)) < 0.5f) continue;
                part.triangleFacing(t[0], t[1], t[2], facing);
            }
        }
    return missed;
}

}  // namespace game
