// Scene changes on a real engine: synchronous and asynchronous loads from scene files, surviving
// objects, and the journal of loads.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Engine.h"
#include "tests/support/EnvVar.h"
#include "tests/support/TempDir.h"

namespace {

// The counts live outside the class because Counter objects are made from scene files and may be
// gone by the time a test looks at them.
int g_wakes = 0;
int g_destroys = 0;

class Counter : public sd::Behaviour {
    SD_BEHAVIOUR(Counter)
public:
    void wake() override { ++g_wakes; }
    void onDestroy() override { ++g_destroys; }
};
SD_REGISTER_BEHAVIOUR(Counter);

constexpr float kFrame = 1.0f / 60.0f;

class Scenes : public ::testing::Test {
protected:
    // The scene files are written before the engine is built, though no scene is read until a test
    // calls start().
    void SetUp() override {
        // The counters outlive the fixture, so without this reset the exact counts expected below
        // would include those of earlier tests.
        g_wakes = g_destroys = 0;
        std::filesystem::create_directories(content.path() / "scenes");
        // Two objects with one Counter each: starting Alpha gives two wakes, and leaving it
        // destroys only AlphaThing's Counter, as Keeper is persistent.
        write("Alpha", R"({"scene":"Alpha","objects":[
            {"id":"k","name":"Keeper","persistent":true,"behaviours":[{"class":"Counter"}]},
            {"id":"a","name":"AlphaThing","behaviours":[{"class":"Counter"}]}]})");
        write("Beta", R"({"scene":"Beta","objects":[{"id":"b","name":"BetaThing","behaviours":[{"class":"Counter"}]}]})");
        sd::EngineOptions o;
        o.contentDir = content.path();
        engine = std::make_unique<sd::Engine>(o);
    }
    void write(const std::string& name, const std::string& json) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a load that follows reads the whole file.
        std::ofstream(content.path() / "scenes" / (name + ".json")) << json;
    }
    // Declared before the engine so that it is destroyed after it: the folder outlasts the engine
    // that uses it.
    sd::test::TempDir content;
    std::unique_ptr<sd::Engine> engine;
};

TEST_F(Scenes, SynchronousLoadReplacesTheSceneAtTheNextFrameAndSurvivorsStay) {
    ASSERT_TRUE(engine->start("Alpha"));
    EXPECT_EQ(g_wakes, 2);
    // This only requests the change; the next frame() carries it out, so pointers into the old
    // scene have to be looked up again after that frame.
    engine->scenes().load("Beta");
    EXPECT_EQ(engine->scenes().currentName(), "Alpha") << "nothing changes during the call";
    EXPECT_NE(engine->find("AlphaThing"), nullptr);
    engine->frame(kFrame);
    EXPECT_EQ(engine->scenes().currentName(), "Beta");
    EXPECT_EQ(engine->find("AlphaThing"), nullptr);
    EXPECT_NE(engine->find("BetaThing"), nullptr);
    EXPECT_NE(engine->find("Keeper"), nullptr) << "a persistent object survives the change";
    EXPECT_EQ(g_destroys, 1);

    // Loading the first scene again makes a second Keeper: the single-instance rule is the game's.
    engine->scenes().load("Alpha");
    engine->frame(kFrame);
    int keepers = 0;
    for (sd::SceneObject* o : engine->allObjects()) keepers += o->name() == "Keeper";
    EXPECT_EQ(keepers, 2);
    const auto& j = engine->journal();
    // Positions in the journal are compared. The Alpha entry meant here is the one from start(),
    // since the reload of Alpha comes after Beta's.
    EXPECT_LT(j.find("load Alpha sync"), j.find("load Beta sync"));
}

TEST_F(Scenes, AsynchronousLoadKeepsTheCurrentSceneRunningUntilReady) {
    ASSERT_TRUE(engine->start("Alpha"));
    // The request is journalled at once, but the switch takes two frames where a synchronous load
    // takes one.
    engine->scenes().loadAsync("Beta");
    EXPECT_GE(engine->journal().find("load Beta async"), 0);
    engine->frame(kFrame);
    EXPECT_EQ(engine->scenes().currentName(), "Alpha") << "the current scene runs on for a frame";
    engine->frame(kFrame);
    EXPECT_EQ(engine->scenes().currentName(), "Beta");
}

TEST_F(Scenes, ABadSceneFileLeavesTheCurrentSceneRunning) {
    // The text breaks off after a complete first object, so a loader that made objects while still
    // parsing would wake a Counter and fail the count below.
    write("Broken", R"({"scene":"Broken","objects":[{"id":"x","behaviours":[{"class":"Counter"}]},)");
    ASSERT_TRUE(engine->start("Alpha"));
    // Taken after the start, so Alpha's own two wakes are part of the baseline.
    const int wakes = g_wakes;
    for (const char* name : {"Broken", "Missing", "../Alpha", ""}) {
        engine->scenes().load(name);
        engine->frame(kFrame);
        EXPECT_EQ(engine->scenes().currentName(), "Alpha") << name;
    }
    EXPECT_EQ(g_wakes, wakes) << "nothing of a bad scene woke";
    EXPECT_NE(engine->find("AlphaThing"), nullptr);
    EXPECT_TRUE(engine->log().contains("Broken"));
}

// The content folder comes from the options, else from the variable the application names, else the
// source tree: the engine reads no variable of its own.
TEST_F(Scenes, TheContentFolderVariableIsTheApplicationsOwn) {
    sd::test::EnvVar variable("SD_TEST_GAME_CONTENT", content.path().c_str());
    struct Case {
        const char* variable;
        bool findsAlpha;
    };
    // The first variable stays set for all three cases, yet only the case that names it may find
    // Alpha: the name in the options decides, not the environment alone.
    for (const Case& c : {Case{"SD_TEST_GAME_CONTENT", true}, Case{"", false}, Case{"SD_TEST_UNSET_CONTENT", false}}) {
        // contentDir is left unset here, because a folder given in the options would be used
        // before the variable.
        sd::EngineOptions o;
        o.app.contentDirVariable = c.variable;
        sd::Engine e(o);
        EXPECT_EQ(e.start("Alpha"), c.findsAlpha) << "variable '" << c.variable << "'";
        if (c.findsAlpha) {
            EXPECT_EQ(e.contentDir(), content.path());
        }
    }
}

}  // namespace
