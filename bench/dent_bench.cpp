// The dent model, measured side by side in one run on the same 20,000-vertex body:
//   dent:     MeshDamage::OnMeshForce (every vertex visited, the ones near the impact moved, the
//             mesh's bounds found in the same visit)
//   baseline: a plain scalar loop that reads and writes each vertex's position and normal
//   rebuild:  the dented body's collider made again from the mesh (convex hull for a moving body,
//             triangle mesh for a still one), beside the dent it follows
// Prints vertices per second and the ratios; best of several rounds to keep noise out.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsQueries.h"
#include "game/vehicle/MeshDamage.h"

namespace {

constexpr int kRows = 100, kCols = 200;  // 20,000 vertices
constexpr int kRounds = 15;

// A rounded body shell: a squashed sphere 4 long, 1.6 wide, 1.2 high.
std::shared_ptr<sd::Mesh> makeBody() {
    auto m = std::make_shared<sd::Mesh>();
    for (int r = 0; r < kRows; ++r) {
        const float lat = sd::math::kPi * (float(r) + 0.5f) / kRows - sd::math::kPi / 2;
        for (int c = 0; c < kCols; ++c) {
            const float lon = 2 * sd::math::kPi * float(c) / kCols;
            const sd::Vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            m->vertices.push_back(n * sd::Vec3(0.8f, 0.6f, 2.0f));
            m->normals.push_back(n);
        }
    }
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const std::uint32_t a = std::uint32_t(r * kCols + c), b = std::uint32_t(r * kCols + (c + 1) % kCols);
            const std::uint32_t d = a + kCols, e = b + kCols;
            m->indices.insert(m->indices.end(), {a, d, b, b, d, e});
        }
    m->recalculateBounds();
    return m;
}

double bestSeconds(int reps, const std::function<void()>& f) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; ++i) f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count() / reps);
    }
    return best;
}

// The plain loop: read and write each vertex's position and normal (the memory traffic every pass
// over the mesh pays), with a world transform and a distance test so it cannot be skipped.
__attribute__((noinline)) void baselinePass(sd::Mesh& m, const sd::Vec3& origin, float nudge) {
    sd::Vec3* v = m.vertices.data();
    sd::Vec3* n = m.normals.data();
    const std::size_t count = m.vertices.size();
    for (std::size_t i = 0; i < count; ++i) {
        const sd::Vec3 d = v[i] - origin;
        const float s = d.x * d.x + d.y * d.y + d.z * d.z < 0.25f ? nudge : 0.0f;
        v[i] += n[i] * s;
        n[i] = n[i] * (1.0f + s);
    }
}

}  // namespace

int main() {
    sd::Engine e;
    // The mesh sits on a part without a collider, so OnMeshForce measures the dent alone.
    sd::SceneObject& car = e.createObject("Car");
    sd::SceneObject& shell = e.createObject("Shell", &car);
    shell.addMeshFilter().mesh = makeBody();
    auto* damage = car.add<game::MeshDamage>();
    e.frame(1.0f / 60);
    sd::Mesh& mesh = *shell.meshFilter()->mesh;
    const std::size_t n = mesh.vertices.size();
    const sd::Vec3 impact(0, 0, 2.0f);  // the nose

    const int reps = 200;
    // A tiny force keeps the dents from piling up into one point over the rounds.
    const double dent = bestSeconds(reps, [&] { damage->OnMeshForce(impact, 0.0001f); });
    const double plain = bestSeconds(reps, [&] { baselinePass(mesh, impact, 0.0f); });
    std::size_t moved = 0;
    {
        const std::vector<sd::Vec3> before = mesh.vertices;
        damage->OnMeshForce(impact, 1.0f);
        for (std::size_t i = 0; i < n; ++i) moved += mesh.vertices[i] != before[i];
    }

    std::printf("dent bench: %zu vertices, %zu within the dent's range\n", n, moved);
    std::printf("  OnMeshForce      %9.1f us  %8.0f M vertices/s\n", dent * 1e6, double(n) / dent / 1e6);
    std::printf("  plain pass       %9.1f us  %8.0f M vertices/s\n", plain * 1e6, double(n) / plain / 1e6);
    std::printf("  ratio            %9.2f  (OnMeshForce time / plain pass time)\n", dent / plain);
    const bool fast = double(n) / dent >= 400e6 && dent / plain <= 2.0;
    std::printf("  goal             at least 400 M vertices/s and at most 2x the plain pass: %s\n", fast ? "met" : "NOT met");

    // The collider made again from the dented mesh, for a moving body (hull) and a still one.
    for (bool moving : {true, false}) {
        sd::Engine pe;
        sd::SceneObject& body = pe.createObject("Body");
        body.addMeshFilter().mesh = makeBody();
        sd::Collider& c = body.addCollider();
        c.shape = sd::ColliderShape::Mesh;
        c.mesh = body.meshFilter()->mesh;
        if (moving) body.addRigidBody().mass = 900;
        auto* d = body.add<game::MeshDamage>();
        pe.frame(1.0f / 60);
        const double full = bestSeconds(3, [&] { d->OnMeshForce(impact, 0.0001f); });
        const double rebuild = bestSeconds(3, [&] { pe.physicsQueries().rebuildCollider(body); });
        std::printf("  %s collider: rebuild %9.1f us, dent + rebuild %9.1f us (%.1f x the dent alone)\n",
                    moving ? "moving body (hull)   " : "still body (triangles)", rebuild * 1e6, full * 1e6, full / dent);
    }
    return 0;
}
