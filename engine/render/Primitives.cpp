// Procedural meshes for scene data: boxes, ramps, cylinders, spheres, planes, wheels, checkpoint
// gates and vehicle bodies. Flat faces get their own vertices (hard edges); round surfaces share
// vertices along their sides (smooth shading).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/render/RenderData.h"

namespace sd {
namespace {

const Colour kPaint{1, 1, 1, 1};               // tinted fully by the renderer colour
const Colour kGlass{0.10f, 0.13f, 0.18f, 0};   // untinted
const Colour kTyre{0.09f, 0.09f, 0.10f, 0};
const Colour kHub{0.75f, 0.76f, 0.78f, 0};
const Colour kTrim{0.12f, 0.12f, 0.13f, 0};
const Colour kHeadlamp{1.0f, 0.97f, 0.80f, 0};
const Colour kTailLamp{0.80f, 0.05f, 0.04f, 0};
const Colour kStripeDark{0.15f, 0.15f, 0.15f, 0.3f};

class Builder {
public:
    explicit Builder(std::string name) : mesh_(std::make_shared<Mesh>()) { mesh_->name = std::move(name); }

    std::uint32_t vertex(const Vec3& p, const Vec3& n, const Colour& c) {
        mesh_->vertices.push_back(p);
        mesh_->normals.push_back(n);
        mesh_->colours.push_back(c);
        return std::uint32_t(mesh_->vertices.size() - 1);
    }

    // A triangle of existing vertices, wound so that its front faces `outward`.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
        const auto& v = mesh_->vertices;
        if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), outward) < 0) std::swap(b, c);
        mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
    }

    // A flat convex polygon (3 or 4 corners in order round its edge) facing `outward`.
    void face(std::initializer_list<Vec3> corners, const Vec3& outward, const Colour& c) {
        std::vector<Vec3> p(corners);
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        if (glm::dot(n, outward) < 0) n = -n;
        const float len = glm::length(n);
        if (len < 1e-12f) return;  // degenerate (a collapsed edge of a tapered block)
        n /= len;
        std::vector<std::uint32_t> ids;
        for (const Vec3& q : p) ids.push_back(vertex(q, n, c));
        for (std::size_t i = 1; i + 1 < ids.size(); ++i) triangle(ids[0], ids[i], ids[i + 1], n);
    }

    // A six-sided block from its 8 corners: bottom (y low) then top, each ordered
    // (-x,-z) (+x,-z) (+x,+z) (-x,+z). Tapered blocks (cabins, bonnets) are made this way.
    void block(const std::array<Vec3, 8>& k, const Colour& c) {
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

    void box(const Vec3& lo, const Vec3& hi, const Colour& c) {
        block({Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, lo.y, hi.z), Vec3(lo.x, lo.y, hi.z),
               Vec3(lo.x, hi.y, lo.z), Vec3(hi.x, hi.y, lo.z), Vec3(hi.x, hi.y, hi.z), Vec3(lo.x, hi.y, hi.z)},
              c);
    }

    // A block whose top is narrower and shorter than its bottom (`inset` from each side); returns
    // its corners (see block()).
    std::array<Vec3, 8> taperedBlock(const Vec3& lo, const Vec3& hi, float insetX, float insetBack, float insetFront,
                                     const Colour& c) {
        const std::array<Vec3, 8> k{Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(hi.x, lo.y, hi.z), Vec3(lo.x, lo.y, hi.z),
                                    Vec3(lo.x + insetX, hi.y, lo.z + insetBack), Vec3(hi.x - insetX, hi.y, lo.z + insetBack),
                                    Vec3(hi.x - insetX, hi.y, hi.z - insetFront), Vec3(lo.x + insetX, hi.y, hi.z - insetFront)};
        block(k, c);
        return k;
    }

    // Window panes on the four upright sides of a block: each side shrunk toward its middle (more
    // at the bottom, leaving a sill) and standing a hair proud of it.
    void windows(const std::array<Vec3, 8>& k, const Colour& glass) {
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
            face({pane(a2, d2, 0.2f) + off, pane(b2, c2, 0.2f) + off, pane(b2, c2, 0.88f) + off, pane(a2, d2, 0.88f) + off}, n,
                 glass);
        }
    }

    // A closed cylinder between two points on `axis` (a unit vector along X, Y or Z).
    void cylinder(const Vec3& centre, const Vec3& axis, float radius, float length, int segments,
                  const Colour& side, const Colour& cap) {
        segments = std::max(segments, 3);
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
            const float a = 2 * math::kPi * (float(i) + 0.5f) / float(segments);
            const Vec3 out = v * std::cos(a) + w * std::sin(a);
            triangle(ring[0][i], ring[0][i + 1], ring[1][i + 1], out);
            triangle(ring[0][i], ring[1][i + 1], ring[1][i], out);
        }
        for (int e = 0; e < 2; ++e) {
            const Vec3 n = e == 0 ? -axis : axis;
            const std::uint32_t mid = vertex(ends[e], n, cap);
            std::vector<std::uint32_t> rim;
            for (int i = 0; i <= segments; ++i) rim.push_back(vertex(mesh_->vertices[ring[e][i]], n, cap));
            for (int i = 0; i < segments; ++i) triangle(mid, rim[i], rim[i + 1], n);
        }
    }

    std::shared_ptr<Mesh> finish() {
        mesh_->recalculateBounds();
        return mesh_;
    }

private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace

std::shared_ptr<Mesh> makeBoxMesh(const Vec3& size) {
    Builder b("box");
    b.box(-size * 0.5f, size * 0.5f, kPaint);
    return b.finish();
}

std::shared_ptr<Mesh> makeRampMesh(const Vec3& size) {
    const Vec3 h = size * 0.5f;
    Builder b("ramp");
    const Vec3 bl(-h.x, -h.y, -h.z), br(h.x, -h.y, -h.z), fl(-h.x, -h.y, h.z), fr(h.x, -h.y, h.z);
    const Vec3 tl(-h.x, h.y, h.z), tr(h.x, h.y, h.z);
    b.face({bl, br, fr, fl}, Vec3(0, -1, 0), kPaint);  // bottom
    b.face({bl, br, tr, tl}, Vec3(0, size.z, -size.y) * 0.5f + Vec3(0, 1e-3f, 0), kPaint);  // slope
    b.face({fl, fr, tr, tl}, Vec3(0, 0, 1), kPaint);   // tall end
    b.face({bl, fl, tl}, Vec3(-1, 0, 0), kPaint);
    b.face({br, fr, tr}, Vec3(1, 0, 0), kPaint);
    return b.finish();
}

std::shared_ptr<Mesh> makeCylinderMesh(float radius, float height, int segments) {
    Builder b("cylinder");
    b.cylinder(Vec3(0), Vec3(0, 1, 0), radius, height, segments, kPaint, kPaint);
    return b.finish();
}

std::shared_ptr<Mesh> makeSphereMesh(float radius, int segments) {
    segments = std::max(segments, 4);
    const int rings = std::max(segments / 2, 2);
    Builder b("sphere");
    std::vector<std::vector<std::uint32_t>> grid(rings + 1);
    for (int r = 0; r <= rings; ++r) {
        const float polar = math::kPi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float az = 2 * math::kPi * float(s) / float(segments);
            const Vec3 n(std::sin(polar) * std::cos(az), -std::cos(polar), std::sin(polar) * std::sin(az));
            grid[r].push_back(b.vertex(n * radius, n, kPaint));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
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
    subdivisions = std::clamp(subdivisions, 1, 256);
    Builder b("plane");
    const Vec3 up(0, 1, 0);
    std::vector<std::uint32_t> ids;
    for (int j = 0; j <= subdivisions; ++j)
        for (int i = 0; i <= subdivisions; ++i) {
            const float x = (float(i) / float(subdivisions) - 0.5f) * size.x;
            const float z = (float(j) / float(subdivisions) - 0.5f) * size.y;
            ids.push_back(b.vertex(Vec3(x, 0, z), up, kPaint));
        }
    const int row = subdivisions + 1;
    for (int j = 0; j < subdivisions; ++j)
        for (int i = 0; i < subdivisions; ++i) {
            const std::uint32_t a = ids[j * row + i], c = ids[j * row + i + 1];
            const std::uint32_t d = ids[(j + 1) * row + i], e = ids[(j + 1) * row + i + 1];
            b.triangle(a, c, e, up);
            b.triangle(a, e, d, up);
        }
    return b.finish();
}

std::shared_ptr<Mesh> makeWheelMesh(float width, float diameter, int segments) {
    Builder b("wheel");
    const float r = diameter * 0.5f;
    b.cylinder(Vec3(0), Vec3(1, 0, 0), r, width, segments, kTyre, kTyre);
    // Hub caps stand slightly proud of the tyre's side walls, so a turning wheel reads as turning.
    const float capDepth = std::max(width * 0.08f, 0.005f);
    for (float side : {-1.0f, 1.0f}) {
        b.cylinder(Vec3(side * (width * 0.5f + capDepth * 0.5f), 0, 0), Vec3(1, 0, 0), r * 0.55f, capDepth, 10, kHub, kHub);
        b.box(Vec3(side * (width * 0.5f + capDepth) - capDepth * 0.5f, -r * 0.08f, -r * 0.5f),
              Vec3(side * (width * 0.5f + capDepth) + capDepth * 0.5f, r * 0.08f, r * 0.5f), kTrim);
    }
    return b.finish();
}

std::shared_ptr<Mesh> makeGateMesh(const Vec3& size) {
    const Vec3 h = size * 0.5f;
    const float post = std::clamp(size.x * 0.08f, 0.05f, std::max(size.z, 0.05f));
    const float banner = std::clamp(size.y * 0.18f, 0.05f, size.y * 0.5f);
    Builder b("gate");
    b.box(Vec3(-h.x, -h.y, -h.z), Vec3(-h.x + post, h.y - banner, h.z), kPaint);
    b.box(Vec3(h.x - post, -h.y, -h.z), Vec3(h.x, h.y - banner, h.z), kPaint);
    // The banner: alternating light and dark squares, like a chequered flag.
    const int squares = std::max(2, int(std::round(size.x / std::max(banner, 1e-3f))));
    for (int i = 0; i < squares; ++i) {
        const float x0 = -h.x + size.x * float(i) / float(squares);
        const float x1 = -h.x + size.x * float(i + 1) / float(squares);
        const float mid = h.y - banner * 0.5f;
        b.box(Vec3(x0, mid, -h.z), Vec3(x1, h.y, h.z), i % 2 ? kStripeDark : kPaint);
        b.box(Vec3(x0, h.y - banner, -h.z), Vec3(x1, mid, h.z), i % 2 ? kPaint : kStripeDark);
    }
    return b.finish();
}

// A vehicle body in a unit box (-0.5..0.5 each way, front toward +Z), scaled to `size`.
std::shared_ptr<Mesh> makeCarMesh(const Vec3& size, CarStyle style) {
    struct Shape {
        float sill, belt, roof;        // heights: bottom of the body panels, waist line, roof
        float cabinBack, cabinFront;   // cabin length along Z
        float cabinInset;              // how much the glasshouse narrows toward the roof
    };
    const Shape s = style == CarStyle::Sports  ? Shape{-0.5f, 0.02f, 0.5f, -0.30f, 0.18f, 0.10f}
                    : style == CarStyle::Pickup ? Shape{-0.5f, 0.05f, 0.5f, 0.02f, 0.38f, 0.05f}
                                               : Shape{-0.5f, 0.0f, 0.5f, -0.42f, 0.22f, 0.07f};
    Builder b(style == CarStyle::Sports ? "sportscar" : style == CarStyle::Pickup ? "pickup" : "car");
    const float bumper = 0.06f;
    // Lower body with a bonnet that slopes a little toward the nose.
    b.block({Vec3(-0.5f, s.sill + 0.08f, -0.5f + bumper), Vec3(0.5f, s.sill + 0.08f, -0.5f + bumper),
             Vec3(0.5f, s.sill + 0.08f, 0.5f - bumper), Vec3(-0.5f, s.sill + 0.08f, 0.5f - bumper),
             Vec3(-0.5f, s.belt, -0.5f + bumper), Vec3(0.5f, s.belt, -0.5f + bumper),
             Vec3(0.5f, s.belt - 0.08f, 0.5f - bumper), Vec3(-0.5f, s.belt - 0.08f, 0.5f - bumper)},
            kPaint);
    // Dark sills and bumpers.
    b.box(Vec3(-0.48f, s.sill, -0.48f), Vec3(0.48f, s.sill + 0.08f, 0.48f), kTrim);
    b.box(Vec3(-0.48f, s.sill + 0.06f, -0.5f), Vec3(0.48f, s.sill + 0.2f, -0.5f + bumper), kTrim);
    b.box(Vec3(-0.48f, s.sill + 0.06f, 0.5f - bumper), Vec3(0.48f, s.sill + 0.2f, 0.5f), kTrim);
    // A painted cabin with its windows set into each side, so the body colour shows from every angle.
    const float rake = (s.cabinFront - s.cabinBack) * 0.25f;
    const auto cabin = b.taperedBlock(Vec3(-0.5f + 0.04f, s.belt, s.cabinBack), Vec3(0.5f - 0.04f, s.roof, s.cabinFront),
                                      s.cabinInset, rake * 0.5f, rake, kPaint);
    b.windows(cabin, kGlass);
    // Lamps on the nose and tail.
    const float lampY0 = s.belt - 0.2f, lampY1 = s.belt - 0.1f;
    for (float x : {-0.36f, 0.36f}) {
        b.box(Vec3(x - 0.09f, lampY0, 0.5f - bumper), Vec3(x + 0.09f, lampY1, 0.5f - bumper + 0.015f), kHeadlamp);
        b.box(Vec3(x - 0.08f, lampY0, -0.5f + bumper - 0.015f), Vec3(x + 0.08f, lampY1, -0.5f + bumper), kTailLamp);
    }
    if (style == CarStyle::Sports) {
        // Rear wing on two struts.
        for (float x : {-0.3f, 0.3f}) b.box(Vec3(x - 0.02f, s.belt, -0.44f), Vec3(x + 0.02f, s.belt + 0.16f, -0.38f), kTrim);
        b.box(Vec3(-0.46f, s.belt + 0.16f, -0.48f), Vec3(0.46f, s.belt + 0.2f, -0.34f), kPaint);
    } else if (style == CarStyle::Pickup) {
        // Open load bed behind the cab: side walls and a tailgate.
        for (float x : {-0.5f, 0.46f}) b.box(Vec3(x, s.belt, -0.44f), Vec3(x + 0.04f, s.belt + 0.14f, s.cabinBack), kPaint);
        b.box(Vec3(-0.5f, s.belt, -0.5f + bumper), Vec3(0.5f, s.belt + 0.14f, -0.44f), kPaint);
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

namespace {

struct ShapeTable {
    std::map<std::string, MeshShapeBuilder, std::less<>> builders;
    std::vector<std::string> names;  // in registration order: the engine's own shapes first
};

ShapeTable& shapeTable() {
    static ShapeTable table = [] {
        ShapeTable t;
        auto add = [&t](const char* name, MeshShapeBuilder fn) {
            t.builders.emplace(name, fn);
            t.names.emplace_back(name);
        };
        add("box", [](const Vec3& s) { return makeBoxMesh(s); });
        add("ramp", [](const Vec3& s) { return makeRampMesh(s); });
        add("cylinder", [](const Vec3& s) { return makeCylinderMesh(s.x * 0.5f, s.y); });
        add("sphere", [](const Vec3& s) { return makeSphereMesh(s.x * 0.5f); });
        add("plane", [](const Vec3& s) { return makePlaneMesh(Vec2(s.x, s.z), 1); });
        add("wheel", [](const Vec3& s) { return makeWheelMesh(s.x, s.y); });
        add("gate", [](const Vec3& s) { return makeGateMesh(s); });
        add("car", [](const Vec3& s) { return makeCarMesh(s, CarStyle::Hatch); });
        add("sportscar", [](const Vec3& s) { return makeCarMesh(s, CarStyle::Sports); });
        add("pickup", [](const Vec3& s) { return makeCarMesh(s, CarStyle::Pickup); });
        return t;
    }();
    return table;
}

}  // namespace

bool registerMeshShape(const std::string& name, MeshShapeBuilder builder) {
    ShapeTable& t = shapeTable();
    if (name.empty() || !builder || !t.builders.emplace(name, builder).second) {
        // Two shapes under one name is a programming error: say so at start, before any scene loads.
        std::fprintf(stderr, "mesh shape \"%s\" registered twice (or empty)\n", name.c_str());
        std::abort();
    }
    t.names.push_back(name);
    return true;
}

const std::vector<std::string>& meshShapeNames() { return shapeTable().names; }

std::shared_ptr<Mesh> makeMeshByShape(const std::string& shape, const Vec3& size) {
    const ShapeTable& t = shapeTable();
    auto it = t.builders.find(shape);
    return it == t.builders.end() ? nullptr : it->second(size);
}

}  // namespace sd
