// Mesh collider rebuilds (the dent model rebuilds the body's collider after each deforming hit),
// measured side by side in one run against one physics step of a small level and against the dent
// pass itself (visiting every vertex once):
//   rebuild_static_mesh: a 20,000-vertex static mesh collider (triangle BVH) after its vertices moved
//   build_static_mesh:   the same after its triangles changed (a full tree build)
//   rebuild_dynamic_hull: the same vertex count on a dynamic body (convex hull) rebuilt
//   step_level:          one fixed step of a mesh ground with 100 boxes and a ball rolling about
//   dent_pass:           moving every one of the 20,000 vertices a little, the dent model's own work
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 200;  // 100 x 200 = 20,000 vertices

// A bumpy 100 x 200 grid of 20,000 vertices in XZ.
std::shared_ptr<sd::Mesh> gridMesh() {
    auto m = std::make_shared<sd::Mesh>();
    m->name = "grid";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            m->vertices.push_back({float(c) * 0.5f - 25, 0.2f * std::sin(float(c + r) * 0.3f), float(r) * 0.5f - 50});
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            const std::uint32_t i = std::uint32_t(r * kColumns + c);
            m->indices.insert(m->indices.end(), {i, i + kColumns, i + 1, i + 1, i + kColumns, i + kColumns + 1});
        }
    return m;
}

// 20,000 vertices on a car-sized ellipsoid (a closed body for the hull).
std::shared_ptr<sd::Mesh> shellMesh() {
    auto m = std::make_shared<sd::Mesh>();
    m->name = "shell";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const float lat = (float(r) + 0.5f) / float(kRows) * sd::math::kPi;
            const float lon = float(c) / float(kColumns) * 2 * sd::math::kPi;
            m->vertices.push_back({1.0f * std::sin(lat) * std::cos(lon), 0.6f * std::cos(lat), 2.2f * std::sin(lat) * std::sin(lon)});
        }
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const std::uint32_t a = std::uint32_t(r * kColumns + c), b = std::uint32_t(r * kColumns + (c + 1) % kColumns);
            m->indices.insert(m->indices.end(), {a, a + kColumns, b, b, a + kColumns, b + kColumns});
        }
    return m;
}

sd::SceneObject& meshObject(sd::Engine& e, const char* name, std::shared_ptr<sd::Mesh> mesh) {
    sd::SceneObject& o = e.createObject(name);
    o.addMeshFilter().mesh = std::move(mesh);
    o.addCollider().shape = sd::ColliderShape::Mesh;
    return o;
}

void rebuildStaticMesh(benchmark::State& state) {
    sd::Engine e;
    sd::SceneObject& ground = meshObject(e, "ground", gridMesh());
    e.frame(0.02f);
    sd::Mesh& mesh = *ground.meshFilter()->mesh;
    for (auto _ : state) {
        mesh.vertices[5000].y += 0.001f;
        mesh.markChanged();
        e.physics().rebuildCollider(ground);
    }
}

// The same mesh when its triangles change too (the tree is built anew, not refitted).
void buildStaticMesh(benchmark::State& state) {
    sd::Engine e;
    sd::SceneObject& ground = meshObject(e, "ground", gridMesh());
    e.frame(0.02f);
    sd::Mesh& mesh = *ground.meshFilter()->mesh;
    for (auto _ : state) {
        std::swap(mesh.indices[1], mesh.indices[2]);
        mesh.markChanged();
        e.physics().rebuildCollider(ground);
    }
}

void rebuildDynamicHull(benchmark::State& state) {
    sd::Engine e;
    sd::SceneObject& body = meshObject(e, "car body", shellMesh());
    body.addRigidBody().useGravity = false;
    e.frame(0.02f);
    sd::Mesh& mesh = *body.meshFilter()->mesh;
    for (auto _ : state) {
        mesh.vertices[5000].x += 0.001f;
        mesh.markChanged();
        e.physics().rebuildCollider(body);
    }
}

void stepLevel(benchmark::State& state) {
    sd::Engine e;
    meshObject(e, "ground", gridMesh()).transform().setPosition({0, -0.5f, 0});
    for (int i = 0; i < 100; ++i) {
        sd::SceneObject& b = e.createObject("crate");
        b.transform().setPosition({float(i % 10) * 2 - 10, 1.0f + float(i / 10) * 0.01f, float(i / 10) * 2 - 10});
        b.addCollider();
        b.addRigidBody();
    }
    sd::SceneObject& ball = e.createObject("ball");
    ball.transform().setPosition({-15, 1, 0});
    ball.addCollider().shape = sd::ColliderShape::Sphere;
    ball.addRigidBody().mass = 20;
    for (int i = 0; i < 50; ++i) e.frame(0.02f);  // settled
    int f = 0;
    for (auto _ : state) {
        if (f++ % 100 == 0) ball.rigidBody()->setVelocity({8, 0, std::sin(float(f)) * 4});
        e.physics().step(0.02f);
        benchmark::DoNotOptimize(e.physics().takeEvents());
    }
}

void dentPass(benchmark::State& state) {
    auto mesh = shellMesh();
    const sd::Vec3 origin{0.5f, 0, 1.5f};
    for (auto _ : state) {
        for (sd::Vec3& v : mesh->vertices) {
            const sd::Vec3 d = v - origin;
            const float sq = glm::dot(d, d);
            if (sq < 0.25f) v += d * (0.001f * (1 - sq / 0.25f));
        }
        mesh->markChanged();
        benchmark::ClobberMemory();
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    double of(const std::string& name) const {
        auto it = seconds.find(name);
        return it == seconds.end() ? -1 : it->second;
    }
    double ratio(const std::string& a, const std::string& b) const {
        const double x = of(a), y = of(b);
        return x < 0 || y <= 0 ? -1 : x / y;
    }

private:
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("rebuild_static_mesh", rebuildStaticMesh)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("build_static_mesh", buildStaticMesh)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rebuild_dynamic_hull", rebuildDynamicHull)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("step_level", stepLevel)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dent_pass", dentPass)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n20,000-vertex mesh collider rebuild, this run:\n");
    std::printf("  static, moved vertices: %.3f ms = %.2f physics steps of the level = %.1f dent passes\n",
                reporter.of("rebuild_static_mesh") * 1e3, reporter.ratio("rebuild_static_mesh", "step_level"),
                reporter.ratio("rebuild_static_mesh", "dent_pass"));
    std::printf("  static, new triangles: %.3f ms = %.2f physics steps (%.1f x the refit of moved vertices)\n",
                reporter.of("build_static_mesh") * 1e3, reporter.ratio("build_static_mesh", "step_level"),
                reporter.ratio("build_static_mesh", "rebuild_static_mesh"));
    std::printf("  dynamic convex hull:    %.3f ms = %.2f physics steps of the level = %.1f dent passes\n",
                reporter.of("rebuild_dynamic_hull") * 1e3, reporter.ratio("rebuild_dynamic_hull", "step_level"),
                reporter.ratio("rebuild_dynamic_hull", "dent_pass"));
    return 0;
}
