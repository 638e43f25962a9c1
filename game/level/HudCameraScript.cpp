/*
 * Runs a level from its set-up to its result. `wake` calls `LStart`, which picks the vehicle and
 * level from the saved preferences, places the vehicle, and starts the recorder and the ghost;
 * `update` then advances recording, ghost and clock each frame. A run ends through
 * `LevelComplete`, `LevelFailed` or `TimeOver`, which pass through `endRun` before they save the
 * outcome and load the results. `replaying_` changes much of this: a replay takes its input from
 * the recording, has no ghost, cannot be paused here and leaves the player's saved results alone.
 */
#include "game/level/HudCameraScript.h"

#include <algorithm>

#include "components/replay/ReplayPlayback.h"
#include "components/replay/ReplayStore.h"
#include "components/settings/PlayerSettings.h"
#include "components/vehicle/VehicleController.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scenes.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/LevelNumbers.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"
#include "game/level/TimerText.h"
#include "game/services/AdsManager.h"

namespace game {

SD_REGISTER_BEHAVIOUR(HudCameraScript);

sd::BehaviourRef<HudCameraScript> HudCameraScript::instance;

namespace {
// Does nothing for a reference that finds no object, so callers need not check each panel;
// `setText` does the same for texts.
void show(const sd::ObjectRef& o, bool on) {
    if (sd::SceneObject* obj = o.get()) obj->setActive(on);
}
void setText(const sd::TextRef& t, const std::string& s) {
    if (sd::Text* text = t.get()) text->text = s;
}
}  // namespace

void HudCameraScript::describe(sd::Fields& f) {
    f.field("pauseMenu", pauseMenu);
    f.field("target", target);
    f.field("OutSideCamera", OutSideCamera);
    f.field("CameraTarget", CameraTarget);
    f.field("isPause", isPause);
    f.field("gameOver", gameOver);
    f.field("cameraPosition", cameraPosition);
    f.field("startPosition", startPosition);
    f.field("endPosition", endPosition);
    f.field("mytime", mytime);
    f.field("timeBarValue", timeBarValue);
    f.field("totalTime", totalTime);
    f.field("earning", earning);
    f.field("timeRemaning", timeRemaning);
    f.field("scoreshow", scoreshow);
    f.field("click", click);
    f.field("Loading", Loading);
    f.field("Spawnpoints", Spawnpoints);
    f.field("loaderspawnobj", loaderspawnobj);
    f.field("Loader", Loader);
    f.field("Cars", Cars);
    f.field("levelpref", levelpref);
    f.field("istart", istart);
    f.field("levels", levels);
    f.field("controls", controls);
    f.field("CurrentEndPoint", CurrentEndPoint);
    f.field("levelfailedimage", levelfailedimage);
    f.field("counter", counter);
    f.field("GoText", GoText);
    f.field("timebg", timebg);
    f.field("coinbg", coinbg);
    f.field("info", info);
    f.slot("instance", instance);
}

void HudCameraScript::methods(sd::Methods<HudCameraScript>& m) {
    m.add("OnclickInfo", &HudCameraScript::OnclickInfo);
    m.add("pauseFunction", &HudCameraScript::pauseFunction);
    m.add("resumeFunction", &HudCameraScript::resumeFunction);
    m.add("restart", &HudCameraScript::restart);
    m.add("Menu", &HudCameraScript::Menu);
    m.add("ResetCar1", &HudCameraScript::ResetCar1);
    m.add("scoreadd", &HudCameraScript::scoreadd);
    m.add("LevelComplete", &HudCameraScript::LevelComplete);
    m.add("LevelFailed", &HudCameraScript::LevelFailed);
    m.add("TimeOver", &HudCameraScript::TimeOver);
}

void HudCameraScript::wake() {
    instance = this;
    show(controls, false);
    LStart();
}

void HudCameraScript::LStart() {
    // `restart` and `Menu` set the clock going again but leave the audio paused, so a level
    // entered from the pause menu has to lift that here.
    audio().setPaused(false);
    show(controls, false);
    // Preferences count vehicles and levels from 1 while the arrays count from 0. A negative index
    // means there is no usable entry, and the code below then goes on without a car or level.
    const int vehicle = indexFromNumber(prefs().getInt(keys::Vehicle), int(Cars.size()), "Vehicle", &log());
    sd::SceneObject* car = vehicle >= 0 ? Cars[std::size_t(vehicle)].get() : nullptr;
    target = car;
    levelIndex_ = indexFromNumber(prefs().getInt(keys::Level), int(levels.size()), "Level", &log());
    levelpref = levelIndex_ + 1;
    platform().setSleepTimeout(sd::Platform::kSleepNever);
    if (const LevelInfo* level = currentLevel()) {
        if (sd::SceneObject* end = level->EndPoint.sceneObject()) {
            // The finish may sit under a parent that is switched off, and would not be active in
            // the scene until that parent is.
            if (sd::SceneObject* parent = end->parent()) parent->setActive(true);
            CurrentEndPoint = end;
        }
    }
    Loader = car;
    show(Loader, true);
    // The children are added after any entries already in the list, and the list is indexed by
    // level, so their order has to follow the order of `levels`.
    if (sd::SceneObject* spawns = loaderspawnobj.get())
        for (int c = 0; c < spawns->childCount(); ++c)
            if (sd::SceneObject* child = spawns->child(c)) Spawnpoints.push_back(child);
    if (sd::SceneObject* loader = Loader.get()) {
        sd::SceneObject* spawn = levelIndex_ >= 0 && levelIndex_ < int(Spawnpoints.size()) ? Spawnpoints[std::size_t(levelIndex_)].get() : nullptr;
        // The pose comes from the spawn point's first child, not from the spawn point itself.
        sd::SceneObject* pose = spawn ? spawn->child(0) : nullptr;
        if (pose) {
            loader->transform().setPosition(pose->transform().position());
            loader->transform().setRotation(pose->transform().rotation());
        } else {
            log().warn("level " + std::to_string(levelpref) + " has no spawn point: the vehicle stays where it is");
        }
    }
    // Has to come before the controller is set up and before `startGhost`, since both depend on
    // `replaying_`.
    if (auto* playback = services().find<sd::replay::ReplayPlayback>(); playback && playback->starting()) {
        // A replay: the recorded run drives; nothing of the player's panels or pedals shows.
        playback->taken();
        replaying_ = true;
        show(info, false);
        show(counter, false);
    }
    if (auto* controller = car ? car->get<sd::vehicle::VehicleController>() : nullptr) {
        if (replaying_) controller->setInputSource(services().get<sd::replay::ReplayPlayback>().source());
        // The recorder is given the vehicle's number counted from 1; `startGhost` takes that 1 off
        // again to find the car in `Cars`.
        recorder_.begin(*controller, levelpref, vehicle + 1, time().fixedDeltaTime());
    }
    startGhost();
    setText(timeRemaning, setUpTimerText(mytime));
    if (const LevelInfo* level = currentLevel()) mytime = level->levelTime;
    setVehicleControl(true);
    show(Loading, false);
}

// Null when the saved level matched no entry, so callers have to check before using it.
const LevelInfo* HudCameraScript::currentLevel() const {
    return levelIndex_ >= 0 && levelIndex_ < int(levels.size()) ? &levels[std::size_t(levelIndex_)] : nullptr;
}

// Sets up the best run of this level to race against. Leaves without a ghost in a replay, when the
// player has switched ghosts off, when no best run is stored, or when its vehicle is not in the
// garage. If there are no player settings at all, ghosts count as on.
void HudCameraScript::startGhost() {
    if (replaying()) return;
    if (const auto* settings = services().find<sd::settings::PlayerSettings>(); settings && !settings->values().display.ghosts) return;
    std::optional<sd::replay::Replay> best = services().get<sd::replay::ReplayStore>().bestOfLevel(levelpref);
    if (!best) return;
    const int look = best->vehicle - 1;
    if (look < 0 || look >= int(Cars.size()) || !Cars[std::size_t(look)].get()) return;
    // The look is taken from the car the best run was driven with, which may differ from the one
    // chosen now.
    ghost_.build(objects(), *Cars[std::size_t(look)].get(), std::move(*best));
}

void HudCameraScript::update() {
    recorder_.frame(time().deltaTime());
    // Adds up scaled game time, so the ghost stands still while the game is paused, as the vehicle
    // does.
    runTime_ += double(time().deltaTime());
    ghost_.show(runTime_);
    // Keeps this object at the vehicle's position; `ResetCar1` and the gate beacon read the
    // vehicle's place from here.
    if (sd::Transform* t = target.get()) transform().setPosition(t->position());
    // A run already paused, or ending at the finish, stays as it is.
    if (focus_.justLost(platform()) && !isPause && !finishReached_ && time().timeScale() > 0) pauseFunction();
    TimeCalcultion();
}

// Ends the run once the clock is below zero, otherwise takes off the frame's time. The test comes
// before the subtraction: with 0.01 s left and a frame of 0.02 s the clock goes to -0.01, and the
// time-out follows on the next frame.
void HudCameraScript::TimeCalcultion() {
    // After the finish the clock runs on, since the run completes with the time then left, but it
    // can no longer end the run, and it reads 0 once it is through.
    if (!(mytime >= 0) && !finishReached_) {
        TimeOver();
        return;
    }
    mytime -= time().deltaTime();
    setText(timeRemaning, timerText(finishReached_ && !(mytime >= 0) ? 0.0f : mytime));
}

// Marks the line as crossed without ending the run, which `LevelComplete` does. From here on the
// clock can no longer time the run out, and losing focus no longer pauses it.
void HudCameraScript::finishReached() {
    if (sd::Transform* t = target.get()) recorder_.finish(t->position());
    finishReached_ = true;
}

void HudCameraScript::checkpointPassed() {
    // Read before this checkpoint is recorded: the number already passed is the 0-based index of
    // this one, which is what `split` expects.
    const std::size_t index = recorder_.replay().checkpoints.size();
    recorder_.checkpoint();
    const std::string split = ghost_.split(index, recorder_.stepTime());
    if (split.empty()) return;
    ghostSplit_ = split;
    platform().tell(split);
}

// Closes the recording and tells the caller whether to go on to the results. In a replay it
// returns false, so the callers stop before they touch the preferences or load the results screen;
// the recording is handed to the playback instead. Otherwise a finished recording goes to the
// store, from which `startGhost` later asks for the best run.
bool HudCameraScript::endRun(const char* outcome, int timeLeft) {
    // The first outcome is the run's (a time-out is told again every frame until the results load).
    if (!runEnded_) {
        runEnded_ = true;
        recorder_.end(outcome, timeLeft, gscore);
        if (replaying_) {
            services().get<sd::replay::ReplayPlayback>().result = recorder_.take();
            // Back to the menu once the last recorded frame has run (a window's viewer leaves sooner).
            after(sd::Clock::Real, 3, [this] { scenes().load(scenes::MainMenu); }, "replayOver");
        } else if (recorder_.recording()) {
            services().get<sd::replay::ReplayStore>().keep(recorder_.take());
        }
    }
    return !replaying_;
}

void HudCameraScript::onDestroy() { recorder_.stop(); }

void HudCameraScript::playClickSound() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(click);
}

// Switches the vehicle's controller on or off and does nothing if there is no vehicle or it has no
// controller. Pausing and resuming both go through here.
void HudCameraScript::setVehicleControl(bool on) {
    if (sd::Transform* t = target.get())
        if (auto* controller = t->object().get<sd::vehicle::VehicleController>()) controller->setEnabled(on);
}

// Closes the info panel and starts the countdown, a chain in which each step schedules the next
// one second later: "2", "1", "GO!", then `HideShow`. The pedals therefore appear four seconds
// after the tap. The steps run on the real clock, so the game's time scale does not stretch them.
void HudCameraScript::OnclickInfo() {
    playClickSound();
    show(info, false);
    after(sd::Clock::Real, 1, [this] { two(); }, "two");
}

void HudCameraScript::two() {
    show(Loading, false);
    setText(GoText, "2");
    after(sd::Clock::Real, 1, [this] { three(); }, "three");
}

void HudCameraScript::three() {
    setText(GoText, "1");
    after(sd::Clock::Real, 1, [this] { Go(); }, "Go");
}

void HudCameraScript::Go() {
    setText(GoText, "GO!");
    after(sd::Clock::Real, 1, [this] { HideShow(); }, "HideShow");
}

// The last step of the countdown: clears its text and panel away and brings in the controls that
// `LStart` had hidden.
void HudCameraScript::HideShow() {
    show(GoText.object(), false);
    show(counter, false);
    show(controls, true);
}

void HudCameraScript::scoreadd() {
    gscore += 10;
    setText(scoreshow, std::to_string(gscore));
}

void HudCameraScript::pauseFunction() {
    if (replaying_) return;  // the viewer pauses a replay; the recorded run never paused here
    playClickSound();
    setVehicleControl(false);
    show(controls, false);
    // Also keeps `update` from pausing a second time if the focus is lost while the menu is up.
    isPause = true;
    time().setTimeScale(0);
    audio().setPaused(true);
    show(pauseMenu, true);
}

// Undoes each step of `pauseFunction`; anything newly stopped there has to be started again here.
void HudCameraScript::resumeFunction() {
    playClickSound();
    setVehicleControl(true);
    show(controls, true);
    isPause = false;
    audio().setPaused(false);
    show(pauseMenu, false);
    time().setTimeScale(1);
}

void HudCameraScript::restart() {
    playClickSound();
    if (AdsManager::Instance) AdsManager::Instance->ShowAdmob_Vantor();
    // The two-second wait below runs on the game clock, which stands still at a time scale of 0;
    // without this, a restart from the pause menu would never load. `Menu` does the same for the
    // same reason.
    time().setTimeScale(1);
    show(Loading, true);
    after(sd::Clock::Game, 2, [this] { scenes().loadAsync(scenes::GamePlay); }, "Wait");
}

void HudCameraScript::Menu() {
    playClickSound();
    if (AdsManager::Instance) AdsManager::Instance->ShowFacebook_Applovin();
    time().setTimeScale(1);
    show(Loading, true);
    after(sd::Clock::Game, 2, [this] { scenes().loadAsync(scenes::MainMenu); }, "menuWait");
}

// Lifts the vehicle 3 units above where it was at the last `update`, keeping its place on the
// ground. The controller does the lift if there is one, otherwise the transform is moved directly.
// A replay ignores it, since the recorded run drives.
void HudCameraScript::ResetCar1() {
    if (replaying_) return;
    if (sd::Transform* t = target.get()) {
        const sd::Vec3 lifted = transform().position() + sd::Vec3(0, 3, 0);
        if (auto* controller = t->object().get<sd::vehicle::VehicleController>()) controller->liftTo(lifted);
        else t->setPosition(lifted);
    }
}

void HudCameraScript::loadResults() {
    // The results screen waits in game time: never hand it a stopped clock (a time-out in the very
    // frame the pause was pressed would otherwise leave it at 0).
    if (time().timeScale() == 0) time().setTimeScale(1);
    scenes().load(scenes::GameOverScene);
}

void HudCameraScript::LevelComplete() {
    // The clock runs on between the finish and this call and may have passed zero, so it is held
    // at 0: -0.3 gives 0. The same whole number goes to the recording and the preferences.
    const int left = std::max(0, towardZero(mytime));  // the finish was reached in time
    if (!endRun(outcome::LevelComplete, left)) return;
    prefs().setInt(keys::Earning, 150);
    prefs().setInt(keys::Time, left);
    show(controls, false);
    prefs().setString(keys::GameOver, outcome::LevelComplete);
    loadResults();
}

// Ends the run as a crash, with no earnings and no time left, however much the clock still showed.
void HudCameraScript::LevelFailed() {
    gameOver = true;
    if (!endRun(outcome::Crash, 0)) return;
    show(controls, false);
    prefs().setInt(keys::Earning, 0);
    prefs().setInt(keys::Time, 0);
    prefs().setString(keys::GameOver, outcome::Crash);
    loadResults();
}

// Called by `TimeCalcultion` on each frame after the clock has run out, until the scene changes.
// `endRun` records the first call only, and the repeats write the same values again.
void HudCameraScript::TimeOver() {
    gameOver = true;
    if (!endRun(outcome::TimeUp, 0)) return;
    prefs().setInt(keys::Earning, 0);
    prefs().setInt(keys::Time, 0);
    prefs().setString(keys::GameOver, outcome::TimeUp);
    loadResults();
}

}  // namespace game
