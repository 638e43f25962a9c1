// The game's first vehicle bodies, "car" (a hatchback), "sportscar" (low, with a rear wing) and
// "pickup" (a cab and an open load bed) in scene data. Each fills its size (width X, height Y,
// length Z, front toward +Z); the paint is the renderer's colour, glass, trim and lamps keep their
// own colours.
#include <array>

#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderData.h"

namespace game {
namespace {

using sd::Colour;
using sd::Vec3;

const Colour kGlass{0.10f, 0.13f, 0.18f, 0};  // untinted
const Colour kTrim{0.12f, 0.12f, 0.13f, 0};
const Colour kHeadlamp{1.0f, 0.97f, 0.80f, 0};
const Colour kTailLamp{0.80f, 0.05f, 0.04f, 0};

enum class CarStyle { Hatch, Sports, Pickup };

// Window panes on the four upright sides of a block: each side shrunk toward its middle (more
// at the bottom, leaving a sill) and standing a hair proud of it.
void windows(sd::MeshBuilder& b, const std::array<Vec3, 8>& k, const Colour& glass) {
    Vec3 centre(0);
    for (const Vec3& q : k) centre += q;
    centre /= 8.0f;
    const int sides[4][4] = {{0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (const auto& side : sides) {
        const Vec3 a = k[side[0]], bb = k[side[1]], c = k[side[2]], d = k[side[3]];
        const Vec3 mid = (a + bb + c + d) * 0.25f;
        Vec3 n = glm::normalize(glm::cross(bb - a, d - a));
        if (glm::dot(n, mid - centre) < 0) n = -n;
        // A point `up` of the way from a bottom corner to the top corner above it.
        auto pane = [](const Vec3& bottom, const Vec3& top, float up) { return glm::mix(bottom, top, up); };
        const Vec3 a2 = glm::mix(a, bb, 0.1f), b2 = glm::mix(bb, a, 0.1f);
        const Vec3 d2 = glm::mix(d, c, 0.1f), c2 = glm::mix(c, d, 0.1f);
        const Vec3 off = n * 0.006f;
        b.face({pane(a2, d2, 0.2f) + off, pane(b2, c2, 0.2f) + off, pane(b2, c2, 0.88f) + off, pane(a2, d2, 0.88f) + off}, n,
               glass);
    }
}

// A vehicle body in a unit box (-0.5..0.5 each way, front toward +Z), scaled to `size`.
std::shared_ptr<sd::Mesh> makeCarMesh(const Vec3& size, CarStyle style) {
    struct Shape {
        float sill, belt, roof;        // heights: bottom of the body panels, waist line, roof
        float cabinBack, cabinFront;   // cabin length along Z
        float cabinInset;              // how much the glasshouse narrows toward the roof
    };
    const Shape s = style == CarStyle::Sports  ? Shape{-0.5f, 0.02f, 0.5f, -0.30f, 0.18f, 0.10f}
                    : style == CarStyle::Pickup ? Shape{-0.5f, 0.05f, 0.5f, 0.02f, 0.38f, 0.05f}
                                               : Shape{-0.5f, 0.0f, 0.5f, -0.42f, 0.22f, 0.07f};
    sd::MeshBuilder b(style == CarStyle::Sports ? "sportscar" : style == CarStyle::Pickup ? "pickup" : "car");
    const float bumper = 0.06f;
    // Lower body with a bonnet that slopes a little toward the nose.
    b.block({Vec3(-0.5f, s.sill + 0.08f, -0.5f + bumper), Vec3(0.5f, s.sill + 0.08f, -0.5f + bumper),
             Vec3(0.5f, s.sill + 0.08f, 0.5f - bumper), Vec3(-0.5f, s.sill + 0.08f, 0.5f - bumper),
             Vec3(-0.5f, s.belt, -0.5f + bumper), Vec3(0.5f, s.belt, -0.5f + bumper),
             Vec3(0.5f, s.belt - 0.08f, 0.5f - bumper), Vec3(-0.5f, s.belt - 0.08f, 0.5f - bumper)},
            sd::kPaintColour);
    // Dark sills and bumpers.
    b.box(Vec3(-0.48f, s.sill, -0.48f), Vec3(0.48f, s.sill + 0.08f, 0.48f), kTrim);
    b.box(Vec3(-0.48f, s.sill + 0.06f, -0.5f), Vec3(0.48f, s.sill + 0.2f, -0.5f + bumper), kTrim);
    b.box(Vec3(-0.48f, s.sill + 0.06f, 0.5f - bumper), Vec3(0.48f, s.sill + 0.2f, 0.5f), kTrim);
    // A painted cabin with its windows set into each side, so the body colour shows from every angle.
    const float rake = (s.cabinFront - s.cabinBack) * 0.25f;
    const auto cabin = b.taperedBlock(Vec3(-0.5f + 0.04f, s.belt, s.cabinBack), Vec3(0.5f - 0.04f, s.roof, s.cabinFront),
                                      s.cabinInset, rake * 0.5f, rake, sd::kPaintColour);
    windows(b, cabin, kGlass);
    // Lamps on the nose and tail.
    const float lampY0 = s.belt - 0.2f, lampY1 = s.belt - 0.1f;
    for (float x : {-0.36f, 0.36f}) {
        b.box(Vec3(x - 0.09f, lampY0, 0.5f - bumper), Vec3(x + 0.09f, lampY1, 0.5f - bumper + 0.015f), kHeadlamp);
        b.box(Vec3(x - 0.08f, lampY0, -0.5f + bumper - 0.015f), Vec3(x + 0.08f, lampY1, -0.5f + bumper), kTailLamp);
    }
    if (style == CarStyle::Sports) {
        // Rear wing on two struts.
        for (float x : {-0.3f, 0.3f}) b.box(Vec3(x - 0.02f, s.belt, -0.44f), Vec3(x + 0.02f, s.belt + 0.16f, -0.38f), kTrim);
        b.box(Vec3(-0.46f, s.belt + 0.16f, -0.48f), Vec3(0.46f, s.belt + 0.2f, -0.34f), sd::kPaintColour);
    } else if (style == CarStyle::Pickup) {
        // Open load bed behind the cab: side walls and a tailgate.
        for (float x : {-0.5f, 0.46f}) b.box(Vec3(x, s.belt, -0.44f), Vec3(x + 0.04f, s.belt + 0.14f, s.cabinBack), sd::kPaintColour);
        b.box(Vec3(-0.5f, s.belt, -0.5f + bumper), Vec3(0.5f, s.belt + 0.14f, -0.44f), sd::kPaintColour);
    }
    auto mesh = b.finish();
    for (Vec3& v : mesh->vertices) v *= size;
    // Non-uniform scale bends the normals: recompute them per face from the scaled triangles.
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const auto a = mesh->indices[i], bb = mesh->indices[i + 1], c = mesh->indices[i + 2];
        Vec3 n = glm::cross(mesh->vertices[bb] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]);
        const float len = glm::length(n);
        if (len > 1e-12f) mesh->normals[a] = mesh->normals[bb] = mesh->normals[c] = n / len;
    }
    mesh->recalculateBounds();
    return mesh;
}

SD_REGISTER_MESH_SHAPE("car", [](const Vec3& s) { return makeCarMesh(s, CarStyle::Hatch); });
SD_REGISTER_MESH_SHAPE("sportscar", [](const Vec3& s) { return makeCarMesh(s, CarStyle::Sports); });
SD_REGISTER_MESH_SHAPE("pickup", [](const Vec3& s) { return makeCarMesh(s, CarStyle::Pickup); });

}  // namespace
}  // namespace game
