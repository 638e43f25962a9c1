// Level runs recorded and played again: a run of level 1 (the autopilot, frames of changing length,
// a pause) replayed from its file on a fresh engine is the same at every sampled step and ends with
// the same outcome, "Time" and score; where runs are kept (the last 20, the best of each level and
// vehicle); bad files beside good ones; and a replay leaves the save store as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/ReplayRun.h"
#include "components/replay/ReplayFile.h"
#include "components/replay/ReplayPlayback.h"
#include "components/replay/ReplayStore.h"
#include "components/vehicle/VehicleChaseCamera.h"
#include "components/vehicle/AutopilotSwitch.h"
#include "tests/game/level_fixtures.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using sd::replay::Replay;
using sd::replay::ReplayStore;

// Engines opened on the same directory share its prefs and kept runs, so a later engine can check
// what an earlier one left there. Tests that compare nothing on disk use a plain engine instead.
sd::EngineOptions onDisk(const fs::path& dir) {
    sd::EngineOptions o;
    o.dataDir = dir;
    return o;
}

// Level 1 driven by the autopilot to its end, with frames of changing length and a pause; or left
// standing until the time is up.
void driveLevelOne(sd::Engine& e, bool driven = true) {
    // Vehicle and level are chosen before the scene starts, because the level is set up from these
    // prefs. A failed assertion here returns from this helper only, so callers still check that a
    // run was recorded.
    e.prefs().setInt(game::keys::Vehicle, 2);
    e.prefs().setInt(game::keys::Level, 1);
    ASSERT_TRUE(e.start("GamePlay"));
    game::HudCameraScript::instance->OnclickInfo();
    sd::vehicle::AutopilotSwitch::set(e, driven);
    // Each length holds for 11 frames: frames 0 to 10 take 1/30 s, 11 to 21 take 1/60 s, 22 to 32
    // take 0.021 s, 33 to 43 take 1/45 s, and frame 44 starts over. A replay that assumed one
    // fixed step would drift from such a run.
    const float lengths[] = {1.0f / 30, 1.0f / 60, 0.021f, 1.0f / 45};
    // The loop ends once the level writes its outcome. The cap of 30000 frames, about 700 s at
    // these lengths, only stops a level that never ends.
    for (int i = 0; i < 30000 && e.prefs().getString(game::keys::GameOver).empty(); ++i) {
        if (i == 400) game::HudCameraScript::instance->pauseFunction();
        if (i == 430) game::HudCameraScript::instance->resumeFunction();
        e.frame(lengths[(i / 11) % 4]);
    }
}

// Records a run on one engine, passes it through the file format and plays it on a second engine
// that shares nothing with the first. Poses, commands, outcome and checkpoints must then all
// agree. A run left standing scores nothing and passes no checkpoint, so the early checks also
// prove that the two kinds of run really differ.
void expectTheSameRunReplayed(bool driven) {
    sd::Engine first;
    driveLevelOne(first, driven);
    const Replay* kept = first.service<ReplayStore>().last();
    ASSERT_NE(kept, nullptr) << "the run was not recorded";
    const Replay recorded = *kept;
    ASSERT_EQ(recorded.outcome, driven ? "LevelComplete" : "TimeUp");
    EXPECT_EQ(recorded.timeLeft, first.prefs().getInt(game::keys::Time));
    EXPECT_EQ(recorded.score > 0, driven);
    EXPECT_EQ(recorded.finished, driven);
    EXPECT_EQ(recorded.checkpoints.empty(), !driven);

    Replay fromFile;
    std::string error;
    // The bytes are encoded and decoded in memory, with no file written. The decoded copy is what
    // gets played, so a value the format dropped or rounded would show up as a different run.
    ASSERT_TRUE(sd::replay::decodeReplay(sd::replay::encodeReplay(recorded), fromFile, error)) << error;
    sd::Engine again;
    const std::optional<Replay> replayed = sd::app::playRecordedRun(again, fromFile);
    ASSERT_TRUE(replayed) << "the replayed level did not end";
    // The sizes must match before the loop below, which indexes both lists by the recorded length.
    ASSERT_EQ(replayed->poses.size(), recorded.poses.size());
    // Poses are compared byte by byte, with no tolerance, since a tiny difference early in a run
    // can grow into another outcome. Even 0.0 against -0.0 counts as a difference here.
    for (std::size_t i = 0; i < recorded.poses.size(); ++i)
        ASSERT_EQ(std::memcmp(&replayed->poses[i], &recorded.poses[i], sizeof recorded.poses[i]), 0) << "sample " << i;
    EXPECT_EQ(replayed->commands, recorded.commands);
    EXPECT_TRUE(sd::app::sameOutcome(*replayed, recorded))
        << replayed->outcome << " " << replayed->timeLeft << " s, score " << replayed->score << " against " << recorded.outcome
        << " " << recorded.timeLeft << " s, score " << recorded.score;
    EXPECT_EQ(replayed->checkpoints, recorded.checkpoints);
    EXPECT_EQ(again.prefs().getString(game::keys::GameOver), "") << "the replay wrote the run's outcome";
}

// A fatal failure inside the helper returns from the helper alone, so the standing run is still
// tried when the driven one fails.
TEST(ReplayLevel, LevelOneReplayedFromItsFileIsTheSameRunToTheBit) {
    for (const bool driven : {true, false}) {
        SCOPED_TRACE(driven ? "driven to the finish" : "standing until the time is up");
        expectTheSameRunReplayed(driven);
    }
}

// Builds the smallest run the store and the encoder need: two frames and one command. These runs
// are kept and read back but never played, so the frames need not fit the finish time.
Replay run(int level, int vehicle, const char* outcome, int timeLeft, float finishTime = 50) {
    Replay r;
    r.level = level;
    r.vehicle = vehicle;
    r.outcome = outcome;
    r.timeLeft = timeLeft;
    r.finishTime = finishTime;
    r.frames = {0.02f, 0.02f};
    r.commands = {{127, 0, 0}};
    return r;
}

TEST(ReplayLevel, KeepsTheLastTwentyRunsAndTheBestOfEachLevelAndVehicle) {
    sd::test::TempDir dir;
    sd::Engine e(onDisk(dir.path()));
    ReplayStore& store = e.service<ReplayStore>();
    struct Kept {
        Replay run;
        int bestLeft;  // the best of level 2 with vehicle 3 afterwards (-1: none)
    };
    // The steps build on one another in a single store, so their order matters. More time left
    // wins, and on a tie the earlier finish does: the best goes from none to 10, stays at 10 when
    // 8 arrives, then rises to 14.
    const Kept steps[] = {
        {run(2, 3, "TimeUp", 0), -1},             // not completed: no best
        {run(2, 3, "LevelComplete", 10), 10},
        {run(2, 3, "LevelComplete", 8), 10},      // slower: the best stays
        {run(2, 3, "LevelComplete", 14), 14},
        {run(2, 3, "LevelComplete", 14, 40), 14}, // as much left, sooner at the finish
        {run(2, 4, "LevelComplete", 30), 14},     // another vehicle keeps its own
        {run(2, 3, "Crash", 0), 14},
    };
    for (const Kept& k : steps) {
        EXPECT_FALSE(store.keep(k.run).empty());
        const std::optional<Replay> best = store.best(2, 3);
        // -1 can stand for "no best" because no run in the table has less than 0 left.
        EXPECT_EQ(best ? best->timeLeft : -1, k.bestLeft);
    }
    // The fourth and fifth runs both have 14 left, so the table cannot tell them apart. Only the
    // finish time, 40 against 50, shows that the later run took the place.
    EXPECT_EQ(store.best(2, 3)->finishTime, 40);
    EXPECT_EQ(store.bestOfLevel(2)->vehicle, 4) << "the ghost of a level is its best run with any vehicle";
    EXPECT_FALSE(store.bestOfLevel(5));
    // With the 7 runs above this makes 37, numbered from 1. Keeping 20 leaves 37 down to 18, so
    // the names checked below depend on the number of table rows.
    for (int i = 0; i < 30; ++i) store.keep(run(1, 1, "TimeUp", 0));
    const std::vector<fs::path> recent = store.recent();
    ASSERT_EQ(recent.size(), std::size_t(ReplayStore::kRecentRuns));
    EXPECT_EQ(recent.front().filename(), "run-37.sdreplay") << "the newest first";
    EXPECT_EQ(recent.back().filename(), "run-18.sdreplay");
    // The best run of vehicle 3 was the fifth kept, well before run 18, so it survives only
    // because best runs have files of their own.
    EXPECT_TRUE(fs::exists(store.bestFile(2, 3))) << "trimming the recent runs took a best run";
}

TEST(ReplayLevel, ABadFileIsReportedAndIgnoredAndNothingElseIsLost) {
    const std::string good = sd::replay::encodeReplay(run(4, 1, "LevelComplete", 12));
    std::string future = good;
    // The version case depends on the byte at index 4. If the layout of the file's head changes,
    // this index has to follow.
    future[4] = 9;
    std::string flipped = good;
    // Flipping one bit near the end leaves the length as it was, so the damage can be noticed only
    // from the content.
    flipped[good.size() - 3] = char(flipped[good.size() - 3] ^ 1);
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : {Case{"cut short", good.substr(0, good.size() / 2)}, Case{"damaged", flipped},
                          Case{"a newer version", future}, Case{"empty", ""}}) {
        sd::test::TempDir dir;
        {
            sd::Engine e(onDisk(dir.path()));
            e.prefs().setInt(game::keys::TotalEarning, 777);
            ReplayStore& store = e.service<ReplayStore>();
            // Two good runs with vehicle 2 go in first: one is the best that must still be found
            // beside the bad file, the other must not replace it.
            store.keep(run(4, 2, "LevelComplete", 20));
            store.keep(run(4, 2, "TimeUp", 0));
            // The temporary stream is closed at the end of this statement, so the bytes are in the
            // file before the store reads it.
            std::ofstream(store.bestFile(4, 1), std::ios::binary) << c.bytes;
            // Cleared so that the report looked for below can only come from reading the bad file.
            e.log().clear();
            EXPECT_FALSE(store.best(4, 1)) << c.name;
            const std::optional<Replay> ghost = store.bestOfLevel(4);
            ASSERT_TRUE(ghost) << c.name << ": a bad file hid the good one beside it";
            EXPECT_EQ(ghost->vehicle, 2);
            bool reported = false;
            for (const std::string& l : e.log().lines())
                reported = reported || (l.find("best-L4-V1.sdreplay") != std::string::npos && l.find("ignored") != std::string::npos);
            EXPECT_TRUE(reported) << c.name << ": not named in the log";
            // A better run of that level and vehicle takes the bad file's place.
            store.keep(run(4, 1, "LevelComplete", 3));
            // 3 left is less than the 12 in the run the bad bytes were made from, so it becomes
            // the best only if the bad file counts as no run at all.
            EXPECT_EQ(store.best(4, 1)->timeLeft, 3) << c.name;
            e.shutdown();
        }
        sd::Engine reopened(onDisk(dir.path()));
        EXPECT_EQ(reopened.prefs().getInt(game::keys::TotalEarning), 777) << c.name;
        // Two runs with vehicle 2 and the later one with vehicle 1 make three. The bad file was
        // written to a best run's place and adds nothing to the recent ones.
        EXPECT_EQ(reopened.service<ReplayStore>().recent().size(), 3u) << c.name;
        EXPECT_EQ(reopened.service<ReplayStore>().best(4, 2)->timeLeft, 20) << c.name;
    }
}

TEST(ReplayLevel, AReplayedRunWritesNothingToTheSaveStore) {
    sd::test::TempDir dir;
    Replay recorded;
    {
        sd::Engine e(onDisk(dir.path()));
        driveLevelOne(e);
        ASSERT_NE(e.service<ReplayStore>().last(), nullptr);
        // Copied by value, because the run is played after this engine has gone.
        recorded = *e.service<ReplayStore>().last();
        e.frame(1.0f / 30);  // the results screen
        e.shutdown();
    }
    // Each snapshot opens a new engine on the directory, so it sees what was really saved and not
    // what an earlier engine held in memory. The names of the recent runs are included, so a
    // replay that was itself kept as a run would show up as one more entry.
    const auto snapshot = [&] {
        sd::Engine e(onDisk(dir.path()));
        std::vector<std::string> values;
        for (const char* key : {game::keys::TotalEarning, game::keys::Earning, game::keys::Time, game::keys::Level, game::keys::Vehicle})
            values.push_back(key + std::string("=") + std::to_string(e.prefs().getInt(key)));
        values.push_back(e.prefs().getString(game::keys::GameOver));
        for (const fs::path& f : e.service<ReplayStore>().recent()) values.push_back(f.filename().string());
        return values;
    };
    // Taken after the recording engine has shut down and before the replay starts, so any
    // difference comes from the replay alone.
    const std::vector<std::string> before = snapshot();
    {
        sd::Engine e(onDisk(dir.path()));
        ASSERT_TRUE(sd::app::playRecordedRun(e, recorded));
        e.frame(1.0f / 30);
        e.shutdown();
    }
    EXPECT_EQ(snapshot(), before);
}

// Watching in a window: whatever the viewer does (4x, 0.25x, a long pause, the level's own keys
// pressed), the recorded frames run as they were, so the run is the same; the level never sees the
// viewer's keys; after the last frame the main menu follows.
TEST(ReplayLevel, WatchingAtAnySpeedWithPausesIsTheSameRun) {
    sd::Engine first;
    driveLevelOne(first);
    const Replay recorded = *first.service<ReplayStore>().last();
    // The key goes down just before the given display frame and is released right after it, so
    // each press lasts one frame.
    struct Press {
        int at;  // display frame
        const char* key;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        float speed;  // at the end
    };
    const Case cases[] = {
        {"as recorded", {}, 1},
        {"4x", {{5, "Right"}, {6, "Up"}, {7, "Right"}}, 4},
        {"0.25x", {{5, "Left"}, {9, "Down"}, {30, "Left"}}, 0.25f},
        {"paused, the level's keys pressed", {{200, "Space"}, {260, "P"}, {261, "R"}, {262, "Escape"}}, 1},
    };
    for (const Case& c : cases) {
        sd::Engine e;
        e.prefs().setInt(game::keys::Level, recorded.level);
        e.prefs().setInt(game::keys::Vehicle, recorded.vehicle);
        auto& playback = e.service<sd::replay::ReplayPlayback>();
        // The playback is given its run before the scene starts, so the level is driven by the
        // recording from its first frame.
        playback.start(recorded);
        ASSERT_TRUE(e.start("GamePlay"));
        std::size_t pausedAt = 0;
        int frame = 0;
        bool watching = true;
        for (; watching && frame < 20000; ++frame) {
            for (const Press& p : c.presses)
                if (p.at == frame) e.input().pressKey(p.key);
            // Space goes down at frame 200, so by 201 the pause holds. The count must be unchanged
            // at 259, the last frame before "P" resumes.
            if (frame == 201) pausedAt = playback.framesPlayed();
            if (frame == 259 && std::string(c.name).find("paused") != std::string::npos)
                EXPECT_EQ(playback.framesPlayed(), pausedAt) << "the pause let frames run";
            if (frame == 263 && std::string(c.name).find("paused") != std::string::npos) {
                // "P" resumed; "R" and Escape were the viewer's: Escape leaves the replay.
                EXPECT_FALSE(game::HudCameraScript::instance->isPause) << "the level saw the viewer's key";
            }
            // Display frames last 1/60 s whatever the recorded lengths were. The viewer decides
            // how many recorded frames fit into each: several at 4x, none while paused.
            watching = sd::app::watchReplayFrame(e, 1.0f / 60);
            if (!watching) e.frame(1.0f / 60);
            for (const Press& p : c.presses)
                if (p.at == frame) e.input().releaseKey(p.key);
        }
        // Leaving halfway gives no result, so this case ends here, before the checks that read
        // one.
        if (std::string(c.name).find("paused") != std::string::npos) {
            EXPECT_FALSE(playback.result) << "Escape did not leave the replay";
            e.frame(1.0f / 60);
            EXPECT_EQ(e.scenes().currentName(), "Main Menu");
            continue;
        }
        EXPECT_EQ(playback.speed(), c.speed) << c.name;
        ASSERT_TRUE(playback.result) << c.name;
        EXPECT_TRUE(sd::app::sameOutcome(*playback.result, recorded)) << c.name;
        EXPECT_EQ(playback.result->commands, recorded.commands) << c.name;
        ASSERT_EQ(playback.result->poses.size(), recorded.poses.size()) << c.name;
        EXPECT_EQ(std::memcmp(playback.result->poses.data(), recorded.poses.data(), recorded.poses.size() * sizeof recorded.poses[0]), 0)
            << c.name;
        e.frame(1.0f / 60);
        EXPECT_EQ(e.scenes().currentName(), "Main Menu") << c.name;
        const double displayed = frame / 60.0;
        // A 60 s run at 4x should take 15 s on display, give or take 1.7 s. The slack covers the
        // frames shown before the speed keys take effect. At 0.25x the loop's 20000 frames, about
        // 333 s, leave room for a recording of roughly 83 s.
        const double expected = recorded.duration() / c.speed;
        EXPECT_NEAR(displayed, expected, 0.1 * expected + 0.2) << c.name << ": the viewer's pace";
    }
}

// The viewer's free camera: C swaps the chase camera for one orbiting the vehicle at the orbit's
// distance, turned with A / D; C again gives the chase camera back.
TEST(ReplayLevel, TheViewersFreeCameraOrbitsTheVehicle) {
    sd::Engine first;
    driveLevelOne(first);
    sd::Engine e;
    e.prefs().setInt(game::keys::Level, 1);
    e.prefs().setInt(game::keys::Vehicle, 2);
    auto& playback = e.service<sd::replay::ReplayPlayback>();
    playback.start(*first.service<ReplayStore>().last());
    ASSERT_TRUE(e.start("GamePlay"));
    // The assertion also guards the set-up: the recording must be long enough that it does not end
    // while the camera is being tried.
    auto display = [&](int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(sd::app::watchReplayFrame(e, 1.0f / 60));
    };
    display(400);
    game::HudCameraScript& hud = *game::HudCameraScript::instance.get();
    sd::SceneObject& camera = *hud.OutSideCamera.get();
    auto* chase = camera.get<sd::vehicle::VehicleChaseCamera>();
    // Measured before the pause key is handled, so it holds only if the pausing frame does not
    // move the vehicle. The 0.8 of height must match the point the orbit turns about, as the
    // distances are checked to 0.01.
    const sd::Vec3 focus = hud.target.get()->position() + sd::Vec3(0, 0.8f, 0);
    e.input().pressKey("Space");  // paused: the orbit turns about a vehicle standing still
    e.input().pressKey("C");
    display(1);
    e.input().releaseKey("Space");
    e.input().releaseKey("C");
    EXPECT_TRUE(playback.freeCamera);
    // The chase camera sits on the same object as the orbiting view, so if it stayed enabled both
    // would move one transform.
    EXPECT_FALSE(chase->enabled());
    EXPECT_NEAR(sd::math::distance(camera.transform().position(), focus), playback.orbitDistance, 0.01f);
    const sd::Vec3 before = camera.transform().position();
    e.input().pressKey("A");
    display(60);  // a second of A: a quarter turn
    e.input().releaseKey("A");
    const sd::Vec3 after = camera.transform().position();
    EXPECT_NEAR(sd::math::distance(after, focus), playback.orbitDistance, 0.01f);
    const sd::Vec3 a = before - focus, b = after - focus;
    // Offsets a quarter turn apart have a horizontal dot product of 0. The limit of a tenth of the
    // squared distance allows about 6 degrees either way, a little more when the camera is high.
    // The absolute value accepts a turn in either direction.
    EXPECT_NEAR(std::abs(glm::dot(sd::Vec3(a.x, 0, a.z), sd::Vec3(b.x, 0, b.z))), 0.0f, 0.1f * glm::dot(a, a)) << "not a quarter turn";
    // Both are unit vectors, so a distance of 0.01 means an angle of about half a degree.
    EXPECT_LT(sd::math::distance(camera.transform().forward(), sd::math::normalized(focus - after)), 0.01f) << "not looking at the vehicle";
    e.input().pressKey("C");
    display(1);
    EXPECT_TRUE(chase->enabled());
}

}  // namespace
