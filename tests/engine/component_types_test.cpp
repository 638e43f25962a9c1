// The engine components, each described once: every field of every component, set to a value other
// than its default, goes from scene data to the built object, on to a copy of the object and into
// the inspector's list, through the one field list of its type.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldsJson.h"

namespace {

using namespace sd;
using Json = nlohmann::json;

// Moves every field it visits away from its value: what a scene author would write to change it.
class ChangeEveryField final : public Fields {
public:
    // The steps of this visitor are small and fixed, so a field lands on a value that differs from
    // its default whatever that default is: a count of 1 becomes 4, a false becomes true.
    void field(const char*, int& v) override { v += 3; }
    void field(const char*, float& v) override { v += 0.5f; }
    void field(const char*, bool& v) override { v = !v; }
    void field(const char*, std::string& v) override { v += "changed"; }
    void field(const char*, Vec2& v) override { v += Vec2(1, 2); }
    void field(const char*, Vec3& v) override { v += Vec3(1, 2, 3); }
    // Red and green are scaled while blue and alpha are set outright, so white turns into 0.5,
    // 0.25, 0.125, 0.5. The three colour channels then differ from one another, and two of them
    // swapped on the way would show.
    void field(const char*, Colour& v) override { v = Colour{v.r * 0.5f, v.g * 0.25f, 0.125f, 0.5f}; }
    void field(const char*, AudioClip& v) override { v.name = "sounds/click.wav"; }
    void field(const char*, Curve& v) override { v.keys.push_back(Keyframe{1, 2, 0, 0}); }
    void enumeration(const char*, int& v, std::span<const char* const> names) override {
        // The step wraps so that the value stays a valid index: with three names, 2 goes to 0. It
        // takes at least two names for the value to change.
        v = (v + 1) % int(names.size());
    }
    // The rule is not consulted, so a default plus one has to lie within the field's own range for
    // the scene to load.
    void number(const char*, double& v, const NumberRule&) override { v += 1; }
    // References are the one kind left as they are. One that reached the JSON would fail the
    // test's check that each key differs from its default.
    void reference(const char*, ObjectRef&, RefKind, const char*) override {}
    void array(const char*, std::size_t size, const std::function<void(std::size_t)>& resize,
               const std::function<void(Fields&, std::size_t)>& element) override {
        // The array grows by one before its elements are visited, because the new last element
        // does not exist until then. With a size of 2 it is resized to 3 and elements 0, 1 and 2
        // are changed, hence the <= below; an empty array still gets one element to carry through.
        resize(size + 1);
        for (std::size_t i = 0; i <= size; ++i) element(*this, i);
    }
    void fixedArray(const char*, std::size_t size, const std::function<void(Fields&, std::size_t)>& element) override {
        // The length cannot change here, so the difference has to come from the elements alone.
        for (std::size_t i = 0; i < size; ++i) element(*this, i);
    }
    // The same visitor goes down into the record, so nested fields are changed by the same rules
    // as outer ones.
    void record(const char*, const std::function<void(Fields&)>& describe) override { describe(*this); }
};

// The settings must hold the type's own settings value, as defaults() returns it. They are taken
// by mutable reference because a visitor is handed references it may write through.
Json settingsJson(const ComponentType& type, std::any& settings) {
    return fieldsToJson([&](Fields& f) { type.describe(settings, f); });
}

// Uses the same field list as settingsJson, read from the component on a built object, so the two
// results can be compared directly. The object must already have the component.
Json objectJson(const ComponentType& type, SceneObject& o) {
    return fieldsToJson([&](Fields& f) { type.describe(o, f); });
}

// Values are compared as JSON, so a component needs no equality of its own, and the loop runs over
// the registered types, so a newly registered one is covered without a change here.
TEST(ComponentTypes, EveryFieldGoesFromDataToTheObjectItsCopyAndTheInspector) {
    // With no types registered the loop would pass without checking anything.
    ASSERT_FALSE(componentTypes().empty());
    for (const ComponentType* type : componentTypes()) {
        SCOPED_TRACE(type->key());
        EXPECT_EQ(findComponentType(type->key()), type);
        std::any defaults = type->defaults();
        std::any changed = type->defaults();
        ChangeEveryField change;
        type->describe(changed, change);
        const Json before = settingsJson(*type, defaults);
        const Json data = settingsJson(*type, changed);
        ASSERT_FALSE(data.empty());
        // A field still at its default would prove nothing later: if it were lost on the way, the
        // object would show the same value anyway. The lookup with at() also needs each key to be
        // written for the defaults.
        for (auto it = data.begin(); it != data.end(); ++it) EXPECT_NE(*it, before.at(it.key())) << it.key();

        Engine engine;
        // The nested braces build an array of one object, with the changed settings under the
        // type's own key, just as a scene author would write them.
        const Json scene = {{"objects", Json::array({{{"id", "probe"}, {"name", "Probe"}, {type->key(), data}}})}};
        SceneError error;
        ASSERT_TRUE(engine.loadSceneText(scene.dump(), &error)) << error.describe();
        SceneObject* built = engine.findByName("Probe");
        ASSERT_NE(built, nullptr);
        ASSERT_TRUE(type->on(*built));
        EXPECT_EQ(objectJson(*type, *built), data);

        SceneObject& copy = engine.instantiate(*built);
        ASSERT_TRUE(type->on(copy));
        EXPECT_EQ(objectJson(*type, copy), data);
        // The copy must not gain components that the original never had.
        for (const ComponentType* other : componentTypes()) {
            if (other != type) {
                EXPECT_FALSE(other->on(copy)) << other->key();
            }
        }

        std::vector<std::string> shown;
        for (const auto& [name, value] : allFieldsDisplay([&](Fields& f) { type->describe(*built, f); }))
            shown.push_back(name);
        std::vector<std::string> names;
        for (auto it = data.begin(); it != data.end(); ++it) names.push_back(it.key());
        // Only the inspector's names need sorting: a JSON object of this library already iterates
        // its keys in order. A name listed twice would make the lists differ too.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, names);
    }
}

// The engine state of an audio source (its voice, its owner) stays out of its settings: a copy of a
// playing source does not play, and plays as itself when asked.
TEST(ComponentTypes, CopiesCarrySettingsNotEngineState) {
    Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({ "objects": [
        { "id": "a", "name": "A", "audio": { "clip": "sounds/engine.wav", "loop": true, "volume": 0.25 } } ] })"));
    engine.frame(1.0f / 60);
    SceneObject* a = engine.findByName("A");
    ASSERT_NE(a, nullptr);
    a->audio()->play();
    // The original has to be playing here, or the copy's silence below would show nothing.
    ASSERT_TRUE(a->audio()->isPlaying());

    SceneObject& copy = engine.instantiate(*a);
    EXPECT_FLOAT_EQ(copy.audio()->volume, 0.25f);
    EXPECT_TRUE(copy.audio()->loop);
    EXPECT_FALSE(copy.audio()->isPlaying());
    copy.audio()->playOneShot(AudioClip{"sounds/click.wav"});
    EXPECT_TRUE(engine.journal().contains("sound sounds/click.wav")) << "the copy's source is attached to the engine";
}

// A number field that takes words for some values ("never" for infinity) reads them, prints them
// and copies them: the copy goes through the printed form, where infinity has no number.
constexpr NumberWord kWaitWords[] = {{"now", 0}, {"never", std::numeric_limits<double>::infinity()}};
// A behaviour with one field that takes words and one with a closed range, so both kinds of number
// rule can be tried through scene data.
class DelayProbe : public Behaviour {
    SD_BEHAVIOUR(DelayProbe)
public:
    double after = 1;
    int tries = 1;
    void describe(Fields& f) override {
        // The infinite upper bound is what lets "never" lie within the range, and it makes the
        // error text say "0 or more" instead of naming two limits.
        f.field("after", after, NumberRule{0, std::numeric_limits<double>::infinity(), false, kWaitWords});
        f.field("tries", tries, NumberRule{1, 9});
    }
};
SD_REGISTER_BEHAVIOUR(DelayProbe);

TEST(NumberFields, WordsAndRangesReadPrintAndCopy) {
    struct Case {
        const char* data;
        const char* shown;
        double after;
    };
    const Case cases[] = {
        {R"("after": "never")", "never", std::numeric_limits<double>::infinity()},
        {R"("after": "now")", "now", 0},
        {R"("after": 2.5)", "2.5", 2.5},
        {R"("after": 30)", "30", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Engine engine;
        SceneError error;
        // Each case is pasted into the fields object, next to a value of 9 for tries. That is the
        // top of its range, so the load also shows that the upper limit is included.
        ASSERT_TRUE(engine.loadSceneText(std::string(R"({ "objects": [ { "name": "W", "behaviours": [ { "class": "DelayProbe",
            "fields": { )") + c.data + R"(, "tries": 9 } } ] } ] })", &error)) << error.describe();
        DelayProbe* w = engine.findByName("W")->get<DelayProbe>();
        EXPECT_EQ(w->after, c.after);
        std::string shown;
        ASSERT_TRUE(fieldDisplay(*w, "after", shown));
        EXPECT_EQ(shown, c.shown);
        DelayProbe* copy = engine.instantiate(w->object()).get<DelayProbe>();
        EXPECT_EQ(copy->after, c.after);
        EXPECT_EQ(copy->tries, 9);
    }
    struct Bad {
        const char* data;
        const char* message;
    };
    // A wrong word and a number out of range give the same message for a field with words. For
    // tries, a value of the wrong kind adds what was found, while 10, merely out of range, does
    // not.
    const Bad bad[] = {
        {R"("after": "later")", "expects \"now\", \"never\" or a number, 0 or more"},
        {R"("after": -1)", "expects \"now\", \"never\" or a number, 0 or more"},
        {R"("tries": 10)", "expects an integer from 1 to 9"},
        {R"("tries": 1.5)", "expects an integer from 1 to 9, got a fractional number"},
        {R"("tries": "two")", "expects an integer from 1 to 9, got a string"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.data);
        Engine engine;
        SceneError error;
        EXPECT_FALSE(engine.loadSceneText(std::string(R"({ "objects": [ { "id": "w", "behaviours": [ { "class": "DelayProbe",
            "fields": { )") + b.data + " } } ] } ] }", &error, "bad.json"));
        // The text up to the first colon and space is cut off, so the position in the file is not
        // pinned down. The expected field name is taken from between the first two quotes of the
        // data: for "after": "later" the second quote is at index 6, which gives the 5 letters of
        // after.
        EXPECT_EQ(error.describe().substr(error.describe().find(": ") + 2),
                  std::string("object 'w': field 'behaviours[0].fields.") +
                      std::string(b.data).substr(1, std::string(b.data).find('"', 1) - 1) + "': " + b.message);
    }
}

}  // namespace
