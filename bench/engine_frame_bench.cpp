// Per-frame cost of the engine with a scene of 1,000 objects carrying behaviours, against the same
// per-object work done in a plain loop, measured side by side in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/core/Engine.h"

namespace {

// A typical light per-frame behaviour: turns its object a little and reads the frame time.
class Spinner : public sd::Behaviour {
    SD_BEHAVIOUR(Spinner)
public:
    float speed = 30;
    void update() override { transform().rotate(sd::math::kUp, speed * time().deltaTime()); }
};
SD_REGISTER_BEHAVIOUR(Spinner);

constexpr int kObjects = 1000;
constexpr float kFrame = 1.0f / 60.0f;

void BM_EngineFrame(benchmark::State& state) {
    sd::Engine engine;
    for (int i = 0; i < kObjects; ++i) {
        sd::SceneObject& o = engine.createObject("Spinner " + std::to_string(i));
        o.transform().setPosition({float(i % 32), 0, float(i / 32)});
        o.add<Spinner>();
    }
    engine.frame(kFrame);
    for (auto _ : state) engine.frame(kFrame);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The same rotation done directly on plain transforms: what the work costs without the engine.
void BM_PlainLoop(benchmark::State& state) {
    sd::Engine engine;
    std::vector<sd::Transform*> transforms;
    for (int i = 0; i < kObjects; ++i) transforms.push_back(&engine.createObject("Plain").transform());
    for (auto _ : state) {
        for (sd::Transform* t : transforms) t->rotate(sd::math::kUp, 30 * kFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
            if (r.benchmark_name().find("EngineFrame") != std::string::npos) frameNs = ns;
            if (r.benchmark_name().find("PlainLoop") != std::string::npos) plainNs = ns;
        }
    }
    double frameNs = 0, plainNs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.frameNs > 0 && reporter.plainNs > 0) {
        std::printf("\nframe of %d objects with behaviours: %.3f ms (%.1f%% of a 16.6 ms frame at 60 fps; target under 0.5 ms)\n",
                    kObjects, reporter.frameNs / 1e6, reporter.frameNs / 1e6 / 16.6 * 100);
        std::printf("engine frame / plain loop over the same work: %.2fx\n", reporter.frameNs / reporter.plainNs);
    }
    benchmark::Shutdown();
    return 0;
}
