/*
 * Runs free roam from one object: start places the chosen vehicle and applies the first camera
 * view, update copies the vehicle's position onto this object and pauses on lost focus, and
 * handlers registered by name do the rest. Pausing rests on two shared values, the time scale and
 * isPause. cameraPosition carries the view cycle from one switch to the next. A run ends by
 * writing its outcome to the preferences and then loading the results scene.
 */
#include "game/freemode/FreeModeGameManager.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scenes.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/LevelNumbers.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"

namespace game {

sd::BehaviourRef<FreeModeGameManager> FreeModeGameManager::instance;

void FreeModeGameManager::describe(sd::Fields& f) {
    f.field("pauseMenu", pauseMenu);
    f.field("Vehicle", Vehicle);
    f.field("OutSideCamera", OutSideCamera);
    f.field("target", target);
    f.field("settingtoggle", settingtoggle);
    f.field("settingtoggle1", settingtoggle1);
    f.field("ispress", ispress);
    f.field("cameradash", cameradash);
    f.field("maincamea", maincamea);
    f.field("greencam", greencam);
    f.field("Dashboard", Dashboard);
    f.field("blackcam", blackcam);
    f.field("CameraTarget", CameraTarget);
    f.field("isPause", isPause);
    f.field("cameraPosition", cameraPosition);
    f.field("click", click);
    f.field("isLevelSeven", isLevelSeven);
    f.field("Loading", Loading);
    f.field("Loader", Loader);
    f.field("BicycleList", BicycleList);
    f.field("vehicles", vehicles);
    f.field("levelstart", levelstart);
    f.field("smoothFollowScript", smoothFollowScript);
    f.slot("instance", instance);
}

// The strings are what callers by name use, so renaming a C++ method must leave its string as it
// is.
void FreeModeGameManager::methods(sd::Methods<FreeModeGameManager>& m) {
    m.add("switchCameraFunction", &FreeModeGameManager::switchCameraFunction);
    m.add("ResetCar1", &FreeModeGameManager::ResetCar1);
    m.add("PauseButton", &FreeModeGameManager::PauseButton);
    m.add("pauseFunction", &FreeModeGameManager::pauseFunction);
    m.add("resumeFunction", &FreeModeGameManager::resumeFunction);
    m.add("restart", &FreeModeGameManager::restart);
    m.add("Menu", &FreeModeGameManager::Menu);
    m.add("skipLevelButtonClick", &FreeModeGameManager::skipLevelButtonClick);
    m.add("skipLevelyesButton", &FreeModeGameManager::skipLevelyesButton);
    m.add("skipLevelNoButton", &FreeModeGameManager::skipLevelNoButton);
    m.add("SettingTootgle", &FreeModeGameManager::SettingTootgle);
    m.add("LevelComplete", &FreeModeGameManager::LevelComplete);
    m.add("TimeOver", &FreeModeGameManager::TimeOver);
}

namespace {
void show(const sd::ObjectRef& r, bool on) {
    if (sd::SceneObject* o = r.get()) o->setActive(on);
}
}  // namespace

void FreeModeGameManager::wake() { instance = this; }

void FreeModeGameManager::start() {
    // A vehicle number outside the lists drives vehicle 1, with one log line, as the level run does;
    // only a scene with no vehicles at all stops the set-up here.
    const int chosen = prefs().getInt(keys::Vehicle);
    // With six vehicles a stored 3 gives index 2 and a stored 9 gives 0.
    const int follow = indexFromNumber(chosen, int(vehicles.size()), "Vehicle", &log());
    if (follow < 0) return;
    target = vehicles[std::size_t(follow)];
    platform().setSleepTimeout(sd::Platform::kSleepNever);

    // The same number again: a value the line above already reported is not reported twice.
    const int chosenAgain = prefs().getInt(keys::Vehicle);
    // A number in range comes back as itself minus one, so any other result means the fallback was
    // used and logged. With six vehicles, 4 gives 3 and counts as unreported; 9 gives 0 instead of
    // 8, so the second lookup gets no log.
    const bool reported = follow != chosen - 1;
    const int driven = indexFromNumber(chosenAgain, int(BicycleList.size()), "Vehicle", reported ? nullptr : &log());
    if (driven < 0) return;
    Loader = BicycleList[std::size_t(driven)];
    if (sd::SceneObject* car = Loader.get()) {
        car->setActive(true);
        // Without a spawn transform the car is still shown, at the place the scene gave it.
        if (sd::Transform* spawn = levelstart.get()) {
            car->transform().setPosition(spawn->position());
            car->transform().setRotation(spawn->rotation());
        }
    }

    // Found before the first camera switch, which sets its distance and height. With no camera
    // object or no such component the reference stays empty, and the switch then changes only the
    // shown objects.
    smoothFollowScript.reset();
    if (sd::SceneObject* cam = OutSideCamera.get())
        smoothFollowScript = dynamic_cast<SmoothFollowCSharp*>(cam->behaviour(SmoothFollowCSharp::kClassName));

    // The far chase is applied at once and cameraPosition moves on to 2, so the player's first
    // press brings the near chase. The click sounds here too.
    cameraPosition = 1;
    switchCameraFunction();
}

void FreeModeGameManager::update() {
    if (sd::Transform* t = target.get()) transform().setPosition(t->position());
    // Not when already paused, nor behind the skip prompt (which holds the time already).
    if (focus_.justLost(platform()) && !isPause && time().timeScale() > 0) PauseButton();
}

void FreeModeGameManager::playClickSound() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(click);
}

void FreeModeGameManager::switchCameraFunction() {
    playClickSound();
    CameraTarget = objects().findWithTag("MainCamera");
    SmoothFollowCSharp* chase = smoothFollowScript.get();
    // Each case applies its view and stores the number of the next, so the presses run 1, 2, 3 and
    // back to 1. Another value changes no view and stays as it is.
    switch (cameraPosition) {
    case 1:
        show(maincamea, true);
        show(cameradash, false);
        show(greencam, false);
        show(blackcam, false);
        if (chase) {
            chase->distance = kFarDistance;
            chase->height = kFarHeight;
        }
        cameraPosition = 2;
        break;
    // Only the chase numbers change: this view relies on case 1 having already shown the main
    // camera and hidden the other three objects.
    case 2:
        if (chase) {
            chase->distance = kNearDistance;
            chase->height = kNearHeight;
        }
        cameraPosition = 3;
        break;
    // The chase camera keeps its near settings behind the dashboard view; case 1 sets the far ones
    // again.
    case 3:
        show(maincamea, false);
        show(cameradash, true);
        show(greencam, true);
        show(blackcam, true);
        cameraPosition = 1;
        break;
    default:
        break;
    }
}

void FreeModeGameManager::ResetCar1() {
    sd::Transform* t = target.get();
    if (!t) return;
    // From this object's position, copied from the vehicle each frame: two presses within one frame
    // lift the vehicle once.
    sd::Vec3 p = transform().position();
    // Only the position is written: a vehicle at height 1.5 goes to 4.5 and keeps its place on the
    // ground plane.
    p.y += kResetLift;
    t->setPosition(p);
}

void FreeModeGameManager::PauseButton() {
    playClickSound();
    pauseFunction();
}

// Has no click of its own, so it can be called without a sound. Calling it again while paused
// leaves the same state.
void FreeModeGameManager::pauseFunction() {
    isPause = true;
    time().setTimeScale(0);
    show(pauseMenu, true);
}

void FreeModeGameManager::resumeFunction() {
    isPause = false;
    show(pauseMenu, false);
    time().setTimeScale(1);
}

void FreeModeGameManager::restart() {
    playClickSound();
    // Pressed during a pause, the game-time wait below would not run out unless the scale were
    // back at 1 first.
    time().setTimeScale(1);
    show(Loading, true);
    after(sd::Clock::Game, kRestartWait, [this] { scenes().load(game::scenes::FreeMode); }, "Wait");
}

void FreeModeGameManager::Menu() {
    playClickSound();
    time().setTimeScale(1);
    scenes().load(game::scenes::MainMenu);
}

void FreeModeGameManager::skipLevelButtonClick() {
    playClickSound();
    // isPause stays false because the pause menu is not opened here. That is why update also
    // checks the time scale: a lost focus must not put the pause menu over the prompt.
    time().setTimeScale(0);
}

void FreeModeGameManager::skipLevelyesButton() {
    time().setTimeScale(1);
    // A skip earns nothing and has no time left; without these the results screen would credit
    // and show the previous run's values again.
    prefs().setInt(keys::Earning, 0);
    prefs().setInt(keys::Time, 0);
    prefs().setString(keys::GameOver, outcome::LevelSkipped);
    scenes().load(game::scenes::GameOverScene);
}

void FreeModeGameManager::skipLevelNoButton() {
    time().setTimeScale(1);
    // Also clears isPause and hides the pause menu, so refusing a skip that was opened from a
    // pause returns to driving, not to that menu.
    resumeFunction();
}

void FreeModeGameManager::SettingTootgle() {
    const sd::Toggle* t = settingtoggle.get();
    // A missing toggle is stored as 0, the same as one switched off.
    prefs().setInt(keys::Control, t && t->isOn ? 1 : 0);
}

// Leaves the time scale alone, unlike the skip handlers, which start from a stopped clock.
void FreeModeGameManager::LevelComplete() {
    prefs().setInt(keys::Earning, kFreeRoamEarning);
    prefs().setInt(keys::Time, 0);  // free roam has no timer: no seconds left to show
    prefs().setString(keys::GameOver, outcome::LevelComplete);
    scenes().load(game::scenes::GameOverScene);
}

void FreeModeGameManager::TimeOver() {
    prefs().setInt(keys::Earning, 0);
    prefs().setInt(keys::Time, 0);
    prefs().setString(keys::GameOver, outcome::TimeUp);
    scenes().load(game::scenes::GameOverScene);
}

SD_REGISTER_BEHAVIOUR(FreeModeGameManager);

}  // namespace game
