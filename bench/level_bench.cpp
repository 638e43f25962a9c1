// Every level with every vehicle, driven by the autopilot headless on the real "GamePlay" scene:
// prints each run's outcome, the time left at the end and at the tightest moment of the run (just
// before a checkpoint's bonus, or at the end), the simulated game seconds per second of CPU time
// (the machine may be shared: CPU time is what the run itself cost), the slowest run of each level
// against the goal of 500x real time, and the mean cost of one physics step with a level loaded
// (ratios and costs measured side by side in this run). Each run's recording is then played again
// from its file on a fresh engine: the replay sweep prints how many end at the same finish position
// to the bit with the same outcome, "Time" and score, the recordings' size per minute of driving and
// what recording costs against a frame's logic time. Exit status 2 when a run is not completed or a
// replay does not match.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/ReplayRun.h"
#include "components/replay/ReplayFile.h"
#include "components/replay/ReplayRecorder.h"
#include "components/replay/ReplayStore.h"
#include "components/vehicle/AutopilotSwitch.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"

// CPU seconds this thread has run.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// A run that did not complete: where the car is and the nearest zone that ends a run (the results
// scene is loaded at the next frame, so the level is still there).
void whereItEnded(sd::Engine& e) {
    game::HudCameraScript* hud = game::HudCameraScript::instance.get();
    const sd::Transform* car = hud ? hud->target.get() : nullptr;
    if (!car) return;
    const sd::Vec3 p = car->position();
    const sd::SceneObject* nearest = nullptr;
    float best = 0;
    for (const char* tag : {"Fail", "GameOver"})
        for (const sd::SceneObject* z : e.findAllWithTag(tag)) {
            const float d = sd::math::distance(p, z->transform().position());
            if (!nearest || d < best) nearest = z, best = d;
        }
    std::printf("    ended at %.1f, %.1f, %.1f", p.x, p.y, p.z);
    if (nearest) std::printf("; nearest zone %s (%s) %.1f m away", nearest->name().c_str(), nearest->tag().c_str(), best);
    std::printf("\n");
}

int main() {
    constexpr float kFrame = 1.0f / 30.0f;
    constexpr double kGoal = 500;  // game seconds per second of CPU time, every level
    int completed = 0, runs = 0, levelsBelowGoal = 0;
    double simTotal = 0, wallTotal = 0;
    std::vector<sd::replay::Replay> recordings;
    std::vector<std::string> recordingFiles;
    for (int level = 1; level <= 10; ++level) {
        float levelTightest = 1e9f, levelMostLeft = 0;
        double levelSlowest = 1e30;
        for (int vehicle = 1; vehicle <= 6; ++vehicle) {
            sd::Engine e;
            e.prefs().setInt(game::keys::Vehicle, vehicle);
            e.prefs().setInt(game::keys::Level, level);
            if (!e.start("GamePlay")) return 1;
            game::HudCameraScript::instance->OnclickInfo();
            sd::vehicle::AutopilotSwitch::set(e, true);
            float tightest = 1e9f;
            const double t0 = cpuSeconds();
            while (e.time().realTimeExact() < 400 && e.prefs().getString(game::keys::GameOver).empty()) {
                e.frame(kFrame);
                if (game::HudCameraScript* hud = game::HudCameraScript::instance.get()) tightest = std::min(tightest, hud->mytime);
            }
            const double wall = cpuSeconds() - t0;
            if (const sd::replay::Replay* kept = e.service<sd::replay::ReplayStore>().last()) {
                recordings.push_back(*kept);
                recordingFiles.push_back(sd::replay::encodeReplay(*kept));
            }
            const std::string outcome = e.prefs().getString(game::keys::GameOver);
            const int left = e.prefs().getInt(game::keys::Time);
            ++runs;
            completed += outcome == "LevelComplete";
            simTotal += e.time().timeExact();
            wallTotal += wall;
            levelTightest = std::min(levelTightest, tightest);
            levelMostLeft = std::max(levelMostLeft, float(left));
            levelSlowest = std::min(levelSlowest, e.time().timeExact() / wall);
            std::printf("level %2d vehicle %d: %-13s %3d s left, tightest %5.1f s, %5.1f game s, %6.0fx real time\n", level,
                        vehicle, outcome.c_str(), left, tightest, e.time().timeExact(), e.time().timeExact() / wall);
            if (outcome != "LevelComplete") whereItEnded(e);
        }
        std::printf("level %2d: tightest moment of the slowest run %.1f s, most left at the end %.0f s; slowest run %.0fx real time%s\n",
                    level, levelTightest, levelMostLeft, levelSlowest, levelSlowest >= kGoal ? "" : "  (under the 500x goal)");
        levelsBelowGoal += levelSlowest < kGoal;
    }
    std::printf("completed %d of %d runs; overall %.0f simulated seconds per CPU second; %d level(s) under 500x real time\n",
                completed, runs, simTotal / wallTotal, levelsBelowGoal);

    // One physics step with level 10 loaded and the vehicle on the road (the clock held off, so the
    // level stays loaded), next to a whole frame of one fixed step.
    sd::Engine e;
    e.prefs().setInt(game::keys::Vehicle, 1);
    e.prefs().setInt(game::keys::Level, 10);
    if (!e.start("GamePlay")) return 1;
    for (int i = 0; i < 30; ++i) e.frame(kFrame);
    const int steps = 5000;
    game::HudCameraScript::instance->mytime = 1e6f;
    const double t0 = cpuSeconds();
    for (int i = 0; i < steps; ++i) e.physics().step(sd::Time::kFixedStep);
    const double perStep = (cpuSeconds() - t0) / steps;
    const double t1 = cpuSeconds();
    for (int i = 0; i < steps; ++i) e.frame(sd::Time::kFixedStep);
    const double perFrame = (cpuSeconds() - t1) / steps;
    std::printf("physics step with level 10 loaded: %.1f us; a whole frame of one fixed step: %.1f us (physics %.0f%% of it)\n",
                perStep * 1e6, perFrame * 1e6, 100 * perStep / perFrame);

    // Recording's own cost: a recorder on that vehicle taking frames and steps as a run gives them
    // (a frame of kFrame holds kFrame / fixed step steps), against a whole frame of the same length.
    auto* controller = game::HudCameraScript::instance->target.get()->object().get<sd::vehicle::VehicleController>();
    const double stepsPerFrame = double(kFrame) / double(sd::Time::kFixedStep);
    const int recordedFrames = 30000;
    sd::replay::ReplayRecorder recorder;
    sd::vehicle::VehicleCommand cmd;
    const double t2 = cpuSeconds();
    recorder.begin(*controller, 10, 1, sd::Time::kFixedStep);
    double due = 0;
    for (int i = 0; i < recordedFrames; ++i) {
        recorder.frame(kFrame);
        for (due += stepsPerFrame; due >= 1; due -= 1) {
            cmd.steer = float(i % 200) / 100.0f - 1.0f;
            cmd.throttle = i % 90 < 60 ? 1.0f : 0.4f;
            recorder.stepCommand(cmd);
        }
    }
    const std::string bytes = sd::replay::encodeReplay(recorder.take());
    const double recordPerFrame = (cpuSeconds() - t2) / recordedFrames;
    const double t3 = cpuSeconds();
    for (int i = 0; i < 2000; ++i) e.frame(kFrame);
    const double framePerFrame = (cpuSeconds() - t3) / 2000;
    std::printf("recording: %.2f us a frame of %.0f ms, its file's encoding included; a frame's logic %.1f us: %.2f%% of it (goal under 2%%)\n",
                recordPerFrame * 1e6, kFrame * 1e3, framePerFrame * 1e6, 100 * recordPerFrame / framePerFrame);

    // The replay sweep: every recording from its file, on a fresh engine.
    int same = 0;
    double bytesTotal = 0, minutesTotal = 0, worstPerMinute = 0;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        sd::replay::Replay fromFile;
        std::string error;
        const sd::replay::Replay& rec = recordings[i];
        if (!sd::replay::decodeReplay(recordingFiles[i], fromFile, error)) {
            std::printf("replay of level %d vehicle %d: %s\n", rec.level, rec.vehicle, error.c_str());
            continue;
        }
        const double minutes = rec.duration() / 60;
        bytesTotal += double(recordingFiles[i].size());
        minutesTotal += minutes;
        worstPerMinute = std::max(worstPerMinute, double(recordingFiles[i].size()) / 1024 / std::max(minutes, 1e-6));
        sd::Engine r;
        const std::optional<sd::replay::Replay> replayed = sd::app::playRecordedRun(r, fromFile);
        const bool match = replayed && sd::app::sameOutcome(*replayed, rec);
        same += match;
        if (!match)
            std::printf("replay of level %d vehicle %d differs: %s, Time %d, score %d against %s, Time %d, score %d\n", rec.level,
                        rec.vehicle, replayed ? replayed->outcome.c_str() : "no end", replayed ? replayed->timeLeft : 0,
                        replayed ? replayed->score : 0, rec.outcome.c_str(), rec.timeLeft, rec.score);
    }
    std::printf("replay sweep: %d of %d runs replayed from their files end at the same finish position to the bit, with the same outcome, "
                "\"Time\" and score\n", same, runs);
    std::printf("recordings: %.1f KB a minute of driving on average, %.1f KB a minute at most (goal under 10 KB); %zu bytes for %.0f s of the recorder's own run\n",
                bytesTotal / 1024 / std::max(minutesTotal, 1e-6), worstPerMinute, bytes.size(), recordedFrames * kFrame);
    return completed == runs && same == runs ? 0 : 2;
}
