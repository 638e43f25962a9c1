// The stunt kit's pieces, as named shapes for scene data. Unlike the engine's plain shapes, which are
// centred on their origin, a track piece stands on its footprint: its origin is where it meets the
// road, on the ground, and the car drives along +Z. Every driven surface has texture coordinates in
// metres / 2 (u across, v along) for its material; the paint is the renderer's colour, the hazard
// stripes on lips and edges keep their own.
//
//   "kicker"    (width, height, length)  a launch ramp: a curved face rising from the road at z = -l/2
//                                          to its lip at z = +l/2, steepening to 2 atan(h / l)
//   "tabletop"  (width, height, length)  up a slope, across a flat top, down again
//   "landing"   (width, height, length)  a short flat deck at its start (z = -l/2), then a long slope
//                                          down to the road at z = +l/2: where a gap jump comes down
//   "platform"  (width, height, length)  up a slope onto a flat top that ends in a sheer drop at +l/2
//   "loop"      (width, height, shift)   a full vertical loop: entered at the origin heading +Z, left
//                                          `shift` metres to the right and 2 x height metres ahead
//                                          (kLoopExit / kLoopHeight), heading +Z, the car on its inside
//   "halfpipe"  (width, height, length)  a channel: a flat floor `width` wide between two curved
//                                          walls `height` high, each with a deck along its top
#include <algorithm>
#include <cmath>

#include "engine/render/RenderData.h"
#include "game/look/LoopPath.h"
#include "game/world/SurfaceMesh.h"

namespace game {
namespace {

using sd::Colour;
using sd::Vec2;
using sd::Vec3;

const Colour kPaint{1, 1, 1, 1};
const Colour kSide{0.78f, 0.78f, 0.8f, 1};  // tinted, a little darker than the driven face
const Colour kStripeYellow{0.95f, 0.75f, 0.08f, 0};
const Colour kStripeBlack{0.1f, 0.1f, 0.1f, 0};
constexpr float kUv = 2;  // metres per texture repeat

// A piece's profile along Z: the height of its top at each z, sampled finely where it curves.
struct Profile {
    std::vector<float> z, y;
};

// A solid piece from a profile: the driven top (from x = -w/2 to w/2), both sides down to the ground,
// the bottom, and an upright face at each end where the profile stands above the ground. The top's
// last `stripe` metres are hazard-striped (a lip), as are its first when `stripeStart`.
std::shared_ptr<sd::Mesh> extrude(const char* name, float w, const Profile& p, float stripe, bool stripeStart = false) {
    SurfaceMesh m(name);
    const std::size_t n = p.z.size();
    const float hx = w * 0.5f;
    std::vector<float> along(n, 0);
    for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + std::hypot(p.z[i] - p.z[i - 1], p.y[i] - p.y[i - 1]);
    const float total = along.back();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vec3 a0(-hx, p.y[i], p.z[i]), a1(hx, p.y[i], p.z[i]), b0(-hx, p.y[i + 1], p.z[i + 1]), b1(hx, p.y[i + 1], p.z[i + 1]);
        const Vec3 up = glm::normalize(glm::cross(b0 - a0, a1 - a0));
        const Vec3 n0 = up.y < 0 ? -up : up;
        const bool lip = along[i] >= total - stripe - 1e-4f || (stripeStart && along[i + 1] <= stripe + 1e-4f);
        if (lip) {
            // Yellow and black bands across the face, half a metre each.
            const int bands = std::max(1, int(std::round(w / 0.5f)));
            for (int k = 0; k < bands; ++k) {
                const float x0 = -hx + w * float(k) / float(bands), x1 = -hx + w * float(k + 1) / float(bands);
                const Colour& c = k % 2 ? kStripeBlack : kStripeYellow;
                m.flatQuad(Vec3(x0, p.y[i], p.z[i]), Vec3(x1, p.y[i], p.z[i]), Vec3(x1, p.y[i + 1], p.z[i + 1]),
                           Vec3(x0, p.y[i + 1], p.z[i + 1]), n0, c, kUv);
            }
        } else {
            const std::uint32_t i0 = m.vertex(a0, n0, kPaint, Vec2(0, along[i] / kUv)), i1 = m.vertex(a1, n0, kPaint, Vec2(w / kUv, along[i] / kUv));
            const std::uint32_t i2 = m.vertex(b1, n0, kPaint, Vec2(w / kUv, along[i + 1] / kUv)), i3 = m.vertex(b0, n0, kPaint, Vec2(0, along[i + 1] / kUv));
            m.quad(i0, i1, i2, i3, n0);
        }
        for (float sx : {-1.0f, 1.0f}) {  // the sides, down to the ground
            const float x = sx * hx;
            if (p.y[i] <= 1e-4f && p.y[i + 1] <= 1e-4f) continue;
            m.flatQuad(Vec3(x, 0, p.z[i]), Vec3(x, 0, p.z[i + 1]), Vec3(x, p.y[i + 1], p.z[i + 1]), Vec3(x, p.y[i], p.z[i]),
                       Vec3(sx, 0, 0), kSide, kUv);
        }
    }
    const float z0 = p.z.front(), z1 = p.z.back();
    m.flatQuad(Vec3(-hx, 0, z0), Vec3(hx, 0, z0), Vec3(hx, 0, z1), Vec3(-hx, 0, z1), Vec3(0, -1, 0), kSide, kUv);
    if (p.y.front() > 1e-4f)
        m.flatQuad(Vec3(-hx, 0, z0), Vec3(hx, 0, z0), Vec3(hx, p.y.front(), z0), Vec3(-hx, p.y.front(), z0), Vec3(0, 0, -1), kSide, kUv);
    if (p.y.back() > 1e-4f)
        m.flatQuad(Vec3(-hx, 0, z1), Vec3(hx, 0, z1), Vec3(hx, p.y.back(), z1), Vec3(-hx, p.y.back(), z1), Vec3(0, 0, 1), kSide, kUv);
    return m.finish();
}

// A circular rise from slope 0 at z0 to height h at z1, steepening all the way.
void arcUp(Profile& p, float z0, float z1, float h, int steps) {
    const float l = z1 - z0;
    const float angle = 2 * std::atan2(h, l);
    const float radius = l / std::max(std::sin(angle), 1e-4f);
    for (int i = 0; i <= steps; ++i) {
        const float a = angle * float(i) / float(steps);
        p.z.push_back(z0 + radius * std::sin(a));
        p.y.push_back(radius * (1 - std::cos(a)));
    }
}

std::shared_ptr<sd::Mesh> kicker(const Vec3& s) {
    Profile p;
    arcUp(p, -s.z * 0.5f, s.z * 0.5f, std::max(s.y, 0.05f), 12);
    return extrude("kicker", s.x, p, 0.6f);
}

std::shared_ptr<sd::Mesh> tabletop(const Vec3& s) {
    const float h = std::max(s.y, 0.05f);
    const float slope = std::min(s.z * 0.3f, h * 5);
    const float z0 = -s.z * 0.5f, z1 = s.z * 0.5f;
    Profile p;
    for (int i = 0; i <= 8; ++i) {  // eased up, across, eased down
        const float t = float(i) / 8;
        p.z.push_back(z0 + slope * t);
        p.y.push_back(h * t * t * (3 - 2 * t));
    }
    for (int i = 0; i <= 8; ++i) {
        const float t = float(i) / 8;
        p.z.push_back(z1 - slope + slope * t);
        p.y.push_back(h * (1 - t * t * (3 - 2 * t)));
    }
    return extrude("tabletop", s.x, p, 0);
}

std::shared_ptr<sd::Mesh> platform(const Vec3& s) {
    const float h = std::max(s.y, 0.05f);
    const float slope = std::min(s.z * 0.45f, h * 5);
    const float z0 = -s.z * 0.5f;
    Profile p;
    for (int i = 0; i <= 10; ++i) {
        const float t = float(i) / 10;
        p.z.push_back(z0 + slope * t);
        p.y.push_back(h * t * t * (3 - 2 * t));
    }
    p.z.push_back(s.z * 0.5f);
    p.y.push_back(h);
    return extrude("platform", s.x, p, 0.6f);
}

std::shared_ptr<sd::Mesh> landing(const Vec3& s) {
    const float h = std::max(s.y, 0.05f);
    const float z0 = -s.z * 0.5f, deck = s.z * 0.22f;
    Profile p;
    p.z = {z0, z0 + deck};
    p.y = {h, h};
    const float slope = s.z - deck;
    for (int i = 1; i <= 10; ++i) {  // down, easing out onto the road
        const float t = float(i) / 10;
        p.z.push_back(z0 + deck + slope * t);
        p.y.push_back(h * (1 - t) * (1 - 0.35f * t * t));
    }
    return extrude("landing", s.x, p, 0.6f, true);
}

std::shared_ptr<sd::Mesh> loop(const Vec3& s) {
    const float w = std::max(s.x, 1.0f), height = std::max(s.y, 2.0f), shift = s.z;
    SurfaceMesh m("loop");
    const int steps = 96;
    const float thick = 0.35f, rail = 0.5f;
    const float length = loopLength(height);
    const std::vector<Vec3> centre = loopCentreLine(height, shift, steps), inward = loopInward(height, steps);
    auto centreAt = [&](int i) { return centre[std::size_t(i)]; };
    auto inwardAt = [&](int i) { return inward[std::size_t(i)]; };
    std::vector<std::uint32_t> inner, outer;
    for (int i = 0; i <= steps; ++i) {
        const Vec3 c = centreAt(i), in = inwardAt(i);
        const float v = length * float(i) / float(steps) / kUv;
        const Colour& paint = (i / 4) % 2 ? kPaint : kSide;
        std::vector<std::uint32_t> rowIn{m.vertex(c + Vec3(-w / 2, 0, 0), in, paint, Vec2(0, v)),
                                         m.vertex(c + Vec3(w / 2, 0, 0), in, paint, Vec2(w / kUv, v))};
        std::vector<std::uint32_t> rowOut{m.vertex(c - in * thick + Vec3(-w / 2, 0, 0), -in, kSide, Vec2(0, v)),
                                          m.vertex(c - in * thick + Vec3(w / 2, 0, 0), -in, kSide, Vec2(w / kUv, v))};
        if (!inner.empty()) {
            m.stitch(inner, rowIn);
            m.stitch(outer, rowOut);
        }
        inner = rowIn;
        outer = rowOut;
    }
    // Low side walls along both edges, striped, so the track reads as a loop from far off.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < steps; ++i) {
            const Vec3 in0 = inwardAt(i), in1 = inwardAt(i + 1);
            const Vec3 p0 = centreAt(i) + Vec3(side * w / 2, 0, 0), p1 = centreAt(i + 1) + Vec3(side * w / 2, 0, 0);
            const Colour& c = (i / 2) % 2 ? kStripeBlack : kStripeYellow;
            m.flatQuad(p0 - in0 * thick, p1 - in1 * thick, p1 + in1 * rail, p0 + in0 * rail, Vec3(side, 0, 0), c, kUv);
            m.flatQuad(p0 - in0 * thick, p1 - in1 * thick, p1 + in1 * rail, p0 + in0 * rail, Vec3(-side, 0, 0), c, kUv);
        }
    return m.finish();
}

std::shared_ptr<sd::Mesh> halfpipe(const Vec3& s) {
    const float w = std::max(s.x, 1.0f), h = std::max(s.y, 0.5f), l = std::max(s.z, 1.0f);
    const float deck = 1.2f;
    // The cross-section from the middle outwards: floor, the wall's quarter circle, the deck.
    std::vector<Vec2> section{{0, 0}, {w / 2, 0}};
    for (int i = 1; i <= 10; ++i) {
        const float a = 0.5f * sd::math::kPi * float(i) / 10;
        section.push_back({w / 2 + h * std::sin(a), h * (1 - std::cos(a))});
    }
    section.push_back({w / 2 + h + deck, h});
    SurfaceMesh m("halfpipe");
    const float z0 = -l / 2, z1 = l / 2;
    for (float side : {-1.0f, 1.0f}) {
        float u = 0;
        for (std::size_t i = 0; i + 1 < section.size(); ++i) {
            const Vec2 a = section[i], b = section[i + 1];
            const Vec2 t = glm::normalize(b - a);
            const Vec3 n = glm::normalize(Vec3(-t.y * side, t.x, 0));
            const float u1 = u + glm::length(b - a);
            const Colour& c = i + 2 == section.size() ? kStripeYellow : kPaint;
            const std::uint32_t q0 = m.vertex(Vec3(side * a.x, a.y, z0), n, c, Vec2(u / kUv, z0 / kUv));
            const std::uint32_t q1 = m.vertex(Vec3(side * b.x, b.y, z0), n, c, Vec2(u1 / kUv, z0 / kUv));
            const std::uint32_t q2 = m.vertex(Vec3(side * b.x, b.y, z1), n, c, Vec2(u1 / kUv, z1 / kUv));
            const std::uint32_t q3 = m.vertex(Vec3(side * a.x, a.y, z1), n, c, Vec2(u / kUv, z1 / kUv));
            m.quad(q0, q1, q2, q3, n);
            u = u1;
        }
        const float outerX = side * (w / 2 + h + deck);
        m.flatQuad(Vec3(outerX, 0, z0), Vec3(outerX, 0, z1), Vec3(outerX, h, z1), Vec3(outerX, h, z0), Vec3(side, 0, 0), kSide, kUv);
        // The wall's ends: the region under the curve, closed with a fan from the outer foot.
        for (float z : {z0, z1}) {
            const Vec3 out(0, 0, z < 0 ? -1 : 1);
            for (std::size_t i = 1; i + 1 < section.size(); ++i) {
                const Vec3 a(side * section[i].x, section[i].y, z), b(side * section[i + 1].x, section[i + 1].y, z);
                const Vec3 foot(outerX, 0, z);
                const std::uint32_t f0 = m.vertex(foot, out, kSide, Vec2(0)), f1 = m.vertex(a, out, kSide, Vec2(0)),
                                    f2 = m.vertex(b, out, kSide, Vec2(0));
                m.triangle(f0, f1, f2, out);
            }
        }
    }
    return m.finish();
}

SD_REGISTER_MESH_SHAPE("kicker", &kicker);
SD_REGISTER_MESH_SHAPE("tabletop", &tabletop);
SD_REGISTER_MESH_SHAPE("landing", &landing);
SD_REGISTER_MESH_SHAPE("platform", &platform);
SD_REGISTER_MESH_SHAPE("loop", &loop);
SD_REGISTER_MESH_SHAPE("halfpipe", &halfpipe);

}  // namespace
}  // namespace game
