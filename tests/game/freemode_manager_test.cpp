// The free-roam controller on a tiny free-roam scene: the opening view, the camera cycle, the
// vehicle reset, pause and the skip prompt, the scene changes and the outcome keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/freemode/FreeModeGameManager.h"
#include "game/vehicle/SmoothFollowCSharp.h"

namespace {

// Loads either a small scene from text or the shipped free-roam scene, calls the controller's
// handlers directly, and reads the result from object flags, transforms, preferences, the journal
// and the log. The vehicle preference has to be stored before the scene loads, since the
// controller picks its car while the scene opens. A frame then runs before anything is checked.
// The fixture's tests share one engine through open(), while the table tests make a new engine for
// each case so that keys and journal lines cannot leak between them.
constexpr float kFrame = 1.0f / 60.0f;
// The journal's line for one click. Its path has to stay equal to the "click" field in kScene, or
// the counts drop to zero.
constexpr const char* kClick = "sound sounds/click.wav";

// Values such as "#car1" refer to objects by id. Both cars start inactive and away from the spawn
// point, so an active car at (10, 1, 20) must have been put there by the controller. Two entries
// in each vehicle list make 1..2 the valid range. The toggle names its handler as text, so the
// spelling has to match the controller's method.
constexpr const char* kScene = R"({"scene":"FreeMode","objects":[
  {"id":"gm","name":"GameManager","audio":{},"behaviours":[{"class":"FreeModeGameManager","fields":{
     "pauseMenu":"#pause","OutSideCamera":"#cam","settingtoggle":"#toggle",
     "cameradash":"#dash","maincamea":"#main","greencam":"#green","blackcam":"#black",
     "click":"sounds/click.wav","Loading":"#loading",
     "BicycleList":["#car1","#car2"],"vehicles":["#car1","#car2"],"levelstart":"#spawn"}}]},
  {"id":"cam","name":"OutSideCamera","tag":"MainCamera","behaviours":[{"class":"SmoothFollowCSharp","fields":{
     "vehicles":["#car1","#car2"]}}]},
  {"id":"car1","name":"Car1","active":false,"transform":{"position":[0,0,0]}},
  {"id":"car2","name":"Car2","active":false,"transform":{"position":[-5,0,-5]}},
  {"id":"spawn","name":"Spawn","transform":{"position":[10,1,20],"rotation":[0,90,0]}},
  {"id":"pause","name":"PauseMenu","active":false},
  {"id":"loading","name":"Loading","active":false},
  {"id":"main","name":"MainView"},
  {"id":"dash","name":"DashView","active":false},
  {"id":"green","name":"GreenCam","active":false},
  {"id":"black","name":"BlackCam","active":false},
  {"id":"toggle","name":"SettingToggle","toggle":{"onValueChanged":[
     {"target":"#gm","class":"FreeModeGameManager","method":"SettingTootgle"}]}}]})";

class FreeRoam : public ::testing::Test {
protected:
    // Stores the choice first, then loads, then steps one frame, and only then looks up the two
    // behaviours that the tests use.
    void open(int vehicle) {
        e.prefs().setInt(game::keys::Vehicle, vehicle);
        sd::SceneError err;
        ASSERT_TRUE(e.loadSceneText(kScene, &err)) << err.describe();
        e.frame(kFrame);
        gm = e.findBehaviour<game::FreeModeGameManager>();
        chase = e.findBehaviour<game::SmoothFollowCSharp>();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(chase, nullptr);
    }
    // Reads the object's own flag and ignores its parents. A name that is not in the scene counts
    // as not shown.
    bool shown(const char* name) {
        sd::SceneObject* o = e.findByName(name);
        return o && o->activeSelf();
    }
    // Counts from the engine's start, so the opening view's click is included: one press that
    // clicks gives 2.
    long clicks() {
        const auto& j = e.journal().entries();
        return std::count(j.begin(), j.end(), std::string(kClick));
    }
    sd::Engine e;
    // Borrowed from the scene loaded in `e`; both stay null until open() has run.
    game::FreeModeGameManager* gm = nullptr;
    game::SmoothFollowCSharp* chase = nullptr;
};

TEST_F(FreeRoam, OpensWithTheChosenVehicleAtTheSpawnPointInTheFarChaseView) {
    // Vehicle 2, because vehicle 1 is also the fallback and would not prove that the stored choice
    // was used.
    open(2);
    sd::SceneObject* car2 = e.findByName("Car2");
    EXPECT_TRUE(car2->activeSelf());
    EXPECT_FALSE(shown("Car1"));
    const sd::Vec3 p = car2->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    EXPECT_NEAR(p.z, 20, 1e-5);
    EXPECT_NEAR(car2->transform().eulerAngles().y, 90, 1e-3);
    // kScene sets none of these four references, so the controller must have found and filled them
    // itself.
    EXPECT_EQ(gm->Loader.get(), car2);
    EXPECT_EQ(gm->target.sceneObject(), car2);
    EXPECT_EQ(gm->smoothFollowScript.get(), chase);
    EXPECT_EQ(gm->CameraTarget.get(), e.findByName("OutSideCamera"));

    EXPECT_FLOAT_EQ(chase->distance, 8.18f);
    EXPECT_FLOAT_EQ(chase->height, 4.62f);
    // Holds the view the next press will show, not the current one: 2 is the near chase, 3 the
    // dashboard and 1 the far chase.
    EXPECT_EQ(gm->cameraPosition, 2);
    EXPECT_TRUE(shown("MainView"));
    EXPECT_FALSE(shown("DashView"));
    EXPECT_EQ(clicks(), 1) << "the opening view plays the click once";
    EXPECT_EQ(e.platform().sleepTimeout(), sd::Platform::kSleepNever);
    EXPECT_EQ(game::FreeModeGameManager::instance.get(), gm);

    // The controller rides along with the vehicle.
    car2->transform().setPosition({3, 4, 5});
    // The controller copies the vehicle's position during a frame, so the move is not visible on
    // it until one has run.
    e.frame(kFrame);
    EXPECT_EQ(gm->transform().position(), sd::Vec3(3, 4, 5));
}

TEST_F(FreeRoam, TheCameraButtonCyclesNearChaseDashboardAndFarChase) {
    open(1);
    struct Step {
        float distance, height;
        bool mainView, dashViews;
        // The value of cameraPosition after the press.
        int next;
    };
    // The scene opens with 2 as the next view, so the presses take it through 3, 1, 2 and 3. The
    // fourth row repeats the first to show that the cycle closes.
    const Step steps[] = {
        {5.2f, 5.82f, true, false, 3},   // near chase
        {5.2f, 5.82f, false, true, 1},   // dashboard keeps the near-chase values
        {8.18f, 4.62f, true, false, 2},  // far chase again
        {5.2f, 5.82f, true, false, 3},
    };
    for (const Step& s : steps) {
        gm->switchCameraFunction();
        EXPECT_FLOAT_EQ(chase->distance, s.distance);
        EXPECT_FLOAT_EQ(chase->height, s.height);
        EXPECT_EQ(shown("MainView"), s.mainView);
        // One flag covers the dashboard view and the two extra views, which have to switch
        // together.
        EXPECT_EQ(shown("DashView"), s.dashViews);
        EXPECT_EQ(shown("GreenCam"), s.dashViews);
        EXPECT_EQ(shown("BlackCam"), s.dashViews);
        EXPECT_EQ(gm->cameraPosition, s.next);
    }
    // One click from the opening view and one from each of the four presses.
    EXPECT_EQ(clicks(), 5);
}

TEST_F(FreeRoam, ResetLiftsTheVehicleThreeUnitsFromWhereItStoodAtTheLastFrame) {
    open(1);
    sd::Transform& car = e.findByName("Car1")->transform();
    const sd::Vec3 start = car.position();  // the spawn point
    // A reset places the car three units above the controller, which catches up with the car only
    // in a frame. From y = 1 both presses therefore give 4, not 4 and then 7. After a frame the
    // controller stands at 4 and the next press gives 7.
    gm->ResetCar1();
    gm->ResetCar1();
    EXPECT_EQ(car.position(), start + sd::Vec3(0, 3, 0)) << "both presses read the same controller position";
    e.frame(kFrame);
    gm->ResetCar1();
    EXPECT_EQ(car.position(), start + sd::Vec3(0, 6, 0));

    // Paused, the controller still copies the vehicle every frame, so a reset still lifts it.
    gm->pauseFunction();
    // This frame runs at time scale 0 and still moves the controller up to y = 7, which is what
    // makes the next reset reach 10.
    e.frame(kFrame);
    gm->ResetCar1();
    EXPECT_EQ(car.position(), start + sd::Vec3(0, 9, 0));
    EXPECT_EQ(clicks(), 1) << "reset plays no click";
}

TEST_F(FreeRoam, PauseResumeAndTheSkipPrompt) {
    open(1);
    // The button's handler adds a click to the pause: the count goes from 1 to 2 here, while the
    // direct pauseFunction() call further down leaves it at 3.
    gm->PauseButton();
    EXPECT_TRUE(gm->isPause);
    EXPECT_EQ(e.time().timeScale(), 0);
    EXPECT_TRUE(shown("PauseMenu"));
    EXPECT_EQ(clicks(), 2);
    gm->resumeFunction();
    EXPECT_FALSE(gm->isPause);
    EXPECT_FALSE(shown("PauseMenu"));
    EXPECT_EQ(e.time().timeScale(), 1);
    EXPECT_EQ(clicks(), 2) << "resume plays no click";

    // The skip prompt stops game time without entering the pause state...
    gm->skipLevelButtonClick();
    EXPECT_EQ(e.time().timeScale(), 0);
    EXPECT_FALSE(gm->isPause);
    EXPECT_FALSE(shown("PauseMenu"));
    EXPECT_EQ(clicks(), 3);
    // ...and No resumes play, also closing a pause menu left open.
    gm->pauseFunction();
    // Two things have to be undone here, the stopped clock from the prompt and the pause state
    // with its menu from the call above.
    gm->skipLevelNoButton();
    EXPECT_EQ(e.time().timeScale(), 1);
    EXPECT_FALSE(gm->isPause);
    EXPECT_FALSE(shown("PauseMenu"));
    EXPECT_EQ(clicks(), 3);
}

TEST_F(FreeRoam, ConfirmingTheSkipRecordsANewOutcomeWithNoEarningAndNoTime) {
    open(1);
    // What the previous run left behind must not be credited or shown again.
    e.prefs().setInt(game::keys::Earning, 150);
    e.prefs().setInt(game::keys::Time, 42);
    gm->skipLevelButtonClick();
    // The prompt left the time scale at 0, so confirming has to put it back to 1 as well as write
    // the outcome.
    gm->skipLevelyesButton();
    EXPECT_EQ(e.time().timeScale(), 1);
    EXPECT_EQ(e.prefs().getString(game::keys::GameOver), game::outcome::LevelSkipped);
    // These zeros do not come with game::levelSkippedOutcome(), which leaves both keys as stored.
    // Without them the old 150 and 42 would still be there for the results.
    EXPECT_EQ(e.prefs().getInt(game::keys::Earning), 0);
    EXPECT_EQ(e.prefs().getInt(game::keys::Time), 0);
    // No frame has run since the press, so the load was requested inside the handler itself. The
    // search gives an index, and a negative number when the line is absent.
    EXPECT_GE(e.journal().find("load Game Over sync"), 0);
    EXPECT_FALSE(shown("Loading"));
    EXPECT_EQ(clicks(), 2) << "only the prompt's own button clicks";
}

TEST_F(FreeRoam, OutcomesWriteTheirKeysAndLoadTheResultsAtOnce) {
    struct Case {
        // A pointer to the handler lets one loop body press different buttons.
        void (game::FreeModeGameManager::*handler)();
        const char* outcome;
        int earning;
    };
    const Case cases[] = {
        {&game::FreeModeGameManager::LevelComplete, game::outcome::LevelComplete, 150},
        {&game::FreeModeGameManager::TimeOver, game::outcome::TimeUp, 0},
    };
    for (const Case& c : cases) {
        // A new engine per case: otherwise the first case's keys and load line would already
        // satisfy part of the second.
        sd::Engine fresh;
        fresh.prefs().setInt(game::keys::Vehicle, 1);
        // A leftover time that both outcomes must overwrite with 0.
        fresh.prefs().setInt(game::keys::Time, 42);
        ASSERT_TRUE(fresh.loadSceneText(kScene));
        fresh.frame(kFrame);
        auto* m = fresh.findBehaviour<game::FreeModeGameManager>();
        (m->*c.handler)();
        EXPECT_EQ(fresh.prefs().getString(game::keys::GameOver), c.outcome);
        EXPECT_EQ(fresh.prefs().getInt(game::keys::Earning), c.earning);
        EXPECT_EQ(fresh.prefs().getInt(game::keys::Time), 0) << c.outcome << ": no timer, no seconds left";
        EXPECT_GE(fresh.journal().find("load Game Over sync"), 0);
    }
}

TEST_F(FreeRoam, MenuFromThePauseMenuLoadsTheMainMenuAtOnceWithTimeRunning) {
    open(1);
    // Pausing first stops the clock, so the time scale of 1 below can only come from Menu().
    gm->PauseButton();
    gm->Menu();
    EXPECT_EQ(e.time().timeScale(), 1);
    EXPECT_GE(e.journal().find("load Main Menu sync"), 0);
    EXPECT_FALSE(shown("Loading"));
    // The opening view, the pause button and the menu button click once each.
    EXPECT_EQ(clicks(), 3);
    for (const std::string& line : e.journal().entries()) EXPECT_EQ(line.rfind("ad ", 0), std::string::npos) << line;
}

TEST_F(FreeRoam, RestartFromThePauseMenuShowsTheOverlayAndReloadsAfterTwoSecondsOfGameTime) {
    open(1);
    gm->PauseButton();
    // The reload waits in game time, so the handler has to start the clock again or the wait would
    // never end.
    gm->restart();
    EXPECT_EQ(e.time().timeScale(), 1);
    EXPECT_TRUE(shown("Loading"));
    for (int i = 0; i < 110; ++i) e.frame(kFrame);  // 1.83 s
    EXPECT_LT(e.journal().find("load FreeMode sync"), 0);
    // 125 frames in all, about 2.08 s, which is just past the two-second wait.
    for (int i = 0; i < 15; ++i) e.frame(kFrame);
    EXPECT_GE(e.journal().find("load FreeMode sync"), 0);
    for (const std::string& line : e.journal().entries()) EXPECT_EQ(line.rfind("ad ", 0), std::string::npos) << line;
}

TEST_F(FreeRoam, TheSettingToggleStoresTheControlChoice) {
    open(1);
    sd::SceneObject* toggle = e.findByName("SettingToggle");
    // The click goes through the scene's onValueChanged entry, so this tests the wiring by name as
    // well as the handler.
    ASSERT_TRUE(sd::clickToggle(e, *toggle));
    EXPECT_EQ(e.prefs().getInt(game::keys::Control), 1);
    ASSERT_TRUE(sd::clickToggle(e, *toggle));
    EXPECT_EQ(e.prefs().getInt(game::keys::Control), 0);
    // A missing key also reads as 0, as the case with no stored vehicle below shows, so the value
    // alone would not prove that the second click stored anything.
    EXPECT_TRUE(e.prefs().has(game::keys::Control));
}

// The game's rule for an out-of-range vehicle, as in the level run: a stored "Vehicle" outside the
// lists (or none stored) drives vehicle 1 with the whole set-up, and the scene writes one log line
// for it; the chase camera follows that vehicle. A number in range is the control row.
TEST_F(FreeRoam, AVehicleNumberOutsideTheListDrivesVehicleOneWithOneLogLine) {
    struct Case {
        // False leaves the key out altogether; `vehicle` is then not written.
        bool stored;
        int vehicle;
        const char* car;
        const char* line;  // the scene's one "is outside" line, or none
    };
    // 0 and 3 lie directly beside the valid range 1..2, and -3 covers a negative number. The case
    // with nothing stored expects the same line as a stored 0.
    const Case cases[] = {
        {true, 0, "Car1", "warning: Vehicle 0 is outside 1..2: using Vehicle 1"},
        {true, 3, "Car1", "warning: Vehicle 3 is outside 1..2: using Vehicle 1"},
        {true, 7, "Car1", "warning: Vehicle 7 is outside 1..2: using Vehicle 1"},
        {true, -3, "Car1", "warning: Vehicle -3 is outside 1..2: using Vehicle 1"},
        {false, 0, "Car1", "warning: Vehicle 0 is outside 1..2: using Vehicle 1"},
        {true, 2, "Car2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? "vehicle " + std::to_string(c.vehicle) : std::string("no vehicle stored"));
        sd::Engine fresh;
        if (c.stored) fresh.prefs().setInt(game::keys::Vehicle, c.vehicle);
        ASSERT_TRUE(fresh.loadSceneText(kScene));
        fresh.frame(kFrame);
        auto* m = fresh.findBehaviour<game::FreeModeGameManager>();
        auto* cam = fresh.findBehaviour<game::SmoothFollowCSharp>();
        sd::SceneObject* car = fresh.findByName(c.car);
        sd::SceneObject* other = fresh.findByName(car->name() == "Car1" ? "Car2" : "Car1");

        EXPECT_TRUE(car->activeSelf());
        EXPECT_FALSE(other->activeSelf());
        EXPECT_EQ(m->Loader.get(), car);
        EXPECT_EQ(m->target.sceneObject(), car);
        EXPECT_EQ(car->transform().position(), sd::Vec3(10, 1, 20)) << "placed at the spawn point";
        EXPECT_NEAR(car->transform().eulerAngles().y, 90, 1e-3);
        EXPECT_EQ(fresh.platform().sleepTimeout(), sd::Platform::kSleepNever);

        // The far chase view with its click, and the chase camera behind the same vehicle.
        EXPECT_EQ(m->smoothFollowScript.get(), cam);
        EXPECT_EQ(m->cameraPosition, 2);
        EXPECT_FLOAT_EQ(cam->distance, 8.18f);
        EXPECT_TRUE(fresh.findByName("MainView")->activeSelf());
        const auto& journal = fresh.journal().entries();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(kClick)), 1);
        EXPECT_EQ(cam->target.sceneObject(), car);
        // The follow distance is measured on the ground plane, so the height difference is left
        // out before comparing with 8.18.
        const sd::Vec3 d = cam->transform().position() - car->transform().position();
        EXPECT_NEAR(glm::length(sd::Vec2(d.x, d.z)), 8.18f, 1e-3);

        std::size_t outside = 0;
        // Adds 1 for each line with the phrase, whatever its numbers. Together with the exact
        // match below, this shows that the expected line is the only such warning.
        for (const std::string& l : fresh.log().lines()) outside += l.find("is outside") != std::string::npos;
        EXPECT_EQ(outside, c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(fresh.log().count(c.line), 1u);
        }

        // The controller rides along with the vehicle, so a reset lifts it.
        fresh.frame(kFrame);
        // Read after the frame, when the controller stands at the car, so the lift is exactly
        // three units: y goes from 1 to 4.
        const sd::Vec3 before = car->transform().position();
        m->ResetCar1();
        EXPECT_EQ(car->transform().position(), before + sd::Vec3(0, 3, 0));
    }
}

}  // namespace

namespace {

// The shipped free-roam scene: the chosen vehicle drives off the spawn point in the far chase view,
// and its body dents when it crashes into a crate, not when it drives on the ground.
TEST(FreeRoamScene, OpensWithTheChosenVehicleReadyToDrive) {
    sd::Engine e;
    e.prefs().setInt(game::keys::Vehicle, 3);
    ASSERT_TRUE(e.start("FreeMode"));
    // Two seconds for the physics to let the car settle before its position is read.
    for (int i = 0; i < 120; ++i) e.frame(kFrame);
    auto* gm = e.findBehaviour<game::FreeModeGameManager>();
    ASSERT_NE(gm, nullptr);
    sd::SceneObject* car = gm->Loader.get();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->activeInHierarchy());
    // Vehicle numbers start at 1 and the list at 0, so vehicle 3 is entry 2.
    EXPECT_EQ(car, gm->BicycleList[2].get());
    const sd::Vec3 p = car->transform().position();
    const sd::SceneObject* spawn = e.find("Spawn");  // the park's start (content/design/park.toml)
    ASSERT_NE(spawn, nullptr);
    EXPECT_NEAR(p.z, spawn->transform().position().z, 0.5) << "still at the spawn point";
    EXPECT_NEAR(p.x, spawn->transform().position().x, 0.5) << "still at the spawn point";
    EXPECT_LT(p.y, spawn->transform().position().y + 0.5f) << "standing on the ground";
    EXPECT_FLOAT_EQ(gm->smoothFollowScript->distance, 8.18f);
    EXPECT_FALSE(e.log().contains("Collision Entered")) << "the ground is concrete";
    // The lookup gives null for these cars, unlike the small scene, where the car not chosen stays
    // in place but inactive.
    for (const char* other : {"Car1", "Car2", "Car4"}) EXPECT_EQ(e.find(other), nullptr) << other;
}

// The shipped scene with a bad or missing "Vehicle": vehicle 1 on the spawn point, both chase cameras
// (the outside one and, once shown, the dashboard one) behind it, and one log line in all.
TEST(FreeRoamScene, AVehicleNumberOutsideTheListDrivesVehicleOne) {
    struct Case {
        bool stored;
        int vehicle;
        const char* line;
    };
    // The range in the text comes from the scene's own lists: 1..6 here against 1..2 in the small
    // scene.
    const Case cases[] = {
        {true, 7, "warning: Vehicle 7 is outside 1..6: using Vehicle 1"},
        {false, 0, "warning: Vehicle 0 is outside 1..6: using Vehicle 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        sd::Engine e;
        if (c.stored) e.prefs().setInt(game::keys::Vehicle, c.vehicle);
        ASSERT_TRUE(e.start("FreeMode"));
        for (int i = 0; i < 120; ++i) e.frame(kFrame);
        auto* gm = e.findBehaviour<game::FreeModeGameManager>();
        ASSERT_NE(gm, nullptr);
        sd::SceneObject* car = gm->Loader.get();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car, gm->BicycleList[0].get());
        EXPECT_TRUE(car->activeInHierarchy());
        ASSERT_NE(e.find("Spawn"), nullptr);
        EXPECT_NEAR(car->transform().position().z, e.find("Spawn")->transform().position().z, 0.5) << "still at the spawn point";
        EXPECT_EQ(gm->smoothFollowScript->target.sceneObject(), car);

        // The scene opens in the far chase view, so the first press gives the near chase and the
        // second the dashboard.
        gm->switchCameraFunction();
        gm->switchCameraFunction();  // the dashboard view shows the dashboard camera
        // Gives the newly shown dashboard camera a frame before its target is read.
        e.frame(kFrame);
        sd::SceneObject* dash = e.findByName("DashboardCamera");
        ASSERT_TRUE(dash->activeInHierarchy());
        // The lookup by class name returns a base pointer, and the cast gives null if the object
        // carries some other type.
        auto* dashCam = dynamic_cast<game::SmoothFollowCSharp*>(dash->behaviour(game::SmoothFollowCSharp::kClassName));
        ASSERT_NE(dashCam, nullptr);
        EXPECT_EQ(dashCam->target.sceneObject(), car);

        // Counted after the dashboard camera has run, so a second warning from that camera would
        // show up here.
        std::size_t outside = 0;
        for (const std::string& l : e.log().lines()) outside += l.find("is outside") != std::string::npos;
        EXPECT_EQ(outside, 1u);
        EXPECT_EQ(e.log().count(c.line), 1u);
    }
}

}  // namespace
