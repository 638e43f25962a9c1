// Reading behaviours by the game's own names: `field`, `expect field`, `count`, and a walk over
// every class in every scene of the game.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/ScriptFields.h"
#include "app/ScriptRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"
#include "game/foundation/SceneNames.h"
#include "tests/support/TempDir.h"

namespace {

// A behaviour with one field of each kind the printer shows.
class FieldShowcase : public sd::Behaviour {
    SD_BEHAVIOUR(FieldShowcase)
public:
    // One slot for the whole process rather than one per engine: each wake() overwrites it, so
    // what it holds depends on which run woke its scene last.
    static sd::BehaviourRef<FieldShowcase> instance;
    // The scene gives no value for count, ratio, on or label, so the expected output shows these
    // initialisers as they stand: -3 here is the "FieldShowcase.count=-3" of the first test.
    // Change both together.
    int count = -3;
    float ratio = 0.1f;
    bool on = true;
    std::string label = "GO!";
    sd::TextRef timer;
    sd::ObjectRef panel;
    // No scene sets this reference, which gives the printer its unset case, "none".
    sd::ObjectRef missing;
    sd::AudioClip click;
    std::vector<int> levels;
    // The strings given here are the names that a scene's "fields" keys and a script's Class.field
    // go by, so a member left out of this list can be neither filled from a scene nor read by a
    // script.
    void describe(sd::Fields& f) override {
        f.slot("instance", instance);
        f.field("count", count);
        f.field("ratio", ratio);
        f.field("on", on);
        f.field("label", label);
        f.field("timer", timer);
        f.field("panel", panel);
        f.field("missing", missing);
        f.field("click", click);
        f.field("levels", levels);
    }
    void wake() override { instance = this; }
};
sd::BehaviourRef<FieldShowcase> FieldShowcase::instance;
// Registration lets the scene below and the scripts find the class by its name, and also brings it
// into the last test's walk over the registry.
SD_REGISTER_BEHAVIOUR(FieldShowcase);

struct ScriptRun {
    // Starts at a value that no case expects; the runs below end with 0, 1 or 2.
    int status = -1;
    std::string out, err;
};

// Runs a script on a content folder whose first scene is `firstScene`.
ScriptRun runOn(const std::string& firstScene, const std::string& script) {
    // Declared before the engine and the runner so that it is destroyed after them: the engine's
    // content folder is this directory.
    sd::test::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine can read it. No scene name is passed on below, so the file has to be
    // called Splash.
    std::ofstream(content.path() / "scenes" / "Splash.json") << firstScene;
    sd::EngineOptions eo;
    eo.contentDir = content.path();
    sd::Engine engine(eo);
    sd::app::Options options;
    sd::app::ScriptRunner runner(engine, options, nullptr);
    std::istringstream in(script);
    std::ostringstream out, err;
    ScriptRun r;
    r.status = runner.run(in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// References go by id, not by name: "#panel" reaches the object named Pause Panel, and the output
// shows that name. Only Showcase has its fields filled in, so reading levels as [1, 20, 300] also
// proves that a script reads the first active instance, not Second.
const char* const kShowcaseScene = R"({"scene": "Splash", "objects": [
    {"id": "a", "name": "Showcase", "behaviours": [{"class": "FieldShowcase", "fields": {
        "timer": "#timer", "panel": "#panel", "click": "sounds/click.wav", "levels": [1, 20, 300]}}]},
    {"id": "b", "name": "Second", "behaviours": [{"class": "FieldShowcase"}]},
    {"id": "c", "name": "Hidden", "active": false, "behaviours": [{"class": "FieldShowcase"}]},
    {"id": "timer", "name": "Timer", "text": {"text": "01:30"}},
    {"id": "panel", "name": "Pause Panel", "active": false}]})";

TEST(ScriptFields, PrintsEachKindByItsGameName) {
    const ScriptRun r = runOn(kShowcaseScene,
                              "field FieldShowcase.instance\n"
                              "field FieldShowcase.count\n"
                              "field FieldShowcase.ratio\n"
                              "field FieldShowcase.on\n"
                              "field FieldShowcase.label\n"
                              "field FieldShowcase.timer\n"
                              "field FieldShowcase.panel\n"
                              "field FieldShowcase.missing\n"
                              "field FieldShowcase.click\n"
                              "field FieldShowcase.levels\n"
                              "field FieldShowcase.levels[1]\n"
                              "count FieldShowcase\n"
                              "count SplashController\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The slot holds the last instance woken: Second wakes after Showcase; Hidden never wakes.
    EXPECT_EQ(r.out,
              "FieldShowcase.instance=Second active\n"
              "FieldShowcase.count=-3\n"
              "FieldShowcase.ratio=0.1\n"
              "FieldShowcase.on=true\n"
              "FieldShowcase.label=\"GO!\"\n"
              "FieldShowcase.timer=\"01:30\"\n"
              "FieldShowcase.panel=Pause Panel inactive\n"
              "FieldShowcase.missing=none\n"
              "FieldShowcase.click=sounds/click.wav\n"
              "FieldShowcase.levels=[1, 20, 300]\n"
              "FieldShowcase.levels[1]=20\n"
              "FieldShowcase=2\n"
              "SplashController=0\n");
}

TEST(ScriptFields, ExpectFieldAndItsErrors) {
    struct Case {
        const char* script;
        int status;
        const char* err;
    };
    // Status 0 is a script that held, 1 an expectation that failed, 2 a line that could not be
    // carried out. Values are compared as printed, quotes included: "GO!" in quotes matches the
    // label, bare GO! ends with 1.
    const Case cases[] = {
        {"expect field FieldShowcase.label \"GO!\"\nexpect field FieldShowcase.levels[2] 300\n", 0, ""},
        {"expect field FieldShowcase.levels [1, 20, 300]\n", 0, ""},
        {"expect field FieldShowcase.levels[0] 2\n", 1, "script line 1: expected FieldShowcase.levels[0]=2, but FieldShowcase.levels[0]=1"},
        {"expect field FieldShowcase.label GO!\n", 1, "script line 1: expected FieldShowcase.label=GO!, but"},
        {"field Nobody.count\n", 2, "script line 1: unknown class 'Nobody'"},
        {"field FieldShowcase.speed\n", 2, "script line 1: class FieldShowcase has no field 'speed'"},
        {"field FieldShowcase.levels[3]\n", 2, "script line 1: class FieldShowcase has no field 'levels[3]'"},
        {"field FieldShowcase.levels[x]\n", 2, "script line 1: class FieldShowcase has no field 'levels[x]'"},
        {"field FieldShowcase\n", 2, "script line 1: expects Class.field, not 'FieldShowcase'"},
        {"field AdsManager.hours\n", 2, "script line 1: no active AdsManager"},
        {"count Nobody\n", 2, "script line 1: unknown class 'Nobody'"},
        {"expect field FieldShowcase.count\n", 2, "script line 1: expect field takes Class.field VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptRun r = runOn(kShowcaseScene, c.script);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An expected message need only begin the error output, since rfind from position 0 can
        // match nowhere else; rows ending in "but" leave the actual value open. An empty one
        // demands that nothing at all was written.
        if (*c.err)
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        else
            EXPECT_EQ(r.err, "");
    }
}

// Every behaviour class of the game prints every field, both as a fresh instance and as placed in
// each scene of the game, without an error.
TEST(ScriptFields, EveryClassOfEveryScenePrints) {
    // This engine is never started; it only lends its registry and its content folder.
    sd::Engine probe;
    for (const std::string& cls : probe.registry().classNames()) {
        SCOPED_TRACE(cls);
        auto b = probe.registry().create(cls);
        ASSERT_NE(b, nullptr);
        // Unset references and empty lists still have to print something, so an empty text counts
        // as a failure.
        for (const auto& [name, text] : sd::allFieldsDisplay(*b)) EXPECT_FALSE(text.empty()) << name;
    }
    const char* const scenes[] = {game::scenes::Splash, game::scenes::MainMenu, game::scenes::GamePlay,
                                  game::scenes::FreeMode, game::scenes::GameOverScene};
    // Scenes without a file are skipped, so this count keeps the test from passing when hardly any
    // were opened.
    int walked = 0;
    for (const char* scene : scenes) {
        if (!std::filesystem::exists(probe.contentDir() / "scenes" / (std::string(scene) + ".json"))) continue;
        SCOPED_TRACE(scene);
        sd::Engine e;
        ASSERT_TRUE(e.start(scene)) << (e.log().lines().empty() ? "" : e.log().lines().back());
        e.frame(1.0f / 60);
        ++walked;
        for (sd::SceneObject* o : e.allObjects())
            for (const auto& b : o->behaviours()) {
                // Printed before the filter below, so that inactive and duplicate instances go
                // through the printer too.
                const auto all = sd::allFieldsDisplay(*b);
                // A script names a class, not an object, so its look-up yields one instance. A
                // second one of the same class may hold other values and cannot be compared this
                // way.
                if (!b->isActiveAndEnabled() || e.findBehaviour(b->className()) != b.get()) continue;
                // The active instance reads the same through the script runner's look-up.
                for (const auto& [name, text] : all) {
                    std::string value, error;
                    // No frame runs between taking `all` and this read, so both texts describe the
                    // same state and must be equal.
                    ASSERT_TRUE(sd::app::readField(e, std::string(b->className()) + "." + name, value, error)) << error;
                    EXPECT_EQ(value, text);
                }
            }
    }
    EXPECT_GE(walked, 2) << "the splash and the main menu at least";
}

}  // namespace
