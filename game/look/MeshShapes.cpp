/*
 * Adds rounded boxes, swept tubes, solids of revolution, blocks and flat polygons to a MeshPart
 * the caller owns, and makes the 2D outlines that sweeps follow. The shapes only append vertices
 * and triangles; welding and normals come later, when MeshKit finishes the part. Most faces are
 * turned outward by testing against a direction, so corner order matters little, but revolve()
 * relies on the direction of its profile. Only sweep() starts new surfaces; the other shapes may
 * weld to whatever was built before them on the same surface.
 */
#include "game/look/MeshShapes.h"

#include <algorithm>
#include <cmath>

namespace game::shapes {
namespace {

// Coordinates along one axis of a rounded box: the flat middle, and `steps` rows round each edge
// placed so that the rounding is cut into equal angles.
std::vector<float> boxStops(float h, float r, int steps) {
    std::vector<float> s;
    const float flat = h - r;
    // The tangent undoes the later projection onto the rounding: with h = 1, r = 0.2 and 2 steps,
    // the positive stops are 0.8, 0.883 and 1, which land at 0, 22.5 and 45 degrees.
    for (int k = steps; k >= 1; --k) s.push_back(-flat - r * std::tan(0.25f * sd::math::kPi * float(k) / float(steps)));
    s.push_back(-flat);
    s.push_back(flat);
    for (int k = 1; k <= steps; ++k) s.push_back(flat + r * std::tan(0.25f * sd::math::kPi * float(k) / float(steps)));
    if (steps == 0 || r <= 0) s = {-h, h};
    return s;
}

sd::Vec3 anyPerpendicular(const sd::Vec3& t) {
    // For a unit t, the reference is never nearly parallel to it, so the remainder is long enough
    // to normalize.
    const sd::Vec3 ref = std::fabs(t.y) < 0.9f ? sd::Vec3(0, 1, 0) : sd::Vec3(1, 0, 0);
    return glm::normalize(ref - t * glm::dot(ref, t));
}

}  // namespace

void roundedBox(MeshPart& part, const sd::Vec3& centre, const sd::Vec3& half, float radius, const sd::Quat& rotation,
                int steps) {
    // A radius above the smallest half extent is cut to it, so the flat middle cannot turn
    // negative; the half extents themselves must not be negative.
    const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    if (r <= 0) steps = 0;
    const sd::Vec3 flat = half - sd::Vec3(r);
    std::vector<float> stops[3];
    for (int a = 0; a < 3; ++a) stops[a] = boxStops(half[a], r, steps);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // Each of the six sides makes its own vertices, so those along shared edges are
            // doubled until a smooth part is welded.
            const int b = (axis + 1) % 3, c = (axis + 2) % 3;
            std::vector<std::vector<std::uint32_t>> ids(stops[b].size());
            for (std::size_t i = 0; i < stops[b].size(); ++i)
                for (std::size_t j = 0; j < stops[c].size(); ++j) {
                    sd::Vec3 q;
                    q[axis] = sign * half[axis];
                    q[b] = stops[b][i];
                    q[c] = stops[c][j];
                    // Starts from a point on the sharp box and pulls it to distance r from the
                    // nearest point of the inner box. Over the flat middle that distance is
                    // already r, so nothing moves.
                    const sd::Vec3 inner = glm::clamp(q, -flat, flat);
                    const sd::Vec3 d = q - inner;
                    const float len = glm::length(d);
                    const sd::Vec3 p = len > 1e-9f && r > 0 ? inner + d * (r / len) : q;
                    ids[i].push_back(part.vertex(centre + rotation * p));
                }
            sd::Vec3 n(0);
            n[axis] = sign;
            const sd::Vec3 out = rotation * n;
            for (std::size_t i = 0; i + 1 < ids.size(); ++i)
                for (std::size_t j = 0; j + 1 < ids[i].size(); ++j) {
                    part.triangleFacing(ids[i][j], ids[i + 1][j], ids[i + 1][j + 1], out);
                    part.triangleFacing(ids[i][j], ids[i + 1][j + 1], ids[i][j + 1], out);
                }
        }
}

void sweep(MeshPart& part, const std::vector<sd::Vec3>& path, const std::vector<sd::Vec2>& section,
           const std::vector<sd::Vec3>& ups, const std::vector<float>& scales) {
    if (path.size() < 2 || section.size() < 3) return;
    const std::size_t n = path.size();
    part.newSurface();
    std::vector<std::vector<std::uint32_t>> rings(n);
    sd::Vec3 up(0);
    for (std::size_t i = 0; i < n; ++i) {
        // The direction runs between the neighbouring points, or along the single segment at an
        // end, so those two points must differ.
        const sd::Vec3 t = glm::normalize(path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1]);
        if (!ups.empty())
            up = ups[std::min(i, ups.size() - 1)];
        else if (i == 0)
            up = anyPerpendicular(t);
        up = up - t * glm::dot(up, t);  // carried along: the frame turns only as much as the path does
        up = glm::length(up) > 1e-6f ? glm::normalize(up) : anyPerpendicular(t);
        // With up +Y and travel along +Z, side is +X, so the section's x goes sideways and its y
        // up.
        const sd::Vec3 side = glm::cross(up, t);
        const float s = scales.empty() ? 1.0f : scales[std::min(i, scales.size() - 1)];
        for (const sd::Vec2& q : section) rings[i].push_back(part.vertex(path[i] + (side * q.x + up * q.y) * s));
    }
    const std::size_t m = section.size();
    const auto& pos = part.positions();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const sd::Vec3 mid = (path[i] + path[i + 1]) * 0.5f;
        for (std::size_t j = 0; j < m; ++j) {
            const std::uint32_t a = rings[i][j], b = rings[i + 1][j], c = rings[i + 1][(j + 1) % m],
                                d = rings[i][(j + 1) % m];
            // Outward is judged from the middle of the path segment, so the section should
            // surround its own origin; it may run either way round.
            const sd::Vec3 out = (pos[a] + pos[b] + pos[c] + pos[d]) * 0.25f - mid;
            part.triangleFacing(a, b, c, out);
            part.triangleFacing(a, c, d, out);
        }
    }
    // End caps, surfaces of their own so that the rims are hard edges.
    for (int e = 0; e < 2; ++e) {
        const std::size_t i = e == 0 ? 0 : n - 1;
        const sd::Vec3 out = e == 0 ? path[0] - path[1] : path[n - 1] - path[n - 2];
        std::vector<sd::Vec3> corners;
        // The caps need vertices of their own: reusing the ring's indices would smooth the rim.
        for (std::uint32_t id : rings[i]) corners.push_back(part.positions()[id]);
        part.newSurface();
        // The cap is a fan from the first corner, which suits a convex section.
        polygon(part, corners, out);
    }
    part.newSurface();
}

void tube(MeshPart& part, const std::vector<sd::Vec3>& path, float radius, int sides) {
    // Without ups the frame is carried along the path, and fewer than 3 sides draw nothing.
    sweep(part, path, circleOutline(sides, radius));
}

std::vector<sd::Vec2> circleOutline(int sides, float radius) {
    std::vector<sd::Vec2> c;
    for (int i = 0; i < sides; ++i) {
        // Starts at +y and turns toward +x: 4 sides give (0, r), (r, 0), (0, -r), (-r, 0).
        const float a = 2 * sd::math::kPi * float(i) / float(sides);
        c.emplace_back(std::sin(a) * radius, std::cos(a) * radius);
    }
    return c;
}

std::vector<sd::Vec2> chamferedRect(float hw, float hh, float chamfer) {
    // Stopping at 95% keeps every side some length: half sizes 1 and 0.5 with a chamfer of 1 give
    // 0.475, leaving the short sides 0.05 long.
    const float c = std::clamp(chamfer, 0.0f, std::min(hw, hh) * 0.95f);
    return {{-hw + c, hh}, {hw - c, hh},   {hw, hh - c},   {hw, -hh + c},
            {hw - c, -hh}, {-hw + c, -hh}, {-hw, -hh + c}, {-hw, hh - c}};
}

void revolve(MeshPart& part, const std::vector<sd::Vec2>& profile, int segments, float startAngle,
             const std::function<sd::Colour(std::size_t point, int segment)>& shade) {
    segments = std::max(segments, 3);
    std::vector<std::vector<std::uint32_t>> ids(profile.size());
    for (std::size_t i = 0; i < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            const float a = startAngle + 2 * sd::math::kPi * float(s) / float(segments);
            // The profile's x lies along the X axis and its y is the radius; angle 0 points to +Y
            // and a quarter turn to +Z.
            const sd::Vec3 p(profile[i].x, profile[i].y * std::cos(a), profile[i].y * std::sin(a));
            ids[i].push_back(shade ? part.vertex(p, shade(i, s)) : part.vertex(p));
        }
        // Reusing the first index closes the ring without a seam, even before welding.
        ids[i].push_back(ids[i][0]);  // closed round the axis
    }
    // With the flip, a profile running toward +X faces away from the axis; one running outward at
    // constant x faces -X. Reversing the profile turns the surface inside out.
    part.grid(ids, true);
}

void block(MeshPart& part, const std::array<sd::Vec3, 8>& k, int hidden) {
    sd::Vec3 centre(0);
    for (const sd::Vec3& q : k) centre += q;
    centre /= 8.0f;
    // Corners 0-3 go round one end and 4-7 round the other, with i + 4 joined to i.
    auto face = [&](int a, int b, int c, int d) {
        polygon(part, {k[a], k[b], k[c], k[d]}, (k[a] + k[b] + k[c] + k[d]) * 0.25f - centre);
    };
    if (hidden != 0) face(0, 1, 2, 3);
    if (hidden != 1) face(4, 5, 6, 7);
    // Side i spans corners i and i + 1, so hidden = 3 leaves out 1, 2, 6, 5; a value outside 0 to
    // 5, such as -1, hides none.
    for (int i = 0; i < 4; ++i)
        if (hidden != 2 + i) face(i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i);
}

void polygon(MeshPart& part, const std::vector<sd::Vec3>& corners, const sd::Vec3& outward) {
    if (corners.size() < 3) return;
    std::vector<std::uint32_t> ids;
    for (const sd::Vec3& c : corners) ids.push_back(part.vertex(c));
    // A fan from the first corner makes n - 2 triangles and needs a convex outline.
    for (std::size_t i = 1; i + 1 < ids.size(); ++i) part.triangleFacing(ids[0], ids[i], ids[i + 1], outward);
}

}  // namespace game::shapes
