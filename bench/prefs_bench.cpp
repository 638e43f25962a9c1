// The save store, measured against what it replaces, side by side in one run:
//   read:   a store read against a lookup in a plain std::unordered_map<std::string, int>
//   commit: a frame of 20 writes committed once against a commit after every write
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The integer keys the game reads, the garage reading some of them every frame.
const std::vector<std::string> kKeys = {
    "TotalEarning", "Earning", "Time", "Level", "UnlockedLevel", "Vehicle", "Vehicle1", "Vehicle2",
    "Vehicle3", "Vehicle4", "Vehicle5", "Vehicle6", "Purchase", "Score", "ShowRateDialog", "AlreadyRated",
    "RateUs", "Rateus", "Coins", "NoAds", "UnlockCars", "Control", "NextTarget", "unlockleveladd",
    "modeSelect", "texture",
};

// Must not exceed the size of kKeys, 26 here: both commit benchmarks use 0 to kWritesPerFrame - 1
// as indices into it, so a frame writes 20 different keys.
constexpr int kWritesPerFrame = 20;

// Owns a fresh directory for one benchmark run and deletes it with its contents at the end, so no
// run finds a store left by another.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "sd-prefs-bench-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
        // pattern then holds the real path.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~TempDir() {
        // With an error code, a removal that fails is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void readMap(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        map[kKeys[i]] = static_cast<int>(i);
    for (auto _ : state) {
        for (const std::string& key : kKeys) {
            auto it = map.find(key);
            benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
        }
    }
    // One iteration looks up every key once, so the items are iterations times 26 and the reported
    // rate is per key, not per pass.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kKeys.size()));
}

void readStore(benchmark::State& state) {
    // Declared before prefs, so it is destroyed after it and the directory outlasts the store
    // using it.
    TempDir dir;
    sd::Log log;
    sd::Prefs prefs(dir.path(), log);
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        prefs.setInt(kKeys[i], static_cast<std::int32_t>(i));
    // Committed before the timed loop, which then holds nothing but reads.
    prefs.commit();
    for (auto _ : state) {
        for (const std::string& key : kKeys)
            benchmark::DoNotOptimize(prefs.getInt(key));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kKeys.size()));
}

// One iteration is one frame's worth of writes, each changing its key.
void commitOncePerFrame(benchmark::State& state) {
    TempDir dir;
    sd::Log log;
    sd::Prefs prefs(dir.path(), log);
    // Runs on across iterations, so a key never gets the number it already holds: the first key is
    // given 1, then 21, then 41.
    std::int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWritesPerFrame; ++i)
            prefs.setInt(kKeys[static_cast<std::size_t>(i)], ++value);
        if (!prefs.commit())
            state.SkipWithError("commit failed");
    }
}

// An iteration is the same 20 writes as in commitOncePerFrame but with 20 commits, so the two
// times per iteration can be divided directly.
void commitEveryWrite(benchmark::State& state) {
    TempDir dir;
    sd::Log log;
    sd::Prefs prefs(dir.path(), log);
    std::int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWritesPerFrame; ++i) {
            prefs.setInt(kKeys[static_cast<std::size_t>(i)], ++value);
            if (!prefs.commit())
                state.SkipWithError("commit failed");
        }
    }
}

// Keeps each benchmark's time per iteration so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour is used on a terminal; output sent to a file or pipe stays a plain table.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as means and failed runs are left out. The accumulated time covers
            // all iterations, so 2 s over 1000 iterations is stored as 0.002; with repetitions the
            // last one stays.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                secondsPerIteration[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
    }
    // Time of a over time of b, or -1 when either has no stored time, as when a filter left it out
    // or it failed.
    double ratio(const std::string& a, const std::string& b) const {
        auto ia = secondsPerIteration.find(a);
        auto ib = secondsPerIteration.find(b);
        if (ia == secondsPerIteration.end() || ib == secondsPerIteration.end() || ib->second <= 0)
            return -1;
        return ia->second / ib->second;
    }

private:
    std::map<std::string, double> secondsPerIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("read_map", readMap);
    benchmark::RegisterBenchmark("read_store", readStore);
    benchmark::RegisterBenchmark("commit_once_per_frame", commitOncePerFrame);
    benchmark::RegisterBenchmark("commit_every_write", commitEveryWrite);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The names must match those registered above, and the ratios exist only once the run has
    // filled the reporter.
    const double read = reporter.ratio("read_store", "read_map");
    const double commit = reporter.ratio("commit_every_write", "commit_once_per_frame");
    // A ratio of -1 prints no line, so a filtered run shows just what it measured.
    if (read > 0)
        std::printf("read: store/map = %.2fx (target: within 2x)\n", read);
    if (commit > 0)
        std::printf("commit, %d writes a frame: commit per write / one commit per frame = %.1fx\n",
                    kWritesPerFrame, commit);
    return 0;
}
