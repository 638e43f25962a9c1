// The scenery's shapes, for Scenery items and scene data. Each fills its size (width X, height Y,
// depth Z), centred on its origin like the engine's plain shapes; the paint is the renderer's (or the
// item's) colour, and bark, glass, tyres and lamps keep their own.
//
//   "tree"        a broadleaf tree: trunk and a round crown
//   "pine"        a conifer: trunk and three stacked cones
//   "rock"        a lumpy boulder (its corners pushed about by its size, so rocks differ)
//   "cactus"      a saguaro: a column and two arms
//   "bush"        a low round shrub
//   "containers"  shipping containers stacked to the height (each 2.6 m), ribbed, with doors
//   "building"    a block with rows of windows and a roof edge
//   "floodlight"  a mast with a bank of lamps on top
//   "grandstand"  stepped seating rising to the back (-Z), with a roof
//   "tyres"       a stack of tyres
//   "wreck"       a crushed car: a low flattened body
//   "crane"       a gantry crane: two legs and a beam with a cab
//   "cone"        a traffic cone
//   "lamp"        a street lamp: a post and an arm over +Z with a glowing head
#include <algorithm>
#include <cmath>

#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderData.h"

namespace game {
namespace {

using sd::Colour;
using sd::Vec3;

const Colour kPaint = sd::kPaintColour;
const Colour kBark{0.36f, 0.26f, 0.17f, 0};
const Colour kGlass{0.16f, 0.22f, 0.3f, 0};
const Colour kGlassLit{0.95f, 0.85f, 0.55f, 0};
const Colour kDark{0.12f, 0.12f, 0.13f, 0};
const Colour kLamp{1.0f, 0.93f, 0.7f, 0};
const Colour kSteel{0.55f, 0.56f, 0.58f, 0};
const Colour kOrange{0.95f, 0.45f, 0.05f, 0};
const Colour kWhite{0.95f, 0.95f, 0.95f, 0};
const Colour kSeat{0.2f, 0.35f, 0.65f, 0};

Colour darker(const Colour& c, float f) { return Colour{c.r * f, c.g * f, c.b * f, c.a}; }

// A ring-stacked round blob (a crown, a bush): `rings` bands of `sides` quads between poles.
void blob(sd::MeshBuilder& b, const Vec3& centre, const Vec3& radius, const Colour& c, int sides = 8, int rings = 5) {
    std::vector<std::vector<std::uint32_t>> grid;
    for (int r = 0; r <= rings; ++r) {
        const float polar = sd::math::kPi * float(r) / float(rings);
        std::vector<std::uint32_t> row;
        for (int s = 0; s <= sides; ++s) {
            const float az = 2 * sd::math::kPi * float(s) / float(sides);
            const Vec3 n(std::sin(polar) * std::cos(az), -std::cos(polar), std::sin(polar) * std::sin(az));
            // A little unevenness, the same for the same band and side.
            const float wobble = 1 + 0.08f * std::sin(float(s * 7 + r * 3));
            row.push_back(b.vertex(centre + n * radius * wobble, n, r < rings / 2 ? darker(c, 0.85f) : c));
        }
        grid.push_back(row);
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            const float polar = sd::math::kPi * (float(r) + 0.5f) / float(rings);
            const float az = 2 * sd::math::kPi * (float(s) + 0.5f) / float(sides);
            const Vec3 out(std::sin(polar) * std::cos(az), -std::cos(polar), std::sin(polar) * std::sin(az));
            b.triangle(grid[r][s], grid[r][s + 1], grid[r + 1][s + 1], out);
            b.triangle(grid[r][s], grid[r + 1][s + 1], grid[r + 1][s], out);
        }
}

// A cone from a ring at `base` up to `tip`.
void cone(sd::MeshBuilder& b, const Vec3& base, float radius, float height, const Colour& c, int sides = 10) {
    const Vec3 tip = base + Vec3(0, height, 0);
    for (int s = 0; s < sides; ++s) {
        const float a0 = 2 * sd::math::kPi * float(s) / float(sides), a1 = 2 * sd::math::kPi * float(s + 1) / float(sides);
        const Vec3 p0 = base + Vec3(std::cos(a0), 0, std::sin(a0)) * radius, p1 = base + Vec3(std::cos(a1), 0, std::sin(a1)) * radius;
        const float am = 0.5f * (a0 + a1);
        const Vec3 out = glm::normalize(Vec3(std::cos(am) * height, radius, std::sin(am) * height));
        b.face({p0, p1, tip}, out, c);
        b.face({p0, p1, base}, Vec3(0, -1, 0), darker(c, 0.6f));
    }
}

std::shared_ptr<sd::Mesh> tree(const Vec3& s) {
    sd::MeshBuilder b("tree");
    const float h = s.y;
    b.cylinder(Vec3(0, -h * 0.5f + h * 0.2f, 0), Vec3(0, 1, 0), std::max(0.12f, s.x * 0.06f), h * 0.4f, 7, kBark, kBark);
    blob(b, Vec3(0, h * 0.15f, 0), Vec3(s.x * 0.5f, h * 0.35f, s.z * 0.5f), kPaint);
    return b.finish();
}

std::shared_ptr<sd::Mesh> pine(const Vec3& s) {
    sd::MeshBuilder b("pine");
    const float h = s.y, bottom = -h * 0.5f;
    b.cylinder(Vec3(0, bottom + h * 0.1f, 0), Vec3(0, 1, 0), std::max(0.1f, s.x * 0.08f), h * 0.2f, 6, kBark, kBark);
    for (int i = 0; i < 3; ++i) {  // three tiers, each narrower, the last one's tip at the top
        const float base = bottom + h * (0.18f + 0.22f * float(i)), tip = bottom + h * (0.62f + 0.19f * float(i));
        cone(b, Vec3(0, base, 0), s.x * 0.5f * (1.0f - 0.25f * float(i)), tip - base, darker(kPaint, 1.0f - 0.08f * float(i)));
    }
    return b.finish();
}

std::shared_ptr<sd::Mesh> rock(const Vec3& s) {
    sd::MeshBuilder b("rock");
    const Vec3 h = s * 0.5f;
    // A box with its top corners pulled in and moved about by the size, so each rock is its own.
    const float j = std::fmod(s.x * 13.7f + s.z * 7.3f, 1.0f);
    const std::array<Vec3, 8> k{Vec3(-h.x, -h.y, -h.z), Vec3(h.x, -h.y, -h.z * (0.8f + 0.2f * j)), Vec3(h.x * (0.85f + 0.15f * j), -h.y, h.z),
                                Vec3(-h.x, -h.y, h.z), Vec3(-h.x * 0.6f, h.y * (0.8f + 0.2f * j), -h.z * 0.5f),
                                Vec3(h.x * 0.5f, h.y, -h.z * (0.3f + 0.4f * j)), Vec3(h.x * 0.7f, h.y * 0.7f, h.z * 0.55f),
                                Vec3(-h.x * (0.4f + 0.3f * j), h.y * 0.9f, h.z * 0.6f)};
    b.block(k, kPaint);
    return b.finish();
}

std::shared_ptr<sd::Mesh> cactus(const Vec3& s) {
    sd::MeshBuilder b("cactus");
    const float h = s.y, r = std::max(0.15f, s.x * 0.18f);
    b.cylinder(Vec3(0, 0, 0), Vec3(0, 1, 0), r, h, 8, kPaint, kPaint);
    b.cylinder(Vec3(-r * 2.2f, h * 0.05f, 0), Vec3(1, 0, 0), r * 0.7f, r * 2.4f, 6, kPaint, kPaint);
    b.cylinder(Vec3(-r * 3.2f, h * 0.2f, 0), Vec3(0, 1, 0), r * 0.7f, h * 0.32f, 6, kPaint, kPaint);
    b.cylinder(Vec3(r * 2.0f, h * 0.15f, 0), Vec3(1, 0, 0), r * 0.7f, r * 2.0f, 6, kPaint, kPaint);
    b.cylinder(Vec3(r * 2.9f, h * 0.28f, 0), Vec3(0, 1, 0), r * 0.7f, h * 0.26f, 6, kPaint, kPaint);
    return b.finish();
}

std::shared_ptr<sd::Mesh> bush(const Vec3& s) {
    sd::MeshBuilder b("bush");
    blob(b, Vec3(0), s * 0.5f, kPaint, 7, 4);
    return b.finish();
}

std::shared_ptr<sd::Mesh> containers(const Vec3& s) {
    sd::MeshBuilder b("containers");
    const int stack = std::max(1, int(std::round(s.y / 2.6f)));
    const float each = s.y / float(stack);
    const Vec3 h(s.x * 0.5f, s.y * 0.5f, s.z * 0.5f);
    for (int i = 0; i < stack; ++i) {
        const float y0 = -h.y + each * float(i), y1 = y0 + each - 0.05f;
        const Colour body = darker(kPaint, 1.0f - 0.12f * float(i % 2));
        b.box(Vec3(-h.x, y0, -h.z), Vec3(h.x, y1, h.z), body);
        // Ribs along the sides and the door's frame at the +Z end.
        for (float z = -h.z + 0.6f; z < h.z - 0.3f; z += 0.9f)
            for (float side : {-1.0f, 1.0f})
                b.box(Vec3(side * h.x - 0.05f, y0 + 0.1f, z), Vec3(side * h.x + 0.05f, y1 - 0.1f, z + 0.25f), darker(body, 0.8f));
        b.box(Vec3(-h.x + 0.1f, y0 + 0.1f, h.z), Vec3(h.x - 0.1f, y1 - 0.1f, h.z + 0.06f), darker(body, 0.7f));
    }
    return b.finish();
}

std::shared_ptr<sd::Mesh> building(const Vec3& s) {
    sd::MeshBuilder b("building");
    const Vec3 h = s * 0.5f;
    b.box(-h, h, kPaint);
    b.box(Vec3(-h.x - 0.3f, h.y - 0.6f, -h.z - 0.3f), Vec3(h.x + 0.3f, h.y, h.z + 0.3f), darker(kPaint, 0.7f));
    // Windows: a few lit, the same ones every time (by floor and column).
    const int floors = std::max(1, int(s.y / 3.5f) - 1);
    for (int f = 0; f < floors; ++f) {
        const float y0 = -h.y + 2.0f + 3.5f * float(f), y1 = y0 + 1.8f;
        for (int side = 0; side < 4; ++side) {
            const float span = side < 2 ? s.x : s.z;
            const int cols = std::max(1, int(span / 3.2f));
            for (int c = 0; c < cols; ++c) {
                const float a = -span * 0.5f + span * (float(c) + 0.2f) / float(cols), e = -span * 0.5f + span * (float(c) + 0.8f) / float(cols);
                const Colour& glass = (f * 7 + c * 3 + side) % 5 == 0 ? kGlassLit : kGlass;
                const float off = 0.04f;
                if (side == 0) b.face({Vec3(a, y0, -h.z - off), Vec3(e, y0, -h.z - off), Vec3(e, y1, -h.z - off), Vec3(a, y1, -h.z - off)}, Vec3(0, 0, -1), glass);
                if (side == 1) b.face({Vec3(a, y0, h.z + off), Vec3(e, y0, h.z + off), Vec3(e, y1, h.z + off), Vec3(a, y1, h.z + off)}, Vec3(0, 0, 1), glass);
                if (side == 2) b.face({Vec3(-h.x - off, y0, a), Vec3(-h.x - off, y0, e), Vec3(-h.x - off, y1, e), Vec3(-h.x - off, y1, a)}, Vec3(-1, 0, 0), glass);
                if (side == 3) b.face({Vec3(h.x + off, y0, a), Vec3(h.x + off, y0, e), Vec3(h.x + off, y1, e), Vec3(h.x + off, y1, a)}, Vec3(1, 0, 0), glass);
            }
        }
    }
    return b.finish();
}

std::shared_ptr<sd::Mesh> floodlight(const Vec3& s) {
    sd::MeshBuilder b("floodlight");
    const float h = s.y;
    b.cylinder(Vec3(0, -h * 0.05f, 0), Vec3(0, 1, 0), 0.35f, h * 0.9f, 8, kPaint, kPaint);
    b.box(Vec3(-s.x * 0.5f, h * 0.38f, -0.4f), Vec3(s.x * 0.5f, h * 0.5f, 0.4f), kPaint);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const float x = -s.x * 0.5f + s.x * (float(i) + 0.5f) / 3.0f, y = h * 0.4f + float(j) * h * 0.05f;
            b.face({Vec3(x - 0.4f, y, -0.45f), Vec3(x + 0.4f, y, -0.45f), Vec3(x + 0.4f, y + 0.9f, -0.45f), Vec3(x - 0.4f, y + 0.9f, -0.45f)},
                   Vec3(0, 0, -1), kLamp);
        }
    return b.finish();
}

std::shared_ptr<sd::Mesh> grandstand(const Vec3& s) {
    sd::MeshBuilder b("grandstand");
    const Vec3 h = s * 0.5f;
    const int steps = 6;
    for (int i = 0; i < steps; ++i) {
        const float z0 = h.z - s.z * float(i + 1) / float(steps);
        const float y1 = -h.y + s.y * 0.7f * float(i + 1) / float(steps);
        b.box(Vec3(-h.x, -h.y, z0), Vec3(h.x, y1, z0 + s.z / float(steps)), i % 2 ? kPaint : darker(kPaint, 0.9f));
        b.box(Vec3(-h.x + 0.3f, y1, z0 + 0.2f), Vec3(h.x - 0.3f, y1 + 0.35f, z0 + 0.6f), kSeat);
    }
    b.box(Vec3(-h.x, h.y - 0.4f, -h.z), Vec3(h.x, h.y, h.z * 0.2f), darker(kPaint, 0.75f));
    for (float x : {-h.x + 0.3f, 0.0f, h.x - 0.3f}) b.box(Vec3(x - 0.2f, -h.y, -h.z), Vec3(x + 0.2f, h.y, -h.z + 0.4f), kSteel);
    return b.finish();
}

std::shared_ptr<sd::Mesh> tyres(const Vec3& s) {
    sd::MeshBuilder b("tyres");
    const int count = std::max(1, int(std::round(s.y / 0.42f)));
    const float each = s.y / float(count);
    for (int i = 0; i < count; ++i)
        b.cylinder(Vec3(0, -s.y * 0.5f + each * (float(i) + 0.5f), 0), Vec3(0, 1, 0), s.x * 0.5f, each * 0.95f, 12, kPaint, kDark);
    return b.finish();
}

std::shared_ptr<sd::Mesh> wreck(const Vec3& s) {
    sd::MeshBuilder b("wreck");
    const Vec3 h = s * 0.5f;
    b.taperedBlock(Vec3(-h.x, -h.y, -h.z), Vec3(h.x, h.y * 0.2f, h.z), 0.05f, 0.1f, 0.2f, kPaint);
    b.taperedBlock(Vec3(-h.x * 0.85f, h.y * 0.2f, -h.z * 0.45f), Vec3(h.x * 0.8f, h.y, h.z * 0.25f), h.x * 0.2f, 0.4f, 0.5f, darker(kPaint, 0.8f));
    b.face({Vec3(-h.x * 0.6f, h.y * 0.5f, h.z * 0.28f), Vec3(h.x * 0.55f, h.y * 0.5f, h.z * 0.28f), Vec3(h.x * 0.4f, h.y * 0.9f, h.z * 0.1f),
            Vec3(-h.x * 0.45f, h.y * 0.9f, h.z * 0.1f)}, Vec3(0, 0.5f, 1), kGlass);
    return b.finish();
}

std::shared_ptr<sd::Mesh> crane(const Vec3& s) {
    sd::MeshBuilder b("crane");
    const Vec3 h = s * 0.5f;
    for (float x : {-h.x + 0.6f, h.x - 0.6f})
        for (float z : {-h.z + 0.6f, h.z - 0.6f}) b.box(Vec3(x - 0.5f, -h.y, z - 0.5f), Vec3(x + 0.5f, h.y * 0.6f, z + 0.5f), kPaint);
    b.box(Vec3(-h.x, h.y * 0.6f, -h.z), Vec3(h.x, h.y * 0.75f, h.z), kPaint);
    b.box(Vec3(-h.x * 2.2f, h.y * 0.75f, -1.0f), Vec3(h.x * 1.5f, h.y * 0.9f, 1.0f), darker(kPaint, 0.9f));
    b.box(Vec3(-1.5f, h.y * 0.5f, -1.5f), Vec3(1.5f, h.y * 0.6f, 1.5f), kGlass);
    b.box(Vec3(-0.1f, -h.y * 0.2f, -0.1f), Vec3(0.1f, h.y * 0.5f, 0.1f), kDark);  // the hoist's cable
    return b.finish();
}

std::shared_ptr<sd::Mesh> trafficCone(const Vec3& s) {
    sd::MeshBuilder b("cone");
    b.box(Vec3(-s.x * 0.5f, -s.y * 0.5f, -s.z * 0.5f), Vec3(s.x * 0.5f, -s.y * 0.45f, s.z * 0.5f), kOrange);
    cone(b, Vec3(0, -s.y * 0.45f, 0), s.x * 0.4f, s.y * 0.95f, kPaint, 10);
    b.cylinder(Vec3(0, 0, 0), Vec3(0, 1, 0), s.x * 0.21f, s.y * 0.12f, 10, kWhite, kWhite);
    return b.finish();
}

std::shared_ptr<sd::Mesh> lamp(const Vec3& s) {
    sd::MeshBuilder b("lamp");
    const float h = s.y, reach = s.z;
    b.cylinder(Vec3(0, 0, -reach * 0.5f), Vec3(0, 1, 0), s.x * 0.5f, h, 8, kPaint, kPaint);
    b.box(Vec3(-0.08f, h * 0.46f, -reach * 0.5f), Vec3(0.08f, h * 0.5f, reach * 0.5f), kPaint);
    b.box(Vec3(-0.35f, h * 0.43f, reach * 0.5f - 0.9f), Vec3(0.35f, h * 0.47f, reach * 0.5f), darker(kPaint, 0.8f));
    b.face({Vec3(-0.3f, h * 0.429f, reach * 0.5f - 0.85f), Vec3(0.3f, h * 0.429f, reach * 0.5f - 0.85f),
            Vec3(0.3f, h * 0.429f, reach * 0.5f - 0.05f), Vec3(-0.3f, h * 0.429f, reach * 0.5f - 0.05f)}, Vec3(0, -1, 0), kLamp);
    return b.finish();
}

SD_REGISTER_MESH_SHAPE("tree", &tree);
SD_REGISTER_MESH_SHAPE("pine", &pine);
SD_REGISTER_MESH_SHAPE("rock", &rock);
SD_REGISTER_MESH_SHAPE("cactus", &cactus);
SD_REGISTER_MESH_SHAPE("bush", &bush);
SD_REGISTER_MESH_SHAPE("containers", &containers);
SD_REGISTER_MESH_SHAPE("building", &building);
SD_REGISTER_MESH_SHAPE("floodlight", &floodlight);
SD_REGISTER_MESH_SHAPE("grandstand", &grandstand);
SD_REGISTER_MESH_SHAPE("tyres", &tyres);
SD_REGISTER_MESH_SHAPE("wreck", &wreck);
SD_REGISTER_MESH_SHAPE("crane", &crane);
SD_REGISTER_MESH_SHAPE("cone", &trafficCone);
SD_REGISTER_MESH_SHAPE("lamp", &lamp);

}  // namespace
}  // namespace game
