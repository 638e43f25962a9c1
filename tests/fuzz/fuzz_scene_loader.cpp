// Feeds arbitrary bytes to the scene parser; whatever parses is built and run in a real engine,
// copied, and printed. Any crash, sanitizer report or leak is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"
#include "engine/core/SceneLoader.h"

namespace {

using namespace sd;

// Something for the scene's bindings and references to point at. Its methods take nothing, an int,
// a float, a bool and a string, so a binding can be tried with each of these argument kinds.
class FuzzTarget : public Behaviour {
    SD_BEHAVIOUR(FuzzTarget)
public:
    int hits = 0;
    ObjectRef flag;
    void describe(Fields& f) override {
        f.field("hits", hits);
        f.field("flag", flag);
    }
    void Hello() { ++hits; }
    void Count(int n) { hits += n; }
    void Scale(float) {}
    void Switch(bool) {}
    void Say(const std::string&) {}
    static void methods(Methods<FuzzTarget>& m) {
        m.add("Hello", &FuzzTarget::Hello);
        m.add("Count", &FuzzTarget::Count);
        m.add("Scale", &FuzzTarget::Scale);
        m.add("Switch", &FuzzTarget::Switch);
        m.add("Say", &FuzzTarget::Say);
    }
};
SD_REGISTER_BEHAVIOUR(FuzzTarget);

// A plain struct, not a behaviour, that describes its own fields. FuzzProbe holds a list of these,
// which makes the fields reach a list of references inside a list of structs.
struct FuzzLevel {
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

enum class FuzzMode { A, B, C };
// In the order of the enumerators, so that FuzzMode::B goes with "B"; keep both lists in step.
constexpr const char* kFuzzModes[] = {"A", "B", "C"};

// Offers the field reader a wide range of types: plain values, references to objects and
// components, a reference to another behaviour, nested lists and a fixed array.
class FuzzProbe : public Behaviour {
    SD_BEHAVIOUR(FuzzProbe)
public:
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Colour c;
    AudioClip clip;
    Curve curve;
    FuzzMode mode = FuzzMode::A;
    ObjectRef obj;
    TransformRef tr;
    TextRef text;
    ImageRef image;
    ButtonRef button;
    ToggleRef toggle;
    CameraRef camera;
    MeshFilterRef mesh;
    AudioSourceRef source;
    RigidBodyRef body;
    BehaviourRef<FuzzTarget> target;
    std::vector<int> ints;
    std::vector<ObjectRef> objs;
    std::vector<std::vector<float>> grid;
    std::vector<FuzzLevel> levels;
    float fixed[4] = {0, 0, 0, 0};
    // Static, so all probes share it and it carries over from one input to the next; it is
    // described with slot() instead of field().
    static inline ObjectRef instance;

    void describe(Fields& fl) override {
        fl.field("i", i);
        fl.field("f", f);
        fl.field("b", b);
        fl.field("s", s);
        fl.field("v2", v2);
        fl.field("v3", v3);
        fl.field("c", c);
        fl.field("clip", clip);
        fl.field("curve", curve);
        fl.field("mode", mode, kFuzzModes);
        fl.field("obj", obj);
        fl.field("tr", tr);
        fl.field("text", text);
        fl.field("image", image);
        fl.field("button", button);
        fl.field("toggle", toggle);
        fl.field("camera", camera);
        fl.field("mesh", mesh);
        fl.field("source", source);
        fl.field("body", body);
        fl.field("target", target);
        fl.field("ints", ints);
        fl.field("objs", objs);
        fl.field("grid", grid);
        fl.field("levels", levels);
        fl.field("fixed", fixed);
        fl.slot("instance", instance);
    }
    // Uses what it was given, so bad bindings would show up under the sanitizers.
    void update() override {
        // A reference may be unset, so each get() is tested before use. Reading a size or calling
        // Hello touches the memory of the target, which is what lets a sanitizer notice a stale
        // pointer.
        if (SceneObject* o = obj.get()) (void)o->name().size();
        if (Text* t = text.get()) (void)t->text.size();
        if (FuzzTarget* t = target.get()) t->Hello();
        (void)curve.evaluate(f);
    }
};
SD_REGISTER_BEHAVIOUR(FuzzProbe);

// Built on first use and shared by all inputs, so what an input leaves in it is there for the
// next. It is never deleted, but the static pointer keeps it reachable, so a leak checker does not
// count it.
Engine& engine() {
    static Engine* e = [] {
        EngineOptions options;
        options.contentDir = SD_FUZZ_CONTENT_DIR;
        return new Engine(options);
    }();
    return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A view of the fuzzer's bytes without a copy: it may be empty, may hold zero bytes and has no
    // terminator, so its length must travel with it.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine& e = engine();
    SceneError error;
    auto parsed = parseSceneText(text, "fuzz.json", e.contentDir(), Registry::global(), &error);
    // SD_FUZZ_VERBOSE=1 tells what became of each input (handy when curating the corpus).
    static const bool verbose = std::getenv("SD_FUZZ_VERBOSE") != nullptr;
    if (!parsed) {
        // Composed even when nothing is printed, so the error text is exercised for every refused
        // input.
        const std::string why = error.describe();
        if (verbose) std::fprintf(stderr, "refused: %s\n", why.c_str());
        return 0;
    }
    if (verbose) std::fprintf(stderr, "parsed: scene '%s'\n", sceneName(*parsed).c_str());
    // Parses the same text again and builds it. A failure here contradicts the parse above, and
    // the trap turns it into a crash that the fuzzer reports.
    if (!e.loadSceneText(text, &error, "fuzz.json")) __builtin_trap();  // parsed once, must build
    e.frame(0.02f);
    std::vector<SceneObject*> roots = e.rootObjects();
    // Copies just the first root, after one frame has run on it; an empty scene or a persistent
    // root is skipped.
    if (!roots.empty() && !roots.front()->persistent()) e.instantiate(*roots.front());
    for (SceneObject* o : e.allObjects())
        for (const auto& b : o->behaviours()) {
            (void)allFieldsDisplay(*b);
            // The path fits only behaviours with a filled levels list. On others, such as
            // FuzzTarget, the lookup has nothing to find, and the result is ignored since only the
            // walk matters.
            std::string out;
            (void)fieldDisplay(*b, "levels[0].checkPoints[0]", out);
        }
    // Runs the scene once more with the copy in it, so the copied references are used as well.
    e.frame(0.02f);
    // Persistent objects would outlive the input; end them so every input starts alike.
    for (SceneObject* o : e.rootObjects())
        if (o->persistent()) e.destroy(*o);
    // A frame after the destroy calls, still within this input, so trouble in ending the objects
    // is blamed on the input that made them.
    e.frame(0.02f);
    return 0;
}
