// The six modelled cars and their wheels: each fills the box scene data gives it, shows the front of
// its surfaces from every side, keeps paint and fixed colours in their slots, looks unlike the other
// five from the side, and clears its wheels where the vehicles' tuning puts them, in the levels and
// in the garage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderData.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"
#include "game/look/CarModels.h"
#include "game/look/MeshKit.h"
#include "game/look/MeshShapes.h"

namespace {

using sd::Vec3;

// The size each body is drawn at in the vehicles' scene data, with its wheel.
struct Drawn {
    std::string body;
    Vec3 bodySize;
    Vec3 wheelSize;
};

// Every car as "GamePlay" draws it (the vehicle prefabs), read from the real scene.
std::vector<Drawn> drawnCars() {
    sd::Engine e;
    e.prefs().setInt(game::keys::Vehicle, 1);
    e.prefs().setInt(game::keys::Level, 1);
    std::vector<Drawn> out;
    if (!e.start("GamePlay")) return out;
    e.frame(1.0f / 30);
    for (const sd::ObjectRef& ref : game::HudCameraScript::instance->Cars) {
        sd::SceneObject* car = ref.get();
        sd::SceneObject* body = car ? car->findChild("Body") : nullptr;
        sd::SceneObject* wheel = car ? car->findChild("WheelFL") : nullptr;
        if (!body || !wheel) continue;
        out.push_back({body->meshFilter()->mesh->name, body->meshFilter()->mesh->bounds().size(),
                       wheel->meshFilter()->mesh->bounds().size()});
    }
    return out;
}

const std::vector<Drawn>& cars() {
    static const std::vector<Drawn> all = drawnCars();
    return all;
}

// --- rays cast at a mesh from outside -----------------------------------------------------------
struct FirstHits {
    int hits = 0;
    // Rays whose first surface turns its back to them: with back faces culled, a hole in the drawn car.
    int holes = 0;
    std::string first;  // where the first hole is
};

// A square grid of parallel rays along `dir` over the whole mesh. Each triangle is tried only on the
// rays that pass its shadow on the grid's plane.
FirstHits castGrid(const sd::Mesh& m, const Vec3& dir, int n) {
    const Vec3 d = glm::normalize(dir);
    const Vec3 u = glm::normalize(glm::cross(d, std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    const Vec3 v = glm::cross(d, u);
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const Vec3& p : m.vertices) {
        const float c[2] = {glm::dot(p, u), glm::dot(p, v)};
        for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    }
    const float step[2] = {(hi[0] - lo[0]) / float(n), (hi[1] - lo[1]) / float(n)};
    struct Meet {
        float distance;
        float facing;  // cosine between the surface's normal and the ray: < 0 its front
    };
    std::vector<std::vector<Meet>> meets(std::size_t(n * n));
    const Vec3 start = m.bounds().center() - d * (glm::length(m.bounds().size()) + 1.0f);
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &c = m.vertices[m.indices[t + 2]];
        const Vec3 normal = glm::cross(b - a, c - a);
        if (glm::length(normal) < 1e-10f) continue;
        int range[2][2];
        for (int k = 0; k < 2; ++k) {
            const Vec3& axis = k == 0 ? u : v;
            const float x0 = std::min({glm::dot(a, axis), glm::dot(b, axis), glm::dot(c, axis)});
            const float x1 = std::max({glm::dot(a, axis), glm::dot(b, axis), glm::dot(c, axis)});
            range[k][0] = std::max(0, int(std::ceil((x0 - lo[k]) / step[k] - 0.5f)));
            range[k][1] = std::min(n - 1, int(std::floor((x1 - lo[k]) / step[k] - 0.5f)));
        }
        for (int i = range[0][0]; i <= range[0][1]; ++i)
            for (int j = range[1][0]; j <= range[1][1]; ++j) {
                const Vec3 o = start + u * (lo[0] + (float(i) + 0.5f) * step[0] - glm::dot(start, u)) +
                               v * (lo[1] + (float(j) + 0.5f) * step[1] - glm::dot(start, v));
                // Moller-Trumbore, each triangle a hair larger: a ray along the edge two triangles
                // share meets one of them, never slips between the two.
                constexpr float kEdge = 1e-4f;
                const Vec3 e1 = b - a, e2 = c - a, pv = glm::cross(d, e2);
                const float det = glm::dot(e1, pv);
                if (std::fabs(det) < 1e-12f) continue;
                const Vec3 tv = o - a;
                const float uu = glm::dot(tv, pv) / det;
                if (uu < -kEdge || uu > 1 + kEdge) continue;
                const Vec3 qv = glm::cross(tv, e1);
                const float vv = glm::dot(d, qv) / det;
                if (vv < -kEdge || uu + vv > 1 + kEdge) continue;
                const float dist = glm::dot(e2, qv) / det;
                if (dist > 0) meets[std::size_t(i * n + j)].push_back({dist, glm::dot(glm::normalize(normal), d)});
            }
    }
    FirstHits out;
    for (std::size_t k = 0; k < meets.size(); ++k) {
        auto& ray = meets[k];
        if (ray.empty()) continue;
        std::sort(ray.begin(), ray.end(), [](const Meet& x, const Meet& y) { return x.distance < y.distance; });
        ++out.hits;
        // A ray skimming a surface is no evidence either way. Windows, lamps and stripes are sheets
        // laid just off their panels: a ray at a slant may clip a sheet's rim from behind, and then
        // meets the front of the panel, or of something farther on, or nothing (it passes the car),
        // as it should. A hole is a surface seen squarely from behind, or one after which the ray
        // meets another back: it went on inside the car.
        const float facing = ray.front().facing;
        if (facing < 0.2f) continue;
        if (facing < 0.6f && (ray.size() == 1 || ray[1].facing < 0)) continue;
        const auto seen = std::find_if(ray.begin(), ray.end(), [](const Meet& x) { return x.facing < 0; });
        if (seen != ray.end() && seen->distance - ray.front().distance < 1e-3f) continue;  // a corner: both at once
        if (out.holes++ == 0) {
            const Vec3 p = start + u * (lo[0] + (float(k / std::size_t(n)) + 0.5f) * step[0] - glm::dot(start, u)) +
                           v * (lo[1] + (float(k % std::size_t(n)) + 0.5f) * step[1] - glm::dot(start, v)) +
                           d * ray.front().distance;
            std::ostringstream s;
            s << "(" << p.x << ", " << p.y << ", " << p.z << "), facing away by " << facing;
            if (seen != ray.end()) s << ", the next front " << seen->distance - ray.front().distance << " on";
            out.first = s.str();
        }
    }
    return out;
}

std::vector<std::string> allShapes() {
    std::vector<std::string> s = game::carBodyShapes();
    s.insert(s.end(), game::carWheelShapes().begin(), game::carWheelShapes().end());
    return s;
}

Vec3 sizeFor(const std::string& shape) {
    for (const Drawn& c : cars()) {
        if (c.body == shape) return c.bodySize;
        if (c.body + "-wheel" == shape) return Vec3(c.wheelSize.x, c.wheelSize.y, 0);
    }
    return Vec3(0);
}

TEST(CarModels, TheVehiclesDrawTheSixModelledBodiesAndTheirWheels) {
    ASSERT_EQ(cars().size(), game::carBodyShapes().size());
    std::set<std::string> used;
    for (const Drawn& c : cars()) used.insert(c.body);
    EXPECT_EQ(used, std::set<std::string>(game::carBodyShapes().begin(), game::carBodyShapes().end()));
    for (const std::string& shape : allShapes()) EXPECT_NE(sd::makeMeshByShape(shape, Vec3(1)), nullptr) << shape;
}

// A body fills the box scene data gives it, centred, whatever the box; a wheel fills its tyre width
// and diameter. The vehicles draw each body at the size it is modelled at, where every window, lamp
// and stripe found its panel.
TEST(CarModels, EachShapeFillsItsBoxCentredAndEveryFeatureSitsOnItsPanel) {
    for (const std::string& shape : allShapes()) {
        const Vec3 nominal = sizeFor(shape);
        ASSERT_GT(nominal.x, 0) << shape << " is drawn by no vehicle";
        const bool wheel = nominal.z == 0;
        for (const Vec3& size : {nominal, nominal * Vec3(1.2f, 0.8f, 1.1f)}) {
            const game::SlottedMesh m = game::carModel(shape, size);
            ASSERT_TRUE(m.mesh) << shape;
            const Vec3 want = wheel ? Vec3(size.x, size.y, size.y) : size;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(m.mesh->bounds().size()[axis], want[axis], 1e-3f) << shape << " axis " << axis;
                EXPECT_NEAR(m.mesh->bounds().center()[axis], 0, 1e-3f) << shape << " axis " << axis;
            }
        }
        const game::SlottedMesh asDrawn = game::carModel(shape, nominal);
        EXPECT_EQ(asDrawn.missedRays, 0) << shape << ": a feature found no panel to sit on";
        if (!wheel) {
            // Drawn at the size it is modelled at (tools/gen-gameplay, look.box): stretched, its
            // arches would move off the wheels.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(nominal[axis], asDrawn.modelled.size()[axis], 0.01f) << shape << " axis " << axis;
        }
    }
}

// Scene data may give any size (the scene fuzzer does): a size of nothing, below nothing, not a
// number, endless or vast still builds a mesh, and one of the modelled extent where the size means
// nothing.
TEST(CarModels, AnySizeInSceneDataBuilds) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const std::string& shape : allShapes())
        for (const Vec3& size : {Vec3(0), Vec3(-1), Vec3(nan), Vec3(inf), Vec3(1e30f), Vec3(1e-30f)}) {
            const game::SlottedMesh m = game::carModel(shape, size);
            ASSERT_TRUE(m.mesh) << shape;
            EXPECT_FALSE(m.mesh->indices.empty()) << shape;
            if (!(size.x > 0) || std::isinf(size.x)) {
                EXPECT_NEAR(m.mesh->bounds().size().y, m.modelled.size().y, 1e-4f) << shape;
            }
        }
}

// The renderer culls back faces: a part wound the wrong way is a hole, a normal turned in is a black
// patch. Rays from all round (the six sides, the twelve edges and eight corners of a box) must meet
// the front of whatever they meet first.
TEST(CarModels, SeenFromOutsideEverySurfaceShowsItsFront) {
    for (const std::string& shape : allShapes()) {
        const game::SlottedMesh m = game::carModel(shape, sizeFor(shape));
        const sd::Mesh& mesh = *m.mesh;
        ASSERT_EQ(mesh.normals.size(), mesh.vertices.size()) << shape;
        ASSERT_EQ(mesh.colours.size(), mesh.vertices.size()) << shape;
        int turned = 0;
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const auto a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
            ASSERT_LT(std::max({a, b, c}), mesh.vertices.size()) << shape;
            const Vec3 g = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
            if (glm::dot(g, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) <= 0) ++turned;
        }
        EXPECT_EQ(turned, 0) << shape << ": triangles whose normals point the other way";
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y)
                for (int z = -1; z <= 1; ++z) {
                    if (x == 0 && y == 0 && z == 0) continue;
                    const FirstHits h = castGrid(mesh, Vec3(x, y, z), 40);
                    EXPECT_GT(h.hits, 100) << shape;
                    EXPECT_EQ(h.holes, 0)
                        << shape << " seen along (" << x << ", " << y << ", " << z << "): a hole at " << h.first;
                }
    }
}

// Paint takes the renderer's colour (alpha 1), everything else keeps its own (alpha 0); each slot's
// triangles are one run of the index buffer, and hold only vertices of their kind.
TEST(CarModels, SlotsHoldTheirOwnTrianglesPaintTintedTheRestFixed) {
    using game::MaterialSlot;
    for (const std::string& shape : allShapes()) {
        const game::SlottedMesh m = game::carModel(shape, sizeFor(shape));
        const bool wheel = sizeFor(shape).z == 0;
        std::uint32_t next = 0;
        std::set<int> used;
        for (int s = 0; s < game::kMaterialSlotCount; ++s) {
            const game::SlotRange r = m.slots[s];
            EXPECT_EQ(r.first, next) << shape << " slot " << game::materialSlotName(MaterialSlot(s));
            next = r.first + r.count;
            if (r.count) used.insert(s);
            for (std::uint32_t i = r.first; i < r.first + r.count; ++i) {
                const float alpha = m.mesh->colours[m.mesh->indices[i]].a;
                ASSERT_EQ(alpha, s == int(MaterialSlot::Paint) ? 1.0f : 0.0f)
                    << shape << " slot " << game::materialSlotName(MaterialSlot(s));
            }
        }
        EXPECT_EQ(next, m.mesh->indices.size()) << shape;
        const std::set<int> needed =
            wheel ? std::set<int>{int(MaterialSlot::Rubber), int(MaterialSlot::Chrome), int(MaterialSlot::Trim)}
                  : std::set<int>{int(MaterialSlot::Paint),     int(MaterialSlot::Glass),    int(MaterialSlot::Chrome),
                                  int(MaterialSlot::LampFront), int(MaterialSlot::LampRear), int(MaterialSlot::Trim),
                                  int(MaterialSlot::Livery)};
        for (int s : needed)
            EXPECT_TRUE(used.count(s)) << shape << " has no " << game::materialSlotName(MaterialSlot(s));
    }
}

// The dent model visits every vertex of a body on every hit.
TEST(CarModels, BodiesStayWithinTheDentModelsVertexBudget) {
    for (const std::string& shape : game::carBodyShapes())
        EXPECT_LT(game::carModel(shape, sizeFor(shape)).mesh->vertices.size(), 4000u) << shape;
}

// The side view's top line, `slices` samples from tail to nose, each as a share of the body's height.
std::vector<float> sideProfile(const sd::Mesh& m, int slices) {
    const sd::Bounds& b = m.bounds();
    std::vector<float> top(std::size_t(slices), -1);
    auto take = [&](const Vec3& p) {
        const int k = std::clamp(int((p.z - b.min.z) / b.size().z * float(slices)), 0, slices - 1);
        top[std::size_t(k)] = std::max(top[std::size_t(k)], (p.y - b.min.y) / b.size().y);
    };
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 &a = m.vertices[m.indices[t]], &bb = m.vertices[m.indices[t + 1]], &c = m.vertices[m.indices[t + 2]];
        for (float s : {0.0f, 0.5f, 1.0f}) take(glm::mix(a, bb, s)), take(glm::mix(bb, c, s)), take(glm::mix(c, a, s));
    }
    for (std::size_t k = 1; k < top.size(); ++k)
        if (top[k] < 0) top[k] = top[k - 1];
    return top;
}

// Six cars, six silhouettes: the side view's roof line differs between every two bodies even with
// their sizes evened out (each profile is a share of its own length and height).
TEST(CarModels, SixDistinctSilhouettesFromTheSide) {
    const auto& names = game::carBodyShapes();
    std::vector<std::vector<float>> profiles;
    for (const std::string& shape : names)
        profiles.push_back(sideProfile(*game::carModel(shape, sizeFor(shape)).mesh, 40));
    std::ostringstream table;
    float closest = 1;
    for (std::size_t a = 0; a < names.size(); ++a)
        for (std::size_t b = a + 1; b < names.size(); ++b) {
            float diff = 0;
            for (std::size_t k = 0; k < profiles[a].size(); ++k) diff += std::fabs(profiles[a][k] - profiles[b][k]);
            diff /= float(profiles[a].size());
            table << names[a] << " / " << names[b] << ": " << diff << "\n";
            closest = std::min(closest, diff);
        }
    EXPECT_GT(closest, 0.04f) << table.str();
}

// --- wheel arches -------------------------------------------------------------------------------
struct Intrusion {
    float depth = 0;  // how far into the tyre the deepest point of the body reaches
    std::string where;
};

// Points of the body (vertices, edge middles, triangle middles) inside a tyre: the ring between the
// rim and the tread of a wheel centred at `centre` (in the body's parent's space), `width` wide,
// steered by `steer` degrees.
Intrusion intoTyre(const sd::Mesh& body, const Vec3& bodyPosition, const Vec3& centre, float radius, float width,
                   float steer = 0) {
    Intrusion worst;
    const sd::Quat toWheel = glm::inverse(sd::math::angleAxis(steer, sd::math::kUp));
    auto test = [&](const Vec3& local) {
        const Vec3 p = local + bodyPosition;
        const Vec3 q = toWheel * (p - centre);  // in the wheel's own frame: axle along X
        if (std::fabs(q.x) > width * 0.5f) return;
        const float r = std::hypot(q.y, q.z);
        if (r < radius * 0.45f || r >= radius) return;
        if (radius - r > worst.depth) {
            worst.depth = radius - r;
            std::ostringstream s;
            s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
            worst.where = s.str();
        }
    };
    for (std::size_t t = 0; t + 2 < body.indices.size(); t += 3) {
        const Vec3 &a = body.vertices[body.indices[t]], &b = body.vertices[body.indices[t + 1]],
                   &c = body.vertices[body.indices[t + 2]];
        for (const Vec3& p : {a, (a + b) * 0.5f, (a + b + c) / 3.0f}) test(p);
    }
    return worst;
}

// In the levels the wheels hang where the springs are at full length until the car lands, then sit
// higher, where the springs carry the car (each sinks g / (4 x stiffness), as the controller's spring
// force is stiffness x compression x the car's mass): no panel may cut into a tyre at either height,
// nor into a front tyre turned to full lock either way.
TEST(CarModels, ArchesClearTheWheelsWhereTheTuningPutsThem) {
    sd::Engine e;
    e.prefs().setInt(game::keys::Vehicle, 1);
    e.prefs().setInt(game::keys::Level, 1);
    ASSERT_TRUE(e.start("GamePlay"));
    e.frame(1.0f / 30);
    ASSERT_EQ(game::HudCameraScript::instance->Cars.size(), game::carBodyShapes().size());
    for (const sd::ObjectRef& ref : game::HudCameraScript::instance->Cars) {
        sd::SceneObject* car = ref.get();
        ASSERT_TRUE(car);
        const auto* controller = car->get<sd::vehicle::VehicleController>();
        sd::SceneObject* body = car->findChild("Body");
        sd::SceneObject* wheel = car->findChild("WheelFL");
        ASSERT_TRUE(controller && body && wheel) << car->name();
        const sd::vehicle::VehicleTuning& t = controller->tuning;
        const float sag = std::min(9.81f / (4 * t.suspensionStiffness), t.suspensionTravel);
        const float width = wheel->meshFilter()->mesh->bounds().size().x;
        for (float lift : {0.0f, sag}) {
            const float y = t.connectionHeight - t.suspensionRestLength + lift;
            for (const Vec3& centre : {Vec3(-t.halfTrack, y, t.frontAxle), Vec3(t.halfTrack, y, t.frontAxle),
                                       Vec3(-t.halfTrack, y, t.rearAxle), Vec3(t.halfTrack, y, t.rearAxle)})
                for (float steer : {-t.steeringAngle, 0.0f, t.steeringAngle}) {
                    if (steer != 0 && centre.z != t.frontAxle) continue;
                    const Intrusion in = intoTyre(*body->meshFilter()->mesh, body->transform().localPosition(), centre,
                                                  t.wheelRadius, width, steer);
                    EXPECT_EQ(in.depth, 0) << car->name() << " (" << body->meshFilter()->mesh->name
                                           << "), springs sunk " << lift << ", steered " << steer
                                           << ": the body reaches " << in.depth << " into the tyre at " << in.where;
                }
        }
    }
}

// The garage shows each car standing on its settled springs (a big one smaller): tyres on the floor,
// clear of the body.
TEST(CarModels, GarageCarsStandOnTheFloorClearOfTheirArches) {
    sd::Engine e;
    ASSERT_TRUE(e.start("Main Menu"));
    e.frame(1.0f / 30);
    const sd::SceneObject* floor = e.findByName("Garage Floor");
    ASSERT_TRUE(floor);
    const float floorY = floor->transform().position().y;
    for (std::size_t n = 1; n <= game::carBodyShapes().size(); ++n) {
        const std::string name = "Garage Vehicle " + std::to_string(n);
        sd::SceneObject* body = e.findByName(name + " Body");
        ASSERT_TRUE(body) << name;
        for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
            sd::SceneObject* wheel = e.findByName(name + " " + w);
            ASSERT_TRUE(wheel) << name << " " << w;
            const sd::Bounds& tyre = wheel->meshFilter()->mesh->bounds();
            const float radius = tyre.size().y * 0.5f;
            EXPECT_NEAR(wheel->transform().position().y - radius * wheel->transform().lossyScale().y, floorY, 0.01f)
                << name << " " << w << " stands on the floor";
            const Intrusion in = intoTyre(*body->meshFilter()->mesh, body->transform().localPosition(),
                                          wheel->transform().localPosition(), radius, tyre.size().x);
            EXPECT_EQ(in.depth, 0) << name << " " << w << ": the body reaches " << in.depth << " into the tyre at "
                                   << in.where;
        }
    }
}

// A smooth part is one surface: coincident corners of its faces become one vertex, so the rounded
// box shades without seams; a flat part keeps a vertex per corner, so its edges stay hard.
TEST(MeshKit, SmoothPartsWeldFlatPartsKeepHardEdges) {
    game::MeshKit kit("test");
    game::shapes::roundedBox(kit.part(game::MaterialSlot::Paint), Vec3(0), Vec3(1, 0.5f, 2), 0.2f);
    game::shapes::roundedBox(kit.part(game::MaterialSlot::Trim, game::MeshPart::Shading::Flat), Vec3(5, 0, 0),
                             Vec3(0.5f), 0, sd::math::identity(), 0);
    const game::SlottedMesh m = kit.finish();
    const sd::Mesh& mesh = *m.mesh;
    std::map<std::tuple<float, float, float>, int> seen;
    const game::SlotRange paint = m.slots[int(game::MaterialSlot::Paint)];
    std::set<std::uint32_t> paintVertices(mesh.indices.begin() + paint.first,
                                          mesh.indices.begin() + paint.first + paint.count);
    for (std::uint32_t v : paintVertices) {
        const Vec3& p = mesh.vertices[v];
        const int count = ++seen[std::make_tuple(p.x, p.y, p.z)];
        EXPECT_EQ(count, 1) << "a seam: two vertices at one point of the smooth box";
        EXPECT_GT(glm::dot(mesh.normals[v], p), 0) << "the smooth box's normals point out";
    }
    const game::SlotRange trim = m.slots[int(game::MaterialSlot::Trim)];
    EXPECT_EQ(trim.count, 36u);  // six faces of two triangles
    for (std::uint32_t i = trim.first; i < trim.first + trim.count; i += 3) {
        const Vec3 n = mesh.normals[mesh.indices[i]];
        EXPECT_EQ(n, mesh.normals[mesh.indices[i + 1]]);
        EXPECT_EQ(n, mesh.normals[mesh.indices[i + 2]]);
        EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1, 1e-5f) << "a face of the flat box is flat";
    }
}

}  // namespace
