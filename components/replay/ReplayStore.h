#pragma once
// Where recorded runs are kept: the data directory's "replays/" folder. Each finished run is kept
// as "run-N.sdreplay" (the last 20 kept, older ones removed) and, when it completed the level better
// than the kept best of its level and vehicle (more time left; equal, sooner at the finish), as
// "best-L<level>-V<vehicle>.sdreplay". A file that does not read back (damaged, cut short, another
// version) is named in the log once and ignored; it is never taken for a run. Without a data
// directory (a store in memory) and on a read-only save, runs are kept in memory only.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "components/replay/Replay.h"
#include "engine/core/Services.h"

namespace sd::replay {

class ReplayStore : public sd::EngineService {
public:
    static constexpr int kRecentRuns = 20;

    explicit ReplayStore(sd::Engine& engine);

    // Keeps a finished run; returns the file it was written to (empty in memory or on failure).
    std::filesystem::path keep(const Replay& replay);

    // The last run kept this session (null before any).
    const Replay* last() const { return last_ ? &*last_ : nullptr; }
    const std::filesystem::path& lastFile() const { return lastFile_; }
    // The best completed run of a level with a vehicle, or with any vehicle (the ghost's).
    std::optional<Replay> best(int level, int vehicle);
    std::optional<Replay> bestOfLevel(int level);
    // The kept recent runs, newest first.
    std::vector<std::filesystem::path> recent() const;

    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path bestFile(int level, int vehicle) const;
    // Reads a replay file; a bad one is reported in the log (once per file) and gives nullopt.
    std::optional<Replay> read(const std::filesystem::path& file);

private:
    static bool better(const Replay& a, const Replay& b);
    void trimRecent();
    int nextRunNumber() const;

    sd::Engine& engine_;
    std::filesystem::path dir_;  // empty: in memory
    bool writable_ = false;
    std::optional<Replay> last_;
    std::filesystem::path lastFile_;
    std::vector<Replay> memoryBest_;  // without a folder
    std::set<std::string> reported_;
};

}  // namespace sd::replay
