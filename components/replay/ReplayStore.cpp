/*
 * Keeps finished runs as numbered files, with one best run for each pair of level and vehicle, or
 * holds them in memory when it may not write. keep is the way in: it writes the run, trims the old
 * ones, then compares a completed run with the stored best. Lookups go by file name first but
 * accept a best run only after checking what the file contains.
 */
#include "components/replay/ReplayStore.h"

#include <algorithm>

#include "components/replay/ReplayFile.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrivateFiles.h"

namespace sd::replay {

namespace fs = std::filesystem;

namespace {
constexpr const char* kExtension = ".sdreplay";

// N of "run-N.sdreplay", else -1.
int runNumber(const fs::path& file) {
    const std::string name = file.filename().string();
    // Names that do not fit give -1, so best-run files and strangers in the folder are neither
    // counted nor trimmed.
    if (name.rfind("run-", 0) != 0 || file.extension() != kExtension) return -1;
    const std::string digits = file.stem().string().substr(4);
    // At most nine digits keep stoi within an int: 999999999 fits, and a longer number would make
    // it throw.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(digits);
}
}  // namespace

ReplayStore::ReplayStore(sd::Engine& engine) : engine_(engine) {
    if (!engine.options().dataDir.empty()) {
        dir_ = engine.options().dataDir / "replays";
        writable_ = !engine.options().readOnlySave;
    }
}

// Time left decides first: 12 beats 10 whatever the finish times. At equal time left, a finish at
// 48.5 beats one at 49.0. A full tie is not better, so the run already kept stays.
bool ReplayStore::better(const Replay& a, const Replay& b) {
    if (a.timeLeft != b.timeLeft) return a.timeLeft > b.timeLeft;
    return a.finishTime < b.finishTime;
}

fs::path ReplayStore::bestFile(int level, int vehicle) const {
    return dir_ / ("best-L" + std::to_string(level) + "-V" + std::to_string(vehicle) + kExtension);
}

std::optional<Replay> ReplayStore::read(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    Replay r;
    std::string error;
    if (readReplayFile(file, r, error)) return r;
    // insert reports true only for a path not seen before, which limits the warning to one per
    // file in the life of the store.
    if (reported_.insert(file.string()).second) engine_.log().warn("replays: " + error + "; the file is ignored");
    return std::nullopt;
}

// One above the highest number in use, so gaps are not filled: with runs 3 and 7 the next is 8. A
// folder that does not exist yet lists nothing and gives 1.
int ReplayStore::nextRunNumber() const {
    int n = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_, ec)) n = std::max(n, runNumber(e.path()));
    return n + 1;
}

std::vector<fs::path> ReplayStore::recent() const {
    std::vector<std::pair<int, fs::path>> runs;
    std::error_code ec;
    if (!dir_.empty())
        for (const fs::directory_entry& e : fs::directory_iterator(dir_, ec))
            if (const int n = runNumber(e.path()); n >= 0) runs.emplace_back(n, e.path());
    // Sorted by number and not by name, since as text "run-10" would come before "run-9".
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> out;
    for (auto& r : runs) out.push_back(std::move(r.second));
    return out;
}

void ReplayStore::trimRecent() {
    const std::vector<fs::path> runs = recent();
    std::error_code ec;
    // The list is newest first, so everything from index 20 on is older than the runs to keep.
    for (std::size_t i = kRecentRuns; i < runs.size(); ++i) fs::remove(runs[i], ec);
}

fs::path ReplayStore::keep(const Replay& replay) {
    // Set before anything can fail, so last() has the run even when no file is written. The path
    // is cleared so that it cannot name the previous run's file.
    last_ = replay;
    lastFile_.clear();
    if (dir_.empty() || !writable_) {
        if (replay.completed()) {
            auto same = std::find_if(memoryBest_.begin(), memoryBest_.end(),
                                     [&](const Replay& r) { return r.level == replay.level && r.vehicle == replay.vehicle; });
            if (same == memoryBest_.end()) memoryBest_.push_back(replay);
            else if (better(replay, *same)) *same = replay;
        }
        return {};
    }
    std::string error;
    const fs::path file = dir_ / ("run-" + std::to_string(nextRunNumber()) + kExtension);
    // The player's own, as the save store is: the folder 0700, the files 0600.
    if (!makePrivateDirectory(dir_, error) || !writeReplayFile(file, replay, error)) {
        engine_.log().warn("replays: the run could not be kept: " + error);
        return {};
    }
    tightenPermissions(file);
    lastFile_ = file;
    trimRecent();
    if (replay.completed()) {
        const std::optional<Replay> old = read(bestFile(replay.level, replay.vehicle));
        const fs::path best = bestFile(replay.level, replay.vehicle);
        // A best file that is missing or does not read back counts as none, and the new run
        // replaces it.
        if (!old || better(replay, *old)) {
            if (writeReplayFile(best, replay, error)) tightenPermissions(best);
            else engine_.log().warn("replays: the best run could not be kept: " + error);
        }
    }
    return file;
}

std::optional<Replay> ReplayStore::best(int level, int vehicle) {
    if (dir_.empty() || !writable_) {
        for (const Replay& r : memoryBest_)
            if (r.level == level && r.vehicle == vehicle) return r;
        // With a read-only folder the search goes on to the file kept there.
        if (dir_.empty()) return std::nullopt;
    }
    std::optional<Replay> r = read(bestFile(level, vehicle));
    // The name alone is not enough: a file copied or renamed to another level or vehicle is
    // refused.
    if (r && (r->level != level || r->vehicle != vehicle || !r->completed())) return std::nullopt;
    return r;
}

std::optional<Replay> ReplayStore::bestOfLevel(int level) {
    std::optional<Replay> best;
    auto consider = [&](std::optional<Replay> r) {
        // Only a strictly better run replaces the choice, so on a tie the one considered first
        // wins, and runs in memory come before files.
        if (r && (!best || better(*r, *best))) best = std::move(r);
    };
    for (const Replay& r : memoryBest_)
        if (r.level == level) consider(r);
    if (!dir_.empty()) {
        // The closing "-V" keeps level 1 from matching the files of level 12.
        const std::string prefix = "best-L" + std::to_string(level) + "-V";
        std::error_code ec;
        std::vector<fs::path> files;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_, ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == kExtension) files.push_back(e.path());
        // Directory order is unspecified; sorting makes the winner of a tie the same each time.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            std::optional<Replay> r = read(f);
            if (r && r->level == level && r->completed()) consider(std::move(r));
        }
    }
    return best;
}

}  // namespace sd::replay
