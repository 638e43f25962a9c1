// Scene files through the real engine: bad data is refused whole with a precise error, good data
// builds every component and field kind, prefabs and includes expand, copies remap references.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"
#include "engine/core/SceneLoader.h"

namespace {

using namespace sd;
namespace fs = std::filesystem;

// Serves as the far end of references and bindings: probes point at it through a BehaviourRef,
// buttons call its Hello, and the checkpoint prefab carries one so that a reference inside a
// prefab can be followed.
class LoaderTarget : public Behaviour {
    SD_BEHAVIOUR(LoaderTarget)
public:
    int hits = 0;
    ObjectRef flag;
    // The strings given here are the keys a scene file writes under "fields", and they are
    // case-sensitive names in their own right. Renaming one breaks the JSON in the tests even
    // though the C++ still compiles.
    void describe(Fields& f) override {
        f.field("hits", hits);
        f.field("flag", flag);
    }
    void Hello() { ++hits; }
    // A binding in a scene finds a method by the string added here, not by its C++ name. The copy
    // test's second onClick entry names "Hello", so dropping this line would have that scene
    // refused.
    static void methods(Methods<LoaderTarget>& m) { m.add("Hello", &LoaderTarget::Hello); }
};
SD_REGISTER_BEHAVIOUR(LoaderTarget);

// A plain struct, not a Behaviour: its non-virtual describe is enough for it to be an element of a
// described vector. Its fields then get paths through the index, such as levels[0].levelTime, both
// in errors and in display.
struct LevelRecord {
    std::string levelno;
    TransformRef startPoint;
    std::vector<TransformRef> checkPoints;
    TransformRef EndPoint;
    float levelTime = 0;
    void describe(Fields& f) {
        f.field("levelno", levelno);
        f.field("startPoint", startPoint);
        f.field("checkPoints", checkPoints);
        f.field("EndPoint", EndPoint);
        f.field("levelTime", levelTime);
    }
};

// The enumerators count from 0 with no gaps, because the name table below is matched to them by
// position.
enum class Mode { Easy, Hard, Insane };
// Must keep the order and length of Mode. "Insane" is entry 2 and reads back as Mode::Insane; the
// number 3 lies just past the end and is refused as out of range, and "Medium" matches no entry.
constexpr const char* kModeNames[] = {"Easy", "Hard", "Insane"};

// Every field kind the game's behaviours use.
class LoaderProbe : public Behaviour {
    SD_BEHAVIOUR(LoaderProbe)
public:
    // Shared by every probe in the process and not reset between tests, so a test takes the value
    // before it acts and compares with the difference, not with a fixed number.
    static inline int wakes = 0;
    static inline int enables = 0;
    static inline int disables = 0;
    // Holds the last probe object that woke. It is static, so it belongs to the class and a scene
    // file may not set it; describe declares it as a slot for that reason.
    static inline ObjectRef instance;

    // The starting values are chosen to be recognisable: a field missing from the JSON must still
    // hold the value given here after loading. The display test relies on the same rule for tiny,
    // big and flag, which its scene leaves out.
    int count = 7;
    float speed = 1.5f;
    float tiny = 0.1f;
    float big = 1e20f;
    bool flag = false;
    std::string label = "x";
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Colour tint{1, 1, 1, 1};
    AudioClip click;
    Curve curve;
    Mode mode = Mode::Easy;
    ObjectRef panel;
    // Stays empty throughout: the full scene sets it to an explicit null, the display scene leaves
    // it out and expects "none".
    ObjectRef missing;
    TextRef timer;
    ImageRef image;
    ButtonRef button;
    ToggleRef toggle;
    CameraRef camera;
    MeshFilterRef mesh;
    AudioSourceRef source;
    RigidBodyRef body;
    TransformRef spot;
    BehaviourRef<LoaderTarget> target;
    std::vector<int> numbers;
    std::vector<ObjectRef> objects;
    std::vector<LevelRecord> levels;
    // A fixed array takes up to its own length. [9, 8] fills the first two elements and leaves the
    // third at 0, while [1, 2, 3, 4] is refused with "at most 3".
    float fixed[3] = {0, 0, 0};
    // Left out of describe on purpose of the checks: neither scene data nor a display reaches it,
    // so a value other than -1 can come only from a call to Play.
    int played = -1;

    // The order of these calls is the order in which the fields are listed. The display test
    // expects count first and instance last, so new fields belong between them.
    void describe(Fields& f) override {
        f.field("count", count);
        f.field("speed", speed);
        f.field("tiny", tiny);
        f.field("big", big);
        f.field("flag", flag);
        f.field("label", label);
        f.field("v2", v2);
        f.field("v3", v3);
        f.field("tint", tint);
        f.field("click", click);
        f.field("curve", curve);
        // The name table goes along with the value, which lets the file write "Insane" and the
        // display show "Hard" instead of a number.
        f.field("mode", mode, kModeNames);
        f.field("panel", panel);
        f.field("missing", missing);
        f.field("timer", timer);
        f.field("image", image);
        f.field("button", button);
        f.field("toggle", toggle);
        f.field("camera", camera);
        f.field("mesh", mesh);
        f.field("source", source);
        f.field("body", body);
        f.field("spot", spot);
        f.field("target", target);
        f.field("numbers", numbers);
        f.field("objects", objects);
        f.field("levels", levels);
        f.field("fixed", fixed);
        // Declared with slot, not field: the value can be displayed like the others, but a scene
        // file that tries to set "instance" gets an error about a static instance slot.
        f.slot("instance", instance);
    }
    // Runs when the object first becomes active in the hierarchy, not when it is built, which is
    // what the hidden-object test measures. With several probes the one that wakes last owns the
    // static slot.
    void wake() override {
        ++wakes;
        instance = &object();
    }
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
    // The int parameter decides how a binding's text argument is read: "3" arrives as 3, and
    // "three" makes the whole scene fail at load, before a click could happen.
    void Play(int n) { played = n; }
    // Needs no body: it is there so that a toggle's onValueChanged has a method taking a bool to
    // name.
    void SetOn(bool) {}
    // Only methods added here can be named by a binding. "Jump" in the bad cases is refused
    // because it is not in this list.
    static void methods(Methods<LoaderProbe>& m) {
        m.add("Play", &LoaderProbe::Play);
        m.add("SetOn", &LoaderProbe::SetOn);
    }
};
SD_REGISTER_BEHAVIOUR(LoaderProbe);

// Creates the parent directories first, since an ofstream does not. Binary mode keeps line ends as
// given, and the temporary stream closes at the end of the statement, so the file is complete when
// the function returns.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A content directory of its own, with the included files the tests use.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Numbers the tests within one process, while the process id in the path separates test
        // programs running at once. Process 4711 would use sd_loader_4711_0, then
        // sd_loader_4711_1, so no test sees another's files.
        static std::atomic<int> serial{0};
        content_ = fs::temp_directory_path() /
                   ("sd_loader_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(content_ / "scenes");
        // A two-object prefab whose root refers to its own child by "#flag". Each instance has to
        // turn that into its own flag, which makes this file the test piece for references inside
        // prefabs. The values hits 1 and height 3 are what an instance shows when it overrides
        // nothing.
        writeFile(content_ / "scenes/prefabs/checkpoint.json", R"({
          "prefabs": { "checkpoint": [
            { "id": "root", "name": "CheckPoint", "tag": "CheckPoint", "collider": { "isTrigger": true },
              "behaviours": [ { "class": "LoaderTarget", "fields": { "hits": 1, "flag": "#flag" } } ] },
            { "id": "flag", "name": "Flag", "parent": "#root", "transform": { "position": [0, 3, 0] } } ] } })");
        writeFile(content_ / "scenes/shared/hud.json", R"({ "objects": [ { "id": "hud", "name": "Hud", "text": { "text": "HUD" } } ] })");
        // Two files that include each other. Starting from cycle_a, the loop closes at the include
        // written in cycle_b, so the error is expected to name cycle_b.json and not the scene that
        // was being loaded.
        writeFile(content_ / "scenes/cycle_a.json", R"({ "include": ["cycle_b.json"] })");
        writeFile(content_ / "scenes/cycle_b.json", R"({ "include": ["cycle_a.json"] })");
        EngineOptions options;
        // Has to be set before the engine is made, because the options are handed over in the
        // constructor. Includes and scene names are then looked up under this test's own
        // directory.
        options.contentDir = content_;
        engine_ = std::make_unique<Engine>(options);
    }
    // The engine goes first, so nothing of it is still alive when its content directory
    // disappears. The error_code form of remove_all reports a failure through ec instead of
    // throwing out of the teardown.
    void TearDown() override {
        engine_.reset();
        std::error_code ec;
        fs::remove_all(content_, ec);
    }

    // Searches by the object's name, not by its id in the file: the scenes give the id "probe" and
    // the name "Probe", and it is the second that counts here.
    LoaderProbe& probe(std::string_view name) {
        SceneObject* o = engine_->findByName(name);
        EXPECT_NE(o, nullptr) << name;
        LoaderProbe* p = o ? o->get<LoaderProbe>() : nullptr;
        EXPECT_NE(p, nullptr) << name;
        return *p;
    }

    fs::path content_;
    std::unique_ptr<Engine> engine_;
};

// A bad scene starts with a probe that would wake if anything were built before the error.
std::string badScene(const std::string& objects, const std::string& extraTop = "") {
    // Both parts are pasted in as raw JSON. extraTop must end with its own comma because "objects"
    // follows it; objects must have none at either end, since the joining comma is added here when
    // the string is not empty. "plain" has no components, which makes it the wrong target for any
    // typed reference.
    return R"({ "scene": "Bad", )" + extraTop + R"( "objects": [ { "id": "probe", "name": "BadProbe",
               "behaviours": [ { "class": "LoaderProbe" } ] }, { "id": "plain", "name": "Plain" } )" +
           (objects.empty() ? "" : ", " + objects) + "] }";
}

// file, object and field must match the error exactly, while fragment need only occur somewhere in
// the message. object is empty where the fault lies outside any object, as in malformed JSON or a
// bad include.
struct BadCase {
    const char* what;
    std::string json;
    const char* file;
    const char* object;
    const char* field;
    const char* fragment;
};

// Prefabs of a root and `width` children each an instance of the prefab below, `depth` levels deep,
// and one instance of the top in the scene: about width^depth objects from a few hundred bytes.
std::string nestedPrefabs(int width, int depth, const std::string& leaf = R"({ "name": "Leaf" })") {
    // p0 holds just the leaf. Each higher level adds one holder and width copies of the level
    // below, so the count follows n = 1 + width * n: with width 10 that is 1, 11, 111 and, at
    // depth 9, 1111111111.
    std::string prefabs = R"("prefabs": { "p0": [ )" + leaf + " ]";
    for (int level = 1; level <= depth; ++level) {
        prefabs += ", \"p" + std::to_string(level) + R"(": [ { "id": "root", "name": "Holder" })";
        // The ids c0, c1 and so on keep the children distinct within one prefab. Each hangs under
        // this level's root and names the prefab one level down, so no prefab contains itself.
        for (int i = 0; i < width; ++i)
            prefabs += R"(, { "id": "c)" + std::to_string(i) + R"(", "parent": "#root", "prefab": "p)" +
                       std::to_string(level - 1) + "\" }";
        prefabs += " ]";
    }
    // Only the topmost prefab is placed in the scene, under the id "top". The expansion is
    // therefore charged to that one object, and the size cases expect the error at its "prefab"
    // field.
    return R"({ "scene": "Bad", )" + prefabs + R"( }, "objects": [ { "id": "probe", "name": "BadProbe",
               "behaviours": [ { "class": "LoaderProbe" } ] }, { "id": "top", "prefab": "p)" +
           std::to_string(depth) + R"(" } ] })";
}

TEST_F(SceneLoaderTest, BadScenesAreRefusedWholeWithFileObjectAndField) {
    // Ends just before the value of "fields". Each case supplies that object and then closes the
    // behaviour, the array and the object itself, which is what the trailing "} } ] }" is for.
    const std::string probeWith = R"({ "id": "p2", "behaviours": [ { "class": "LoaderProbe", "fields": )";
    // Some rows sit right at a limit. 3000000000 exceeds the int maximum of 2147483647;
    // 18446744073709551615 does not even fit a signed 64-bit number and must still give the 32-bit
    // message. The thousand-wide prefab at depth 2 makes 1 + 1000 * 1001 = 1001001 objects. The
    // last row has only 151 objects, but 150 names of 2 MiB come to 300 MiB, so the limit on data
    // has to catch what the limit on objects lets through.
    const std::vector<BadCase> cases = {
        {"malformed JSON", "{\n \"objects\": [\n  {\"id\": \"a\",, }\n ]}", "bad.json", "", "", "malformed JSON at line 3"},
        {"duplicate key", R"({ "objects": [ { "id": "a", "id": "b" } ] })", "bad.json", "", "", "\"id\" appears twice"},
        {"unknown top key", R"({ "objcts": [] })", "bad.json", "", "objcts", "unknown top-level key"},
        {"unknown class", badScene(R"({ "id": "a", "behaviours": [ { "class": "Nope" } ] })"), "bad.json", "a",
         "behaviours[0].class", "unknown behaviour class 'Nope'"},
        {"unknown component", badScene(R"({ "id": "a", "txt": {} })"), "bad.json", "a", "txt", "unknown component"},
        {"unknown component field", badScene(R"({ "id": "a", "text": { "colour": [1,1,1], "size": 3 } })"), "bad.json",
         "a", "text.size", "unknown field"},
        {"missing reference", badScene(probeWith + R"({ "panel": "#ghost" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.panel", "no object with id 'ghost'"},
        {"bare id as reference", badScene(probeWith + R"({ "panel": "plain" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.panel", "\"#id\""},
        {"text ref without text", badScene(probeWith + R"({ "timer": "#plain" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.timer", "'#plain' has no text"},
        {"behaviour ref without class", badScene(probeWith + R"({ "target": "#plain" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.target", "has no behaviour LoaderTarget"},
        {"wrong field type", badScene(probeWith + R"({ "count": "seven" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.count", "expects an integer"},
        {"int out of range", badScene(probeWith + R"({ "count": 3000000000 } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.count", "32-bit"},
        {"int beyond 64 bits", badScene(probeWith + R"({ "count": 18446744073709551615 } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.count", "32-bit"},
        {"JSON nested too deep", badScene(probeWith + R"({ "numbers": )" + std::string(100, '[') + std::string(100, ']') + " } } ] }"),
         "bad.json", "", "", "nested more than"},
        {"fraction for int", badScene(probeWith + R"({ "count": 1.5 } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.count", "fractional"},
        {"unknown field", badScene(probeWith + R"({ "cuont": 1 } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.cuont", "unknown field"},
        {"static slot from data", badScene(probeWith + R"({ "instance": "#plain" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.instance", "static instance slot"},
        {"unknown field in record", badScene(probeWith + R"({ "levels": [ { "levelTim": 3 } ] } } ] })"), "bad.json",
         "p2", "behaviours[0].fields.levels[0].levelTim", "unknown field"},
        {"bad element in array", badScene(probeWith + R"({ "numbers": [1, "x"] } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.numbers[1]", "expects an integer"},
        {"too many for a fixed array", badScene(probeWith + R"({ "fixed": [1, 2, 3, 4] } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.fixed", "at most 3"},
        {"bad enum name", badScene(probeWith + R"({ "mode": "Medium" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.mode", "unknown value \"Medium\""},
        {"enum index out of range", badScene(probeWith + R"({ "mode": 3 } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.mode", "out of range"},
        {"absolute sound path", badScene(probeWith + R"({ "click": "/etc/passwd" } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.click", "absolute"},
        {"sound path leaving content", badScene(probeWith + R"({ "click": "sounds/../../x.wav" } } ] })"), "bad.json",
         "p2", "behaviours[0].fields.click", "\"..\""},
        {"curve key too short", badScene(probeWith + R"({ "curve": [[0, 1], [0.5]] } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.curve[1]", "[time, value]"},
        {"curve keys out of order", badScene(probeWith + R"({ "curve": [[1, 1], [0, 2]] } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.curve[1]", "time order"},
        {"vector of wrong length", badScene(probeWith + R"({ "v3": [1, 2] } } ] })"), "bad.json", "p2",
         "behaviours[0].fields.v3", "[x, y, z]"},
        {"duplicate id", badScene(R"({ "id": "plain" })"), "bad.json", "plain", "id", "duplicate id"},
        {"parent cycle", badScene(R"({ "id": "a", "parent": "#b" }, { "id": "b", "parent": "a" })"), "bad.json", "a",
         "parent", "parent cycle"},
        {"missing parent", badScene(R"({ "id": "a", "parent": "#nobody" })"), "bad.json", "a", "parent",
         "no object with id 'nobody'"},
        {"layer out of range", badScene(R"({ "id": "a", "layer": 32 })"), "bad.json", "a", "layer", "0..31"},
        {"persistent child", badScene(R"({ "id": "a", "parent": "#plain", "persistent": true })"), "bad.json", "a",
         "persistent", "root"},
        {"unknown button method",
         badScene(R"({ "id": "a", "button": { "onClick": [ { "target": "#probe", "class": "LoaderProbe", "method": "Jump" } ] } })"),
         "bad.json", "a", "button.onClick[0].method", "has no method 'Jump'"},
        {"button target without the class",
         badScene(R"({ "id": "a", "button": { "onClick": [ { "target": "#plain", "class": "LoaderProbe", "method": "Play", "arg": "1" } ] } })"),
         "bad.json", "a", "button.onClick[0].target", "has no behaviour LoaderProbe"},
        {"button argument that does not parse",
         badScene(R"({ "id": "a", "button": { "onClick": [ { "target": "#probe", "class": "LoaderProbe", "method": "Play", "arg": "three" } ] } })"),
         "bad.json", "a", "button.onClick[0].arg", "cannot take \"three\""},
        {"unknown mesh shape", badScene(R"({ "id": "a", "mesh": { "shape": "donut" } })"), "bad.json", "a",
         "mesh.shape", "unknown shape"},
        {"mesh index outside", badScene(R"({ "id": "a", "mesh": { "vertices": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 3] } })"),
         "bad.json", "a", "mesh.indices[2]", "outside"},
        {"mesh texture coordinates short of the vertices",
         badScene(R"({ "id": "a", "mesh": { "vertices": [[0,0,0],[1,0,0],[0,1,0]], "uvs": [[0,0],[1,0]], "indices": [0, 1, 2] } })"),
         "bad.json", "a", "mesh.uvs", "one texture coordinate per vertex"},
        {"include not found", badScene("", R"("include": ["prefabs/nothere.json"],)"), "bad.json", "", "include[0]",
         "not found"},
        {"include leaving scenes", badScene("", R"("include": ["../secret.json"],)"), "bad.json", "", "include[0]", "\"..\""},
        {"include cycle", badScene("", R"("include": ["cycle_a.json"],)"), "cycle_b.json", "", "include[0]", "include cycle"},
        {"unknown prefab", badScene(R"({ "id": "cp", "prefab": "chekpoint" })", R"("include": ["prefabs/checkpoint.json"],)"),
         "bad.json", "cp", "prefab", "unknown prefab 'chekpoint'"},
        {"prefab override of a missing object",
         badScene(R"({ "id": "cp", "prefab": "checkpoint", "overrides": { "flg": { "active": false } } })",
                  R"("include": ["prefabs/checkpoint.json"],)"),
         "bad.json", "cp", "overrides.flg", "no object with id 'flg'"},
        {"prefab override with a bad field",
         badScene(R"({ "id": "cp", "prefab": "checkpoint", "fields": { "LoaderTarget": { "hits": "many" } } })",
                  R"("include": ["prefabs/checkpoint.json"],)"),
         "bad.json", "cp", "behaviours[0].fields.hits", "expects an integer"},
        {"nested prefabs asking for 10^9 objects", nestedPrefabs(10, 9), "bad.json", "top", "prefab",
         "the scene would expand to more than 200000 objects (this instance alone makes 1111111111)"},
        {"a prefab of a thousand objects a thousand times", nestedPrefabs(1000, 2), "bad.json", "top", "prefab",
         "more than 200000 objects"},
        {"few objects with much data", nestedPrefabs(150, 1, R"({ "name": ")" + std::string(2 << 20, 'x') + "\" }"),
         "bad.json", "top", "prefab", "more than 256 MB of data"},
    };

    // A good scene must be running first; otherwise there would be nothing to show that a refused
    // load leaves the current scene alone. It holds exactly one object, which the loop counts on.
    ASSERT_TRUE(engine_->loadSceneText(
        R"({ "scene": "Good", "objects": [ { "id": "keeper", "name": "Keeper", "behaviours": [ { "class": "LoaderProbe" } ] } ] })"));
    // Taken after the good scene has loaded, because Keeper's own probe has already woken and been
    // enabled by then. From here on the three counters must not move at all.
    const int wakes = LoaderProbe::wakes, enables = LoaderProbe::enables, disables = LoaderProbe::disables;

    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so text left by an earlier failure cannot satisfy a later
        // check.
        SceneError error;
        // The last argument is the name the error reports for this text; no such file exists on
        // disk. Errors found inside an included file carry that file's name instead.
        EXPECT_FALSE(engine_->loadSceneText(c.json, &error, "bad.json"));
        EXPECT_EQ(error.file, c.file);
        EXPECT_EQ(error.object, c.object);
        EXPECT_EQ(error.field, c.field);
        EXPECT_NE(error.message.find(c.fragment), std::string::npos) << error.describe();
        // The previous scene runs on, untouched; nothing of the bad one was built or woke.
        EXPECT_EQ(engine_->scenes().currentName(), "Good");
        EXPECT_NE(engine_->findByName("Keeper"), nullptr);
        EXPECT_EQ(engine_->findByName("BadProbe"), nullptr);
        // One object means Keeper alone. This also catches a stray "Plain" or any unnamed object
        // that the two name lookups would miss.
        EXPECT_EQ(engine_->allObjects().size(), 1u);
        EXPECT_EQ(LoaderProbe::wakes, wakes);
        EXPECT_EQ(LoaderProbe::enables, enables);
        // A change here would mean Keeper had been switched off on the way, for example by
        // clearing the old scene before the new one was known to be good.
        EXPECT_EQ(LoaderProbe::disables, disables);
    }
}

TEST_F(SceneLoaderTest, ErrorDescriptionNamesFileObjectAndField) {
    // The initialisers follow the member order: file, object, field, message.
    SceneError e{"GamePlay.json", "hud", "behaviours[0].fields.levels[2].EndPoint", "no object with id 'x'"};
    EXPECT_EQ(e.describe(), "GamePlay.json: object 'hud': field 'behaviours[0].fields.levels[2].EndPoint': no object with id 'x'");
    // An empty object or field drops out together with its label and colon, leaving no gap in the
    // line.
    EXPECT_EQ((SceneError{"a.json", "", "", "bad"}).describe(), "a.json: bad");
}

// One scene that uses every component and field kind, with several spellings on purpose. The clip
// path "./sounds//click.wav" must come out tidied; "parent" is written both as "#root" and as
// "root"; tint has three numbers and fixed has two; references point to objects defined further
// down. A curve key is either [time, value] or also carries its in and out tangents.
const char* kFullScene = R"({ "scene": "Everything", "objects": [
  { "id": "root", "name": "Root", "tag": "Player", "layer": 8, "persistent": false,
    "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
    "audio": { "clip": "./sounds//click.wav", "volume": 0.5, "loop": true },
    "rigidbody": { "mass": 1200, "isKinematic": true },
    "collider": { "shape": "Sphere", "radius": 2, "isTrigger": true },
    "mesh": { "shape": "box", "size": [2, 1, 4] },
    "renderer": { "colour": [1, 0, 0, 1], "castShadows": false },
    "behaviours": [ { "class": "LoaderProbe", "fields": {
        "count": -12, "speed": 2.25, "flag": true, "label": "hello", "v2": [1, 2], "v3": [3, 4, 5],
        "tint": [0.5, 0.25, 1], "click": "sounds/click.wav", "curve": [[0, 0], [1, 10, 1, 2]], "mode": "Insane",
        "panel": "#panel", "missing": null, "timer": "#timer", "image": "#panel", "button": "#play", "toggle": "#sound",
        "camera": "#cam", "mesh": "#root", "source": "#root", "body": "#root", "spot": "#cam", "target": "#play",
        "numbers": [1, 2, 3], "objects": ["#panel", null, "#cam"], "fixed": [9, 8],
        "levels": [ { "levelno": "1", "checkPoints": ["#cam", "#panel"], "EndPoint": "#timer", "levelTime": 90 } ] } } ] },
  { "id": "panel", "name": "Panel", "parent": "#root", "active": false, "image": { "colour": [0, 0, 0, 0.5] },
    "rect": { "anchor": [0, 1], "size": [200, 50], "stretch": true } },
  { "id": "timer", "name": "Timer", "parent": "root", "text": { "text": "90Sec", "fontSize": 32, "align": "Right" } },
  { "id": "play", "name": "Play", "button": { "label": "PLAY", "onClick": [
      { "target": "#root", "class": "LoaderProbe", "method": "Play", "arg": "3" } ] },
    "behaviours": [ { "class": "LoaderTarget", "enabled": false } ] },
  { "id": "sound", "name": "Sound", "toggle": { "isOn": true, "onValueChanged": [
      { "target": "#root", "class": "LoaderProbe", "method": "SetOn" } ] } },
  { "id": "cam", "name": "Cam", "camera": { "fieldOfView": 50, "layerCullDistances": [0, 0, 0, 150] },
    "light": { "intensity": 0.8 } },
  { "id": "tri", "name": "Tri", "mesh": { "vertices": [[0,0,0],[1,0,0],[0,1,0]], "uvs": [[0,0],[2,0],[0,3]],
    "indices": [0, 1, 2] }, "renderer": { "material": "asphalt" } }
] })";

TEST_F(SceneLoaderTest, EveryComponentAndFieldKindIsBuiltFromData) {
    SceneError error;
    ASSERT_TRUE(engine_->loadSceneText(kFullScene, &error)) << error.describe();
    EXPECT_EQ(engine_->scenes().currentName(), "Everything");

    SceneObject* root = engine_->findByName("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 8);
    EXPECT_FLOAT_EQ(root->transform().localPosition().y, 2);
    EXPECT_NEAR(root->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(root->transform().localScale().z, 2);
    ASSERT_NE(root->audio(), nullptr);
    // The file says "./sounds//click.wav". The path is stored in its plain form, so the two
    // spellings of one sound compare as equal.
    EXPECT_EQ(root->audio()->clip.name, "sounds/click.wav");
    EXPECT_FLOAT_EQ(root->audio()->volume, 0.5f);
    EXPECT_TRUE(root->audio()->loop);
    ASSERT_NE(root->rigidBody(), nullptr);
    EXPECT_FLOAT_EQ(root->rigidBody()->mass, 1200);
    EXPECT_TRUE(root->rigidBody()->isKinematic);
    ASSERT_NE(root->collider(), nullptr);
    EXPECT_EQ(root->collider()->shape, ColliderShape::Sphere);
    EXPECT_TRUE(root->collider()->isTrigger);
    // The filter is tested before its mesh is read, so an object without a mesh component fails
    // the assertion instead of crashing the program.
    ASSERT_TRUE(root->meshFilter() && root->meshFilter()->mesh);
    EXPECT_FALSE(root->meshFilter()->mesh->vertices.empty());
    ASSERT_NE(root->meshRenderer(), nullptr);
    EXPECT_FALSE(root->meshRenderer()->castShadows);

    // Children come in file order, and the inactive panel is counted like any other. The size is
    // asserted first because the next two lines index into the list.
    ASSERT_EQ(root->childCount(), 2);
    SceneObject* panel = root->child(0);
    SceneObject* timer = root->child(1);
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(timer->name(), "Timer");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(panel->uiRect()->stretch);
    EXPECT_FLOAT_EQ(panel->image()->colour.a, 0.5f);
    EXPECT_EQ(timer->text()->text, "90Sec");
    EXPECT_EQ(timer->text()->align, TextAlign::Right);

    SceneObject* play = engine_->findByName("Play");
    ASSERT_EQ(play->button()->onClick.size(), 1u);
    // A reference into the button's own list, so it holds only while that list and the scene stay
    // as they are. It is used again below to make the call.
    const MethodBinding& click = play->button()->onClick[0];
    EXPECT_EQ(click.target.get(), root);
    EXPECT_EQ(click.method, "Play");
    EXPECT_TRUE(click.hasArg);
    // The behaviour is switched off in the data but still exists, and the probe's reference to it
    // must resolve all the same.
    EXPECT_FALSE(play->get<LoaderTarget>()->enabled());
    SceneObject* sound = engine_->findByName("Sound");
    EXPECT_TRUE(sound->toggle()->isOn);
    EXPECT_EQ(sound->toggle()->onValueChanged[0].target.get(), root);
    SceneObject* cam = engine_->findByName("Cam");
    EXPECT_FLOAT_EQ(cam->camera()->fieldOfView, 50);
    // The list is indexed by layer: the fourth number, 150, belongs to layer 3.
    EXPECT_FLOAT_EQ(cam->camera()->layerCullDistances[3], 150);
    EXPECT_FLOAT_EQ(cam->light()->intensity, 0.8f);
    SceneObject* tri = engine_->findByName("Tri");
    EXPECT_EQ(tri->meshFilter()->mesh->indices.size(), 3u);
    // The data gives vertices, texture coordinates and indices but no normals, so the three found
    // here were worked out during loading.
    EXPECT_EQ(tri->meshFilter()->mesh->normals.size(), 3u);
    ASSERT_EQ(tri->meshFilter()->mesh->uvs.size(), 3u);
    EXPECT_FLOAT_EQ(tri->meshFilter()->mesh->uvs[2].y, 3);
    EXPECT_EQ(tri->meshRenderer()->material, "asphalt");

    // The binding calls the right behaviour with its argument.
    EXPECT_TRUE(invokeBinding(*engine_, click));
    LoaderProbe& p = *root->get<LoaderProbe>();
    // The "3" from the file has become an int on its way through the binding, and the call reached
    // Root's probe.
    EXPECT_EQ(p.played, 3);

    // Fields read back.
    EXPECT_EQ(p.count, -12);
    EXPECT_FLOAT_EQ(p.speed, 2.25f);
    EXPECT_FLOAT_EQ(p.tiny, 0.1f);  // absent: the constructor's value
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "hello");
    EXPECT_EQ(p.v2, Vec2(1, 2));
    EXPECT_EQ(p.v3, Vec3(3, 4, 5));
    EXPECT_FLOAT_EQ(p.tint.g, 0.25f);
    // Only three colour numbers are given, and alpha is then 1, fully opaque.
    EXPECT_FLOAT_EQ(p.tint.a, 1);
    EXPECT_EQ(p.click.name, "sounds/click.wav");
    ASSERT_EQ(p.curve.keys.size(), 2u);
    // From the four-number key [1, 10, 1, 2]: the third is the tangent coming in, the fourth the
    // one going out. Exchanging them would still load but bend the curve differently.
    EXPECT_FLOAT_EQ(p.curve.keys[1].inTangent, 1);
    EXPECT_FLOAT_EQ(p.curve.keys[1].outTangent, 2);
    EXPECT_EQ(p.mode, Mode::Insane);
    EXPECT_EQ(p.panel.get(), panel);
    EXPECT_FALSE(p.missing);
    // A typed reference resolves to the component itself, not to its object, though the file
    // writes the same "#id" form for both.
    EXPECT_EQ(p.timer.get(), timer->text());
    EXPECT_EQ(p.image.get(), panel->image());
    EXPECT_EQ(p.button.get(), play->button());
    EXPECT_EQ(p.toggle.get(), sound->toggle());
    EXPECT_EQ(p.camera.get(), cam->camera());
    EXPECT_EQ(p.mesh.get(), root->meshFilter());
    EXPECT_EQ(p.source.get(), root->audio());
    EXPECT_EQ(p.body.get(), root->rigidBody());
    EXPECT_EQ(p.spot.get(), &cam->transform());
    EXPECT_EQ(p.target.get(), play->get<LoaderTarget>());
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p.objects.size(), 3u);
    EXPECT_EQ(p.objects[0].get(), panel);
    EXPECT_FALSE(p.objects[1]);
    EXPECT_EQ(p.objects[2].get(), cam);
    EXPECT_FLOAT_EQ(p.fixed[0], 9);
    // The file gave two numbers for three places; the last keeps the value it was constructed
    // with.
    EXPECT_FLOAT_EQ(p.fixed[2], 0);
    ASSERT_EQ(p.levels.size(), 1u);
    EXPECT_EQ(p.levels[0].levelno, "1");
    // The record in the file leaves startPoint out, so a missing field inside a nested record
    // keeps its default, as it does at the top level.
    EXPECT_FALSE(p.levels[0].startPoint);
    ASSERT_EQ(p.levels[0].checkPoints.size(), 2u);
    EXPECT_EQ(p.levels[0].checkPoints[1].sceneObject(), panel);
    // The record stores a transform, so sceneObject() is used to get back to the object the id
    // named.
    EXPECT_EQ(p.levels[0].EndPoint.sceneObject(), timer);
    EXPECT_FLOAT_EQ(p.levels[0].levelTime, 90);
}

TEST_F(SceneLoaderTest, HiddenObjectsWakeOnlyWhenShown) {
    const int wakes = LoaderProbe::wakes;
    ASSERT_TRUE(engine_->loadSceneText(R"({ "objects": [
        { "id": "a", "name": "A", "behaviours": [ { "class": "LoaderProbe" } ] },
        { "id": "b", "name": "B", "active": false, "behaviours": [ { "class": "LoaderProbe" } ] },
        { "id": "c", "name": "C", "parent": "#b", "behaviours": [ { "class": "LoaderProbe" } ] } ] })"));
    // Only A has woken. B is inactive itself, and C is active on its own account but sits under B,
    // which hides it too.
    EXPECT_EQ(LoaderProbe::wakes, wakes + 1);
    // Showing the parent wakes the whole visible branch before the call returns. B and C add two
    // to A's one, hence the three below.
    engine_->findByName("B")->setActive(true);
    EXPECT_EQ(LoaderProbe::wakes, wakes + 3);
}

TEST_F(SceneLoaderTest, IncludesAndPrefabsExpandWithOverrides) {
    SceneError error;
    // Instance cp1 changes a field by class name, cp2 changes an inner object by its id within the
    // prefab. The id of an instance stands for the prefab's root, and "#cp2/flag" reaches an
    // object inside it. The hud comes from the second include and can be referred to like one of
    // the scene's own.
    ASSERT_TRUE(engine_->loadSceneText(R"({ "scene": "Track", "include": ["prefabs/checkpoint.json", "shared/hud.json"],
      "objects": [
        { "id": "level1", "name": "Level1" },
        { "id": "cp1", "prefab": "checkpoint", "parent": "#level1", "transform": { "position": [0, 0, 40] },
          "fields": { "LoaderTarget": { "hits": 5 } } },
        { "id": "cp2", "prefab": "checkpoint", "parent": "level1", "name": "Last CheckPoint",
          "overrides": { "flag": { "name": "Flag2", "active": false } } },
        { "id": "probe", "name": "Probe", "behaviours": [ { "class": "LoaderProbe", "fields": {
            "panel": "#cp2/flag", "timer": "#hud", "levels": [ { "checkPoints": ["#cp1", "#cp2"] } ] } } ] } ] })",
                                       &error))
        << error.describe();

    SceneObject* level = engine_->findByName("Level1");
    ASSERT_EQ(level->childCount(), 2);
    SceneObject* cp1 = level->child(0);
    SceneObject* cp2 = level->child(1);
    // An instance that gives no name keeps the one from the prefab; cp2 gives its own.
    EXPECT_EQ(cp1->name(), "CheckPoint");
    EXPECT_EQ(cp2->name(), "Last CheckPoint");
    EXPECT_EQ(cp1->tag(), "CheckPoint");
    EXPECT_TRUE(cp1->collider()->isTrigger);
    EXPECT_FLOAT_EQ(cp1->transform().localPosition().z, 40);
    // The transform written for cp1 must not leak into the prefab, or cp2 would stand at 40 as
    // well.
    EXPECT_FLOAT_EQ(cp2->transform().localPosition().z, 0);

    // Each instance's references point into that instance.
    LoaderTarget* t1 = cp1->get<LoaderTarget>();
    LoaderTarget* t2 = cp2->get<LoaderTarget>();
    EXPECT_EQ(t1->hits, 5);
    // Still the prefab's value: the 5 set for cp1 applies to that instance alone.
    EXPECT_EQ(t2->hits, 1);
    ASSERT_EQ(cp1->childCount(), 1);
    ASSERT_EQ(cp2->childCount(), 1);
    EXPECT_EQ(t1->flag.get(), cp1->child(0));
    EXPECT_EQ(t2->flag.get(), cp2->child(0));
    EXPECT_EQ(cp1->child(0)->name(), "Flag");
    EXPECT_TRUE(cp1->child(0)->activeSelf());
    EXPECT_EQ(cp2->child(0)->name(), "Flag2");
    EXPECT_FALSE(cp2->child(0)->activeSelf());
    // The override changed the name and the active state of this flag. Its height of 3 comes from
    // the prefab, so an override is merged into the object and does not replace it.
    EXPECT_FLOAT_EQ(cp2->child(0)->transform().localPosition().y, 3);

    LoaderProbe& p = probe("Probe");
    EXPECT_EQ(p.panel.get(), cp2->child(0));
    EXPECT_EQ(p.timer->text, "HUD");
    ASSERT_EQ(p.levels.at(0).checkPoints.size(), 2u);
    EXPECT_EQ(p.levels[0].checkPoints[0].sceneObject(), cp1);
    EXPECT_EQ(p.levels[0].checkPoints[1].sceneObject(), cp2);
}

TEST_F(SceneLoaderTest, SceneFilesLoadByNameAndAnIncludedFileIsReadOnce) {
    // Names the same include twice in a row, which is allowed, unlike an include that leads back
    // to itself.
    writeFile(content_ / "scenes/Twice.json",
              R"({ "scene": "Twice", "include": ["shared/hud.json", "shared/hud.json"], "objects": [] })");
    SceneError error;
    // Parses without building anything, so the name can be checked before the engine loads the
    // same file by its bare scene name.
    auto data = parseSceneFile(content_ / "scenes/Twice.json", content_, Registry::global(), &error);
    ASSERT_TRUE(data) << error.describe();
    EXPECT_EQ(sceneName(*data), "Twice");
    ASSERT_TRUE(engine_->start("Twice"));
    // Hud is the scene's only object and has no tag. Two results would mean the repeated include
    // had been read twice.
    EXPECT_EQ(engine_->findAllWithTag(kUntagged).size(), 1u);

    // The shortest possible cycle: the file is already being read when it asks for itself. It has
    // to end in an error, not in endless recursion.
    writeFile(content_ / "scenes/Self.json", R"({ "include": ["Self.json"], "objects": [] })");
    EXPECT_FALSE(parseSceneFile(content_ / "scenes/Self.json", content_, Registry::global(), &error));
    EXPECT_NE(error.message.find("include cycle"), std::string::npos) << error.describe();
}

TEST_F(SceneLoaderTest, CopiesRemapInnerReferencesAndKeepOuterOnes) {
    SceneError error;
    ASSERT_TRUE(engine_->loadSceneText(R"({ "objects": [
        { "id": "outside", "name": "Outside", "text": { "text": "far" }, "behaviours": [ { "class": "LoaderTarget" } ] },
        { "id": "tmpl", "name": "Template", "button": { "onClick": [
            { "target": "#tmpl", "class": "LoaderProbe", "method": "Play", "arg": "1" },
            { "target": "#outside", "class": "LoaderTarget", "method": "Hello" } ] },
          "behaviours": [ { "class": "LoaderProbe", "fields": {
            "count": 42, "panel": "#inner", "timer": "#outside", "objects": ["#outside", "#inner", "#tmpl"],
            "levels": [ { "levelno": "7", "checkPoints": ["#inner"], "EndPoint": "#outside" } ] } } ] },
        { "id": "inner", "name": "Inner", "parent": "#tmpl", "active": false } ] })",
                                       &error))
        << error.describe();
    // Fetched before the copy is made, because afterwards two objects answer to "Template" and two
    // to "Inner".
    SceneObject* outside = engine_->findByName("Outside");
    SceneObject* tmpl = engine_->findByName("Template");
    SceneObject* inner = engine_->findByName("Inner");
    // Taken after loading, when the template's own probe has already woken, so the next difference
    // belongs to the copy.
    const int wakes = LoaderProbe::wakes;

    SceneObject& copy = engine_->instantiate(*tmpl);
    // The copy wakes within the instantiate call, so a caller can use it straight away.
    EXPECT_EQ(LoaderProbe::wakes, wakes + 1);
    ASSERT_EQ(copy.childCount(), 1);
    SceneObject* copyInner = copy.child(0);
    EXPECT_NE(copyInner, inner);
    EXPECT_EQ(copyInner->name(), "Inner");
    // The active state is copied along with the name, so a hidden child stays hidden in the copy.
    EXPECT_FALSE(copyInner->activeSelf());

    LoaderProbe& p = *copy.get<LoaderProbe>();
    EXPECT_EQ(p.count, 42);
    // The rule for copied references: one that points inside the copied tree moves to the matching
    // new object, and one that points outside stays where it was. Here #inner lies within the
    // template and #outside does not.
    EXPECT_EQ(p.panel.get(), copyInner);
    EXPECT_EQ(p.timer.sceneObject(), outside);
    ASSERT_EQ(p.objects.size(), 3u);
    EXPECT_EQ(p.objects[0].get(), outside);
    EXPECT_EQ(p.objects[1].get(), copyInner);
    // The template referred to itself, and the copy must refer to itself in turn, not back to the
    // template.
    EXPECT_EQ(p.objects[2].get(), &copy);
    EXPECT_EQ(p.levels.at(0).levelno, "7");
    // The same rule has to reach references buried two levels deep, in a list inside a record
    // inside a list.
    EXPECT_EQ(p.levels[0].checkPoints.at(0).sceneObject(), copyInner);
    EXPECT_EQ(p.levels[0].EndPoint.sceneObject(), outside);
    ASSERT_EQ(copy.button()->onClick.size(), 2u);
    // Button bindings hold references as well. Without remapping, pressing the copy's button would
    // call the template's probe.
    EXPECT_EQ(copy.button()->onClick[0].target.get(), &copy);
    EXPECT_EQ(copy.button()->onClick[1].target.get(), outside);

    // The template is untouched.
    LoaderProbe& original = *tmpl->get<LoaderProbe>();
    // Remapping must write to the copied fields only; a shared list or reference would show up
    // here as a template pointing into its copy.
    EXPECT_EQ(original.panel.get(), inner);
    EXPECT_EQ(original.objects[2].get(), tmpl);
    EXPECT_EQ(tmpl->button()->onClick[0].target.get(), tmpl);
}

TEST_F(SceneLoaderTest, FieldDisplayForms) {
    SceneError error;
    ASSERT_TRUE(engine_->loadSceneText(R"({ "objects": [
        { "id": "probe", "name": "Probe", "behaviours": [ { "class": "LoaderProbe", "fields": {
            "count": -3, "speed": 90, "label": "Go!", "mode": "Hard", "click": "sounds/click.wav",
            "panel": "#panel", "timer": "#timer", "spot": "#timer", "numbers": [1, 2, 3], "objects": ["#panel", null],
            "levels": [ { "levelno": "1", "levelTime": 90.5 } ], "v3": [1, 0.5, -2], "tint": [1, 0, 0, 0.25] } } ] },
        { "id": "panel", "name": "Pause Panel", "active": false },
        { "id": "timer", "name": "Timer", "text": { "text": "1:30" } } ] })",
                                       &error))
        << error.describe();
    LoaderProbe& p = probe("Probe");

    // Pairs a field path with the text expected for it. Strings are quoted and enum values are
    // not; an object or transform shows its name and state, while a text reference shows the text
    // itself, so spot and timer differ although both point to "#timer". Object names, not ids, are
    // printed.
    const std::vector<std::pair<const char*, const char*>> table = {
        {"count", "-3"},
        {"speed", "90"},
        {"tiny", "0.1"},
        {"big", "100000000000000000000"},
        {"flag", "false"},
        {"label", "\"Go!\""},
        {"mode", "Hard"},
        {"click", "sounds/click.wav"},
        {"panel", "Pause Panel inactive"},
        {"spot", "Timer active"},
        {"missing", "none"},
        {"timer", "\"1:30\""},
        {"numbers", "[1, 2, 3]"},
        {"numbers[2]", "3"},
        {"objects", "[Pause Panel inactive, none]"},
        {"levels[0].levelTime", "90.5"},
        {"levels[0].levelno", "\"1\""},
        {"levels[0].checkPoints", "[]"},
        {"v3", "(1, 0.5, -2)"},
        {"tint", "RGBA(1, 0, 0, 0.25)"},
        {"curve", "Curve(0 keys)"},
        {"instance", "Probe active"},
    };
    for (const auto& [path, expected] : table) {
        std::string out;
        EXPECT_TRUE(fieldDisplay(p, path, out)) << path;
        EXPECT_EQ(out, expected) << path;
    }
    // Each path fails for its own reason: an unknown name, an index one past the last of three, an
    // index that is no number, an index on a plain int, an unknown name inside a record, an empty
    // path, a leading dot, and a bracket left open.
    for (const char* bad : {"nope", "numbers[3]", "numbers[x]", "count[0]", "levels[0].nope", "", ".count", "numbers["}) {
        std::string out;
        EXPECT_FALSE(fieldDisplay(p, bad, out)) << bad;
    }
    // Changes the component after the first display to show that the text is read through the
    // reference each time and not remembered.
    p.timer->text = "1:29";
    std::string out;
    EXPECT_TRUE(fieldDisplay(p, "timer", out));
    EXPECT_EQ(out, "\"1:29\"");

    auto all = allFieldsDisplay(p);
    ASSERT_FALSE(all.empty());
    // First and last in the order of describe. The static slot closes the list, so it takes part
    // in a full listing even though data cannot set it.
    EXPECT_EQ(all.front(), (std::pair<std::string, std::string>{"count", "-3"}));
    EXPECT_EQ(all.back(), (std::pair<std::string, std::string>{"instance", "Probe active"}));
}

TEST(FloatText, ShortestTextReadsBackTheSameFloat) {
    // A fixed seed makes the run repeatable, so a failing value turns up again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1e6f, 1e6f);
    for (int i = 0; i < 2000; ++i) {
        // The divisor runs from 1 to 97 and round again, which spreads the values over different
        // sizes and fills their last binary digits.
        float v = dist(rng) / float(1 + i % 97);
        // Compared exactly on purpose: the text must read back as the very same float, not one
        // close to it.
        EXPECT_EQ(std::stof(formatFloat(v)), v) << formatFloat(v);
    }
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    // Negative zero loses its sign in the text. The two zeros compare as equal, so reading it back
    // still satisfies the rule above.
    EXPECT_EQ(formatFloat(-0.0f), "0");
    // Small numbers are written out in full, without an exponent, as the display of 1e20 does for
    // large ones.
    EXPECT_EQ(formatFloat(1e-7f), "0.0000001");
}

TEST(CurveEvaluate, AtKeysBetweenAndOutside) {
    // Each key is time, value, tangent in, tangent out. All tangents are 0 here, so the curve
    // levels off at every key.
    Curve flat{{{0, 0, 0, 0}, {1, 10, 0, 0}, {3, 4, 0, 0}}};
    // The tangents that face each other across the segment are both 10, the slope from (0, 0) to
    // (1, 10). The outer two are 0 and have no effect between the keys.
    Curve linear{{{0, 0, 0, 10}, {1, 10, 10, 0}}};
    struct Row {
        const Curve* curve;
        float t;
        float expected;
    };
    // With flat tangents the share of the way is 3s^2 - 2s^3, where s runs from 0 to 1 between two
    // keys. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625, and times 10 gives 1.5625. At t = 2,
    // halfway between the keys at 1 and 3, it is one half, so the result is the mean of 10 and 4.
    const std::vector<Row> rows = {
        {&flat, 0, 0},       {&flat, 1, 10},    {&flat, 3, 4},        // at the keys
        {&flat, 0.5f, 5},    {&flat, 2, 7},                           // halfway, flat tangents: the mean
        {&flat, 0.25f, 1.5625f},                                      // eased start
        {&flat, -5, 0},      {&flat, 99, 4},                          // clamped outside
        {&linear, 0.25f, 2.5f}, {&linear, 0.75f, 7.5f},               // tangents equal to the slope: a line
    };
    for (const Row& r : rows) EXPECT_NEAR(r.curve->evaluate(r.t), r.expected, 1e-5f) << "t=" << r.t;
    // A curve without keys has nothing to clamp to and gives 0.
    EXPECT_EQ(Curve{}.evaluate(1), 0);
    // With a single key there is no segment to interpolate, so its value holds even before its own
    // time.
    EXPECT_EQ((Curve{{{2, 6, 0, 0}}}).evaluate(-1), 6);
}

}  // namespace
