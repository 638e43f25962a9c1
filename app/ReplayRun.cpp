/*
 * Plays a recorded run again in the real level and compares how it ends with the recording.
 * Without a window, playRecordedRun steps straight through the recorded frames; with one,
 * watchReplayFrame spreads them over display time and handles the viewer's keys. runReplay reads
 * the file, picks one of the two and prints both outcomes, while the normal window loop also calls
 * watchReplayFrame before each frame of its own. They share the engine's ReplayPlayback service,
 * which is started, with the level and vehicle set, before the GamePlay scene opens.
 */
#include "app/ReplayRun.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "app/GameRun.h"
#include "components/ads/AdMediation.h"
#include "components/replay/ReplayFile.h"
#include "components/replay/ReplayPlayback.h"
#include "components/vehicle/VehicleChaseCamera.h"
#include "game/level/HudCameraScript.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"

namespace sd::app {

std::optional<replay::Replay> playRecordedRun(Engine& engine, const replay::Replay& recorded, Presenter* presenter) {
    engine.prefs().setInt(game::keys::Level, recorded.level);
    engine.prefs().setInt(game::keys::Vehicle, recorded.vehicle);
    auto& playback = engine.service<replay::ReplayPlayback>();
    playback.start(recorded);
    // No scene name means the engine has not been started; one already running only needs the
    // scene loaded.
    if (engine.scenes().currentName().empty()) {
        if (!engine.start(game::scenes::GamePlay)) return std::nullopt;
    } else {
        engine.scenes().load(game::scenes::GamePlay);
    }
    float seconds = 0;
    // Each frame lasts as long as nextFrame says, not as long as the display or clock took, so the
    // level gets the recording's steps.
    while (playback.nextFrame(seconds)) {
        if (presenter) {
            if (presenter->closeRequested()) break;
            presenter->pollEvents(engine);
        }
        // A full-screen ad would hold the game back: the replay's viewer closes it at once.
        if (auto* ads = engine.findService<ads::AdMediation>(); ads && ads->fullScreenAdShowing()) ads->close();
        engine.frame(seconds);
        if (presenter) presenter->present(engine);
    }
    playback.stop();
    // Moved out of the service, so the result is to be taken once per playback.
    return std::move(playback.result);
}

namespace {

// The free camera: dragged with the mouse (or A / D and W / S) about the vehicle; off, the chase
// camera follows it again.
void placeCamera(Engine& engine, replay::ReplayPlayback& playback, float dt) {
    // The camera is left alone until the HUD, its outside camera and its target all exist.
    game::HudCameraScript* hud = game::HudCameraScript::instance.get();
    SceneObject* camera = hud ? hud->OutSideCamera.get() : nullptr;
    const Transform* car = hud ? hud->target.get() : nullptr;
    if (!camera || !car) return;
    // The chase camera is switched off while the viewer steers, since both would set the same
    // transform.
    if (auto* chase = camera->get<vehicle::VehicleChaseCamera>()) chase->setEnabled(!playback.freeCamera);
    if (!playback.freeCamera) return;
    const Input& in = engine.input();
    if (in.pointerHeld()) {
        playback.orbitYaw += in.pointerDelta().x * 0.3f;
        playback.orbitPitch -= in.pointerDelta().y * 0.3f;
    }
    // Opposite keys cancel out. The rate is per second of display time, so half a second of D adds
    // 45 at any replay speed, and also while paused.
    playback.orbitYaw += 90 * dt * (float(in.key("D")) - float(in.key("A")));
    playback.orbitDistance += 10 * dt * (float(in.key("S")) - float(in.key("W")));
    // Staying below 90 keeps the view from pointing straight along kUp, where lookRotation would
    // have no clear roll. The smallest distance below keeps focus - eye from being zero.
    playback.orbitPitch = std::clamp(playback.orbitPitch, -5.0f, 85.0f);
    playback.orbitDistance = std::clamp(playback.orbitDistance, 3.0f, 60.0f);
    const Vec3 focus = car->position() + Vec3(0, 0.8f, 0);
    const Vec3 eye = focus + math::euler(playback.orbitPitch, playback.orbitYaw, 0) * Vec3(0, 0, -playback.orbitDistance);
    camera->transform().setPosition(eye);
    camera->transform().setRotation(math::lookRotation(math::normalized(focus - eye), math::kUp));
}

}  // namespace

// False means the caller is not to treat this as a replay frame: nothing is being watched, or the
// replay has just ended. runWindowed then runs an ordinary frame, and runReplay leaves its loop.
bool watchReplayFrame(Engine& engine, float displaySeconds) {
    auto* playback = engine.findService<replay::ReplayPlayback>();
    if (!playback || !playback->watching()) return false;
    Input& in = engine.input();
    auto pressed = [&in](std::initializer_list<const char*> keys) {
        bool any = false;
        for (const char* k : keys) any = in.keyDown(k) || any;
        return any;
    };
    char speed[48];
    // The viewer's keys must be read before the loop below consumes this frame's presses.
    const bool leave = pressed({"Escape", Input::kBackKey, "GamepadB"});
    const bool pause = pressed({"Space", "P", "GamepadStart"});
    if (pause) playback->paused = !playback->paused;
    // Kept so that a press which leaves the speed unchanged shows no message.
    const float was = playback->speed();
    if (pressed({"Right", "Up"})) playback->faster();
    if (pressed({"Left", "Down"})) playback->slower();
    if (pressed({"C", "GamepadRightShoulder"})) {
        playback->freeCamera = !playback->freeCamera;
        engine.platform().tell(playback->freeCamera ? "Free camera: drag the mouse, or A / D and W / S" : "Chase camera");
    }
    if (pause && playback->paused) {
        engine.platform().tell("Replay paused");
    } else if (pause || playback->speed() != was) {
        std::snprintf(speed, sizeof speed, "Replay %gx", double(playback->speed()));
        engine.platform().tell(speed);
    }
    for (const std::string& k : in.keysDown()) in.consume(k);  // the viewer's, not the level's
    float seconds = 0;
    // peekFrame looks at the next frame without taking it; false means the recording is used up,
    // which ends the viewing just as Escape does.
    if (leave || !playback->peekFrame(seconds)) {
        playback->stop();
        engine.scenes().load(game::scenes::MainMenu);
        return false;
    }
    if (playback->framesPlayed() == 0) engine.platform().tell("Replay: Space pauses, arrows change the speed, C frees the camera, Escape leaves");
    // Display time is saved up in `due` and spent on recorded frames. At 4x, a display frame of
    // 16.7 ms adds about 66.7 ms: four recorded frames of 16 ms are played and 2.7 ms carried
    // over. While paused nothing is added, and the remainder is too small for another frame.
    if (!playback->paused) playback->due += double(displaySeconds) * double(playback->speed());
    // A display too slow for 4x drops the debt rather than falling ever further behind.
    for (int n = 0; playback->peekFrame(seconds) && playback->due >= double(seconds); ++n) {
        // At most 32 frames are played per call. After a stall of 2 s at 1x, 32 frames of 16 ms
        // play 0.512 s and the rest is dropped.
        if (n == 32) {
            playback->due = 0;
            break;
        }
        playback->due -= double(seconds);
        playback->nextFrame(seconds);
        if (auto* ads = engine.findService<ads::AdMediation>(); ads && ads->fullScreenAdShowing()) ads->close();
        engine.frame(seconds);
    }
    // Placed after the level's frames, so the free camera has the last word on the position.
    placeCamera(engine, *playback, displaySeconds);
    return true;
}

// The finish is compared byte by byte with no tolerance: a difference in the last bit of one
// coordinate already counts as another outcome.
bool sameOutcome(const replay::Replay& a, const replay::Replay& b) {
    return a.outcome == b.outcome && a.timeLeft == b.timeLeft && a.score == b.score && a.finished == b.finished &&
           std::memcmp(&a.finishPosition, &b.finishPosition, sizeof a.finishPosition) == 0;
}

namespace {
void describe(const char* what, const replay::Replay& r) {
    std::printf("  %s: %s, Time %d, score %d", what, r.outcome.c_str(), r.timeLeft, r.score);
    // Nine significant digits are enough to tell any two different floats apart, so a mismatch
    // shows in print.
    if (r.finished) std::printf(", finish at %.9g, %.9g, %.9g", r.finishPosition.x, r.finishPosition.y, r.finishPosition.z);
    std::printf("\n");
}
}  // namespace

// Returns 0 if the outcomes match, 2 if the file cannot be read, and 1 if the level did not start,
// did not end or ended differently.
int runReplay(const Options& options, const PresenterFactory& makePresenter) {
    replay::Replay recorded;
    std::string error;
    if (!replay::readReplayFile(options.replay, recorded, error)) {
        std::fprintf(stderr, "stuntdrive: %s\n", error.c_str());
        return 2;
    }
    // The store is kept in memory, so the level and vehicle set for the replay never reach the
    // player's save.
    std::unique_ptr<Engine> engine = makeEngine(options, true);
    std::unique_ptr<Presenter> window;
    // Declared after the engine, so the window is destroyed first. If the factory returns null,
    // the replay runs without a window.
    if (!options.headless && makePresenter) window = makePresenter(*engine, windowOptions(options, *engine));
    Presenter* presenter = window.get();
    std::printf("stuntdrive: replay of level %d with vehicle %d (%.1f s)\n", recorded.level, recorded.vehicle, recorded.duration());
    std::optional<replay::Replay> replayed;
    if (presenter) {
        // In a window: the viewer paces it, and the run's result is read once it is over.
        engine->prefs().setInt(game::keys::Level, recorded.level);
        engine->prefs().setInt(game::keys::Vehicle, recorded.vehicle);
        auto& playback = engine->service<replay::ReplayPlayback>();
        playback.start(recorded);
        if (!engine->start(game::scenes::GamePlay)) return 1;
        while (!presenter->closeRequested() && !engine->platform().quitRequested() && playback.watching()) {
            presenter->pollEvents(*engine);
            if (!watchReplayFrame(*engine, presenter->nextFrameSeconds())) break;
            presenter->present(*engine);
        }
        replayed = std::move(playback.result);
    } else {
        replayed = playRecordedRun(*engine, recorded);
    }
    describe("recorded", recorded);
    if (!replayed) {
        std::printf("  replayed: the level did not end\n");
        engine->shutdown();
        return 1;
    }
    describe("replayed", *replayed);
    const bool same = sameOutcome(recorded, *replayed);
    std::printf("stuntdrive: the replay %s the run\n", same ? "matches" : "does not match");
    engine->shutdown();
    return same ? 0 : 1;
}

}  // namespace sd::app
