// The engine's plain shapes for scene data: boxes, ramps, cylinders, spheres, planes and wheels,
// and the table of named shapes a game adds its own to (SD_REGISTER_MESH_SHAPE).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderData.h"

namespace sd {
namespace {

const Colour kTyre{0.09f, 0.09f, 0.10f, 0};  // untinted
const Colour kHub{0.75f, 0.76f, 0.78f, 0};
const Colour kTrim{0.12f, 0.12f, 0.13f, 0};

}  // namespace

std::shared_ptr<Mesh> makeBoxMesh(const Vec3& size) {
    MeshBuilder b("box");
    b.box(-size * 0.5f, size * 0.5f, kPaintColour);
    return b.finish();
}

std::shared_ptr<Mesh> makeRampMesh(const Vec3& size) {
    const Vec3 h = size * 0.5f;
    MeshBuilder b("ramp");
    const Vec3 bl(-h.x, -h.y, -h.z), br(h.x, -h.y, -h.z), fl(-h.x, -h.y, h.z), fr(h.x, -h.y, h.z);
    const Vec3 tl(-h.x, h.y, h.z), tr(h.x, h.y, h.z);
    b.face({bl, br, fr, fl}, Vec3(0, -1, 0), kPaintColour);  // bottom
    // The direction is square to the slope's rise: for a ramp 2 high and 4 long it is (0, 2, -1),
    // up and back. The tiny lift keeps it from being zero when height and length both are.
    b.face({bl, br, tr, tl}, Vec3(0, size.z, -size.y) * 0.5f + Vec3(0, 1e-3f, 0), kPaintColour);  // slope
    b.face({fl, fr, tr, tl}, Vec3(0, 0, 1), kPaintColour);   // tall end
    b.face({bl, fl, tl}, Vec3(-1, 0, 0), kPaintColour);
    b.face({br, fr, tr}, Vec3(1, 0, 0), kPaintColour);
    return b.finish();
}

std::shared_ptr<Mesh> makeCylinderMesh(float radius, float height, int segments) {
    MeshBuilder b("cylinder");
    b.cylinder(Vec3(0), Vec3(0, 1, 0), radius, height, segments, kPaintColour, kPaintColour);
    return b.finish();
}

std::shared_ptr<Mesh> makeSphereMesh(float radius, int segments) {
    segments = std::max(segments, 4);
    // Half as many bands as segments makes both steps the same angle: 12 segments give 6 bands, 30
    // degrees each.
    const int rings = std::max(segments / 2, 2);
    MeshBuilder b("sphere");
    std::vector<std::vector<std::uint32_t>> grid(rings + 1);
    for (int r = 0; r <= rings; ++r) {
        const float polar = math::kPi * float(r) / float(rings);
        // One column more than there are segments: the last lies on the first, so the loop below
        // can use s + 1 without wrapping.
        for (int s = 0; s <= segments; ++s) {
            const float az = 2 * math::kPi * float(s) / float(segments);
            const Vec3 n(std::sin(polar) * std::cos(az), -std::cos(polar), std::sin(polar) * std::sin(az));
            // On a sphere about the origin the unit direction is both the normal and, times the
            // radius, the position. Ring 0 is the bottom pole.
            grid[r].push_back(b.vertex(n * radius, n, kPaintColour));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // The direction through the middle of the patch, half a step on in both angles, tells
            // triangle() which side is outside. With 12 segments the loop makes 120 triangles.
            const float polar = math::kPi * (float(r) + 0.5f) / float(rings);
            const float az = 2 * math::kPi * (float(s) + 0.5f) / float(segments);
            const Vec3 out(std::sin(polar) * std::cos(az), -std::cos(polar), std::sin(polar) * std::sin(az));
            // The poles are collapsed rings: their bands need one triangle per segment, not two.
            if (r > 0) b.triangle(grid[r][s], grid[r][s + 1], grid[r + 1][s + 1], out);
            if (r + 1 < rings) b.triangle(grid[r][s], grid[r + 1][s + 1], grid[r + 1][s], out);
        }
    return b.finish();
}

std::shared_ptr<Mesh> makePlaneMesh(const Vec2& size, int subdivisions) {
    // At most 257 x 257 = 66049 vertices; at least one cell, which also keeps the divisions below
    // from dividing by zero.
    subdivisions = std::clamp(subdivisions, 1, 256);
    MeshBuilder b("plane");
    const Vec3 up(0, 1, 0);
    std::vector<std::uint32_t> ids;
    for (int j = 0; j <= subdivisions; ++j)
        for (int i = 0; i <= subdivisions; ++i) {
            const float x = (float(i) / float(subdivisions) - 0.5f) * size.x;
            const float z = (float(j) / float(subdivisions) - 0.5f) * size.y;
            ids.push_back(b.vertex(Vec3(x, 0, z), up, kPaintColour));
        }
    const int row = subdivisions + 1;
    for (int j = 0; j < subdivisions; ++j)
        for (int i = 0; i < subdivisions; ++i) {
            // `ids` is filled row by row along X. With 2 subdivisions a row is 3 long, so cell i =
            // 0, j = 1 has corners 3, 4, 6 and 7; its two triangles share the diagonal from a to
            // e.
            const std::uint32_t a = ids[j * row + i], c = ids[j * row + i + 1];
            const std::uint32_t d = ids[(j + 1) * row + i], e = ids[(j + 1) * row + i + 1];
            b.triangle(a, c, e, up);
            b.triangle(a, e, d, up);
        }
    return b.finish();
}

std::shared_ptr<Mesh> makeWheelMesh(float width, float diameter, int segments) {
    MeshBuilder b("wheel");
    const float r = diameter * 0.5f;
    b.cylinder(Vec3(0), Vec3(1, 0, 0), r, width, segments, kTyre, kTyre);
    // Hub caps stand slightly proud of the tyre's side walls, so a turning wheel reads as turning.
    const float capDepth = std::max(width * 0.08f, 0.005f);
    for (float side : {-1.0f, 1.0f}) {
        // For a tyre 0.2 wide the cap is 0.016 deep and spans 0.1 to 0.116 from the middle,
        // starting exactly at the side wall.
        b.cylinder(Vec3(side * (width * 0.5f + capDepth * 0.5f), 0, 0), Vec3(1, 0, 0), r * 0.55f, capDepth, 10, kHub, kHub);
        // A bar across the hub, centred on the cap's outer face: half sunk, half standing out, so
        // the two do not share a plane. The half depth is added without `side`, which keeps the
        // low corner below the high one on both sides of the wheel.
        b.box(Vec3(side * (width * 0.5f + capDepth) - capDepth * 0.5f, -r * 0.08f, -r * 0.5f),
              Vec3(side * (width * 0.5f + capDepth) + capDepth * 0.5f, r * 0.08f, r * 0.5f), kTrim);
    }
    return b.finish();
}

namespace {

// The map finds a shape by name but sorts its keys, so the list keeps the order. Whatever adds to
// one must add to the other.
struct ShapeTable {
    std::map<std::string, MeshShapeBuilder, std::less<>> builders;
    std::vector<std::string> names;  // in registration order: the engine's own shapes first
};

ShapeTable& shapeTable() {
    // Built on the first call, so a static initialiser in another file can register a shape
    // whatever order the files start in, and the engine's names still come first.
    static ShapeTable table = [] {
        ShapeTable t;
        auto add = [&t](const char* name, MeshShapeBuilder fn) {
            t.builders.emplace(name, fn);
            t.names.emplace_back(name);
        };
        // Wrapped in lambdas that capture nothing, which convert to the plain function pointer the
        // table holds and let the makers' default segment counts apply.
        add("box", [](const Vec3& s) { return makeBoxMesh(s); });
        add("ramp", [](const Vec3& s) { return makeRampMesh(s); });
        add("cylinder", [](const Vec3& s) { return makeCylinderMesh(s.x * 0.5f, s.y); });
        add("sphere", [](const Vec3& s) { return makeSphereMesh(s.x * 0.5f); });
        add("plane", [](const Vec3& s) { return makePlaneMesh(Vec2(s.x, s.z), 1); });
        add("wheel", [](const Vec3& s) { return makeWheelMesh(s.x, s.y); });
        return t;
    }();
    return table;
}

}  // namespace

bool registerMeshShape(const std::string& name, MeshShapeBuilder builder) {
    ShapeTable& t = shapeTable();
    // The emplace comes last in the test, so an empty name or a null builder is refused before it
    // can enter the table.
    if (name.empty() || !builder || !t.builders.emplace(name, builder).second) {
        // Two shapes under one name is a programming error: say so at start, before any scene loads.
        std::fprintf(stderr, "mesh shape \"%s\" registered twice (or empty)\n", name.c_str());
        std::abort();
    }
    t.names.push_back(name);
    // The value exists so that SD_REGISTER_MESH_SHAPE can initialise a static with the call.
    return true;
}

const std::vector<std::string>& meshShapeNames() { return shapeTable().names; }

std::shared_ptr<Mesh> makeMeshByShape(const std::string& shape, const Vec3& size) {
    const ShapeTable& t = shapeTable();
    auto it = t.builders.find(shape);
    // Each call builds a new mesh; nothing is cached here.
    return it == t.builders.end() ? nullptr : it->second(size);
}

}  // namespace sd
