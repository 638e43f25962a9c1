// The order of the behaviour steps, activation, destroy and handles, checked with recording behaviours
// on a real engine stepped frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace {

// The one log that the behaviours and services below write to, in the order their steps run. It
// outlives each engine, so a test has to empty it with take() after its setup, or the setup's
// steps turn up in the next comparison.
std::vector<std::string> g_calls;

// Records every step as "<object>.<step>".
class Probe : public sd::Behaviour {
    SD_BEHAVIOUR(Probe)
public:
    std::string label;
    // Names label as a field, so scene data can set it, as the template test does with "x".
    void describe(sd::Fields& f) override { f.field("label", label); }
    void wake() override { rec("wake"); }
    void onEnable() override { rec("enable"); }
    void onDisable() override { rec("disable"); }
    void start() override { rec("start"); }
    void update() override { rec("update"); }
    void lateUpdate() override { rec("late"); }
    void fixedUpdate() override { rec("fixed"); }
    void onDestroy() override { rec("destroy"); }

private:
    // Uses the object's name at the moment of the call. Two objects with one name cannot be told
    // apart in the log.
    void rec(const char* step) { g_calls.push_back(object().name() + "." + step); }
};
// Puts the class in the program's registry, where "class":"Probe" in scene text is looked up.
SD_REGISTER_BEHAVIOUR(Probe);

// Hides another object from its own wake, to check a step may change activation mid-walk.
class HideOnWake : public sd::Behaviour {
    SD_BEHAVIOUR(HideOnWake)
public:
    sd::ObjectRef victim;
    void describe(sd::Fields& f) override { f.field("victim", victim); }
    void wake() override {
        // The handle reads as false when no victim was given or it is gone.
        if (victim) victim->setActive(false);
    }
};
SD_REGISTER_BEHAVIOUR(HideOnWake);

// Runs a given action in its update step (once).
class ActOnUpdate : public sd::Behaviour {
    SD_BEHAVIOUR(ActOnUpdate)
public:
    std::function<void()> act;
    void update() override {
        // act is emptied before the action runs, so later frames do nothing, and the action itself
        // is held by the temporary until its call returns.
        if (act) std::exchange(act, nullptr)();
    }
};
SD_REGISTER_BEHAVIOUR(ActOnUpdate);

// Returns the steps since the last take() and leaves the log empty, so consecutive checks do not
// see each other's steps.
std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(g_calls);
    return out;
}

// Keeps the calls that end in the given step. For "New1.update" and "update" the comparison starts
// at 11 - 6 = 5; the size test before it keeps that subtraction from wrapping on a shorter call.
std::vector<std::string> only(const std::vector<std::string>& calls, const std::string& step) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.size() > step.size() && c.compare(c.size() - step.size(), step.size(), step) == 0) out.push_back(c);
    return out;
}

class Lifecycle : public ::testing::Test {
protected:
    // Drops whatever earlier tests left in the log, including anything recorded after their last
    // take().
    void SetUp() override { g_calls.clear(); }
    sd::Engine engine;
    static constexpr float kFrame = 1.0f / 60.0f;
};

using Calls = std::vector<std::string>;

// C is hidden by its own flag and D only through its parent C, yet neither may wake. B comes after
// A because a parent wakes before its children.
TEST_F(Lifecycle, SceneLoadWakesParentsFirstAndSkipsHiddenObjects) {
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Order","objects":[
        {"id":"a","name":"A","behaviours":[{"class":"Probe"}]},
        {"id":"b","name":"B","parent":"#a","behaviours":[{"class":"Probe"}]},
        {"id":"c","name":"C","active":false,"behaviours":[{"class":"Probe"}]},
        {"id":"d","name":"D","parent":"#c","behaviours":[{"class":"Probe"}]}]})"));
    EXPECT_EQ(take(), (Calls{"A.wake", "A.enable", "B.wake", "B.enable"}));

    engine.frame(kFrame);  // 1/60 s: no fixed step is due yet
    EXPECT_EQ(take(), (Calls{"A.start", "B.start", "A.update", "B.update", "A.late", "B.late"}));

    // The two frames add up to about 0.037 s, enough for exactly one fixed step. There is no start
    // this time, as it ran in the first frame.
    engine.frame(0.02f);  // one fixed step, before the per-frame steps
    EXPECT_EQ(take(), (Calls{"A.fixed", "B.fixed", "A.update", "B.update", "A.late", "B.late"}));
}

TEST_F(Lifecycle, ShowingWakesOnceAndHidingDisablesChildrenFirst) {
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Show","objects":[
        {"id":"p","name":"P","active":false,"behaviours":[{"class":"Probe"}]},
        {"id":"k","name":"K","parent":"#p","behaviours":[{"class":"Probe"}]}]})"));
    // K has no flag of its own but sits under the hidden P, so the load wakes neither.
    EXPECT_TRUE(take().empty());
    sd::SceneObject* p = engine.findByName("P");
    ASSERT_NE(p, nullptr);

    p->setActive(true);
    EXPECT_EQ(take(), (Calls{"P.wake", "P.enable", "K.wake", "K.enable"}));
    p->setActive(false);
    EXPECT_EQ(take(), (Calls{"K.disable", "P.disable"}));
    engine.frame(kFrame);
    EXPECT_TRUE(take().empty()) << "hidden objects get no steps, and start waits until they are shown";
    // The wake is already spent, but start is still owed, because no frame has run while the
    // objects were shown.
    p->setActive(true);
    EXPECT_EQ(take(), (Calls{"P.enable", "K.enable"})) << "wake runs only the first time";
    engine.frame(kFrame);
    EXPECT_EQ(only(take(), "start"), (Calls{"P.start", "K.start"}));
}

TEST_F(Lifecycle, ActivationCases) {
    // One object hierarchy, a sequence of activation changes, and the steps each must cause.
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Act","objects":[
        {"id":"root","name":"Root","behaviours":[{"class":"Probe"}]},
        {"id":"kid","name":"Kid","parent":"#root","behaviours":[{"class":"Probe"}]}]})"));
    // Drops the wakes of the load, so the first case sees only its own steps.
    take();
    sd::SceneObject* root = engine.findByName("Root");
    sd::SceneObject* kid = engine.findByName("Kid");
    ASSERT_TRUE(root && kid);

    // kidActiveInHierarchy is about the object, not its behaviour: with the Probe disabled and
    // both objects shown it is still true.
    struct Case {
        const char* what;
        std::function<void()> act;
        Calls expected;
        bool kidActiveInHierarchy;
    };
    // The cases share one hierarchy and each starts from the state the one before left. Moving,
    // adding or removing a case changes what the later ones should expect.
    const Case cases[] = {
        {"hide the child", [&] { kid->setActive(false); }, {"Kid.disable"}, false},
        {"hide the parent of a hidden child", [&] { root->setActive(false); }, {"Root.disable"}, false},
        {"show the child under a hidden parent", [&] { kid->setActive(true); }, {}, false},
        {"show the parent", [&] { root->setActive(true); }, {"Root.enable", "Kid.enable"}, true},
        {"show an active object again", [&] { root->setActive(true); }, {}, true},
        {"disable the behaviour", [&] { kid->get<Probe>()->setEnabled(false); }, {"Kid.disable"}, true},
        {"hide with the behaviour disabled", [&] { root->setActive(false); }, {"Root.disable"}, false},
        {"show with the behaviour disabled", [&] { root->setActive(true); }, {"Root.enable"}, true},
        {"enable the behaviour", [&] { kid->get<Probe>()->setEnabled(true); }, {"Kid.enable"}, true},
        {"move the child out of the hierarchy while hidden",
         [&] {
             // Hiding the root disables the child first, then the root. Once detached, the child
             // has no hidden parent and its own flag is still on, so it is enabled at once.
             root->setActive(false);
             kid->setParent(nullptr);
         },
         {"Kid.disable", "Root.disable", "Kid.enable"}, true},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(take(), c.expected) << c.what;
        EXPECT_EQ(kid->activeInHierarchy(), c.kidActiveInHierarchy) << c.what;
    }
}

// H is listed before V, so its wake runs while V is still waiting for its turn in the same walk.
TEST_F(Lifecycle, AStepMayHideAnObjectThatHasNotWokenYet) {
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Hide","objects":[
        {"id":"h","name":"H","behaviours":[{"class":"HideOnWake","fields":{"victim":"#v"}}]},
        {"id":"v","name":"V","behaviours":[{"class":"Probe"}]}]})"));
    EXPECT_TRUE(take().empty()) << "V was hidden before its turn to wake";
    sd::SceneObject* v = engine.findByName("V");
    ASSERT_NE(v, nullptr);
    v->setActive(true);
    // The wake that V missed during the load is made up the first time it is shown.
    EXPECT_EQ(take(), (Calls{"V.wake", "V.enable"}));
}

TEST_F(Lifecycle, BehavioursAddedAtRunTimeWakeAtOnceAndStartNextFrame) {
    sd::SceneObject& o = engine.createObject("N");
    o.add<Probe>();
    // Adding to an active object runs both steps inside add, before any frame.
    EXPECT_EQ(take(), (Calls{"N.wake", "N.enable"}));
    engine.frame(kFrame);
    // One frame runs start and then the first update. At 1/60 s on a fresh engine no fixed step is
    // due, so none is listed.
    EXPECT_EQ(take(), (Calls{"N.start", "N.update", "N.late"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadNull) {
    sd::SceneObject& parent = engine.createObject("Parent");
    sd::SceneObject& child = engine.createObject("Child", &parent);
    parent.add<Probe>();
    child.add<Probe>();
    // Gets start out of the way, so the later comparison holds only what the destroy causes.
    engine.frame(kFrame);
    take();
    const sd::ObjectRef parentRef = parent.ref();
    const sd::ObjectRef childRef = child.ref();
    const sd::BehaviourRef<Probe> probeRef(child.get<Probe>());

    engine.destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the end of the frame";
    EXPECT_EQ(engine.find("Parent"), nullptr) << "but no longer found";
    // Only the parent was passed to destroy, but its child goes with it. Neither gets an update or
    // late step in this frame.
    engine.frame(kFrame);
    EXPECT_EQ(take(), (Calls{"Child.disable", "Child.destroy", "Parent.disable", "Parent.destroy"}))
        << "objects marked for destroy get no more steps; children go first";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);

    // The freed slot is reused with a new generation: the old handle stays null.
    sd::SceneObject& reuse = engine.createObject("Reuse");
    // Either of the two freed slots may be taken, so both are accepted. What matters is that the
    // index matches an old handle while that handle still reads null.
    EXPECT_EQ(reuse.id().index == parentRef.id().index || reuse.id().index == childRef.id().index, true);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
}

TEST_F(Lifecycle, HandlesOfAnEngineThatIsGoneReadNull) {
    sd::ObjectRef ref;
    {
        // The inner block ends the engine before the handle. The last check therefore reads a
        // handle whose engine object no longer exists.
        sd::Engine other;
        ref = other.createObject("Ephemeral").ref();
        EXPECT_TRUE(ref);
    }
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, InstantiateCopiesATemplateLive) {
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Tpl","objects":[
        {"id":"t","name":"Template","tag":"Coin","behaviours":[{"class":"Probe","fields":{"label":"x"}}]}]})"));
    take();
    sd::SceneObject* tpl = engine.findByName("Template");
    ASSERT_NE(tpl, nullptr);
    sd::SceneObject& copy = engine.instantiate(*tpl);
    // The copy wakes inside instantiate and carries the template's name, so its steps are logged
    // as "Template". The original adds nothing, having woken during the load.
    EXPECT_EQ(take(), (Calls{"Template.wake", "Template.enable"}));
    EXPECT_EQ(copy.tag(), "Coin");
    ASSERT_NE(copy.get<Probe>(), nullptr);
    EXPECT_EQ(copy.get<Probe>()->label, "x");
    // The template is itself a live object, so it is counted along with the copy.
    EXPECT_EQ(engine.findAllWithTag("Coin").size(), 2u);
}

// Tags differing only in case are different tags.
TEST_F(Lifecycle, TagsAreExactAndFindSeesOnlyActiveObjects) {
    sd::SceneObject& a = engine.createObject("A");
    a.setTag("CheckPoint");
    sd::SceneObject& b = engine.createObject("B");
    b.setTag("checkpoint");
    EXPECT_EQ(engine.createObject("C").tag(), "Untagged");
    EXPECT_EQ(engine.findWithTag("CheckPoint"), &a);
    EXPECT_EQ(engine.findAllWithTag("checkpoint"), std::vector<sd::SceneObject*>{&b});
    // Hiding takes the object out of find and findWithTag, but findByName still sees it. That is
    // why tests that need a hidden object look it up by name with the latter.
    a.setActive(false);
    EXPECT_EQ(engine.findWithTag("CheckPoint"), nullptr);
    EXPECT_EQ(engine.find("A"), nullptr);
    EXPECT_EQ(engine.findByName("A"), &a);
}

}  // namespace

namespace {

// Freed slots are reused, but the steps still walk objects in the order they were made.
TEST_F(Lifecycle, StepsWalkObjectsInCreationOrderAfterSlotsAreReused) {
    for (const char* name : {"Old1", "Old2", "Old3"}) engine.createObject(name).add<Probe>();
    engine.frame(kFrame);
    for (const char* name : {"Old1", "Old2", "Old3"}) engine.destroy(*engine.find(name));
    // The slots are freed only at the end of this frame. Without it the new objects could not take
    // them over.
    engine.frame(kFrame);
    // One more than the three freed, so reused slots and a fresh one are mixed; a walk in slot
    // order could then differ from the order of creation.
    for (const char* name : {"New1", "New2", "New3", "New4"}) engine.createObject(name).add<Probe>();
    take();
    engine.frame(kFrame);
    EXPECT_EQ(only(take(), "update"), (Calls{"New1.update", "New2.update", "New3.update", "New4.update"}));
}

}  // namespace

namespace {

// A step that shows, hides or destroys another object changes the walk it is part of: an object
// after the one stepping is visited or passed over at once, one before it is not visited again;
// the later walks of the frame see the change.
TEST_F(Lifecycle, AStepThatChangesActivationChangesTheRestOfTheWalk) {
    struct Case {
        const char* what;
        const char* actor;   // the object whose update acts
        const char* victim;
        bool victimShownBefore;
        std::function<void(sd::Engine&, sd::SceneObject&)> act;
        Calls expected;  // the victim's steps in that frame
    };
    auto show = [](sd::Engine&, sd::SceneObject& v) { v.setActive(true); };
    auto hide = [](sd::Engine&, sd::SceneObject& v) { v.setActive(false); };
    auto destroy = [](sd::Engine& e, sd::SceneObject& v) { e.destroy(v); };
    // In the second case First has already been passed in the update walk when Last shows it, so
    // it gets enable and then only the late step. In the first, Last is still ahead and gets its
    // update too.
    const Case cases[] = {
        {"shown by an earlier object", "First", "Last", false, show, {"Last.enable", "Last.update", "Last.late"}},
        {"shown by a later object", "Last", "First", false, show, {"First.enable", "First.late"}},
        {"hidden by an earlier object", "First", "Last", true, hide, {"Last.disable"}},
        {"hidden by a later object", "Last", "First", true, hide, {"First.update", "First.disable"}},
        {"destroyed by an earlier object", "First", "Last", true, destroy, {"Last.disable", "Last.destroy"}},
    };
    for (const Case& c : cases) {
        sd::Engine e;
        // First, Middle and Last are made in this order, which is the order of the walk and gives
        // "earlier" and "later" their meaning.
        sd::SceneObject& first = e.createObject("First");
        first.add<ActOnUpdate>();
        first.add<Probe>();
        e.createObject("Middle").add<Probe>();  // an object between that nothing touches
        sd::SceneObject& last = e.createObject("Last");
        last.add<ActOnUpdate>();
        last.add<Probe>();
        e.frame(0.001f);  // everything has started (frames too short for a fixed step)
        sd::SceneObject& victim = std::string(c.victim) == "Last" ? last : first;
        sd::SceneObject& actor = &victim == &last ? first : last;
        // Hidden only after the frame that started everything, so showing it again adds enable but
        // no wake or start.
        if (!c.victimShownBefore) victim.setActive(false);
        take();
        // Set after the setup's frame and run once in the next one. It refers to this turn's case,
        // engine and victim, so it must run before the turn ends.
        actor.get<ActOnUpdate>()->act = [&] { c.act(e, victim); };
        e.frame(0.001f);
        std::vector<std::string> victimCalls;
        // Keeps the calls that begin with the victim's name and a dot; the actor's and Middle's
        // steps are left out.
        for (const std::string& call : take())
            if (call.rfind(std::string(c.victim) + ".", 0) == 0) victimCalls.push_back(call);
        EXPECT_EQ(victimCalls, c.expected) << c.what;
    }
}

// Schedules one timed step in game time when it wakes; records it when it runs.
class SequenceProbe : public sd::Behaviour {
    SD_BEHAVIOUR(SequenceProbe)
public:
    void wake() override {
        // The delay of 0.01 s is shorter than a frame of 1/60 s, so the step falls due in the
        // first frame after the wake.
        after(sd::Clock::Game, 0.01f, [this] { g_calls.push_back(object().name() + ".sequence"); });
    }
    void update() override { g_calls.push_back(object().name() + ".update"); }
    void lateUpdate() override { g_calls.push_back(object().name() + ".late"); }
    void onDestroy() override { g_calls.push_back(object().name() + ".destroy"); }
};
SD_REGISTER_BEHAVIOUR(SequenceProbe);

// A component service that records its ticks, scene changes and end as "svcN.<step>".
template <int N>
class RecordingService : public sd::EngineService {
public:
    explicit RecordingService(sd::Engine&) {}
    // rec is static and touches only the shared log, so it can still be called while the service
    // is being destroyed.
    ~RecordingService() override { rec("end"); }
    void tick(sd::Engine&) override { rec("tick"); }
    void sceneChanged(sd::Engine&) override { rec("scene"); }

private:
    static void rec(const char* step) { g_calls.push_back("svc" + std::to_string(N) + "." + step); }
};

// Between update and late update a frame runs the due timed sequences, then the services' ticks in
// the order the services were made (not in the order of some table of types).
TEST_F(Lifecycle, SequencesThenServiceTicksRunBetweenUpdateAndLateUpdate) {
    // Each N is a type of its own, and asking for it the first time makes the service. The order
    // 3, 1, 4, 0, 2 is neither rising nor falling, so ticks sorted by type would not pass for
    // ticks in the order of making.
    engine.service<RecordingService<3>>();
    engine.service<RecordingService<1>>();
    engine.service<RecordingService<4>>();
    engine.service<RecordingService<0>>();
    engine.service<RecordingService<2>>();
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Seq","objects":[{"name":"A","behaviours":[{"class":"SequenceProbe"}]}]})"));
    // Also drops the scene steps that the services, already made, record for this first load.
    take();

    engine.frame(kFrame);
    EXPECT_EQ(take(), (Calls{"A.update", "A.sequence", "svc3.tick", "svc1.tick", "svc4.tick", "svc0.tick", "svc2.tick",
                             "A.late"}));
    engine.frame(kFrame);
    EXPECT_EQ(take(), (Calls{"A.update", "svc3.tick", "svc1.tick", "svc4.tick", "svc0.tick", "svc2.tick", "A.late"}))
        << "the sequence ran once";

    // A scene change tells the services after the old scene ended and before the new one wakes.
    ASSERT_TRUE(engine.loadSceneText(R"({"scene":"Next","objects":[{"name":"B","behaviours":[{"class":"Probe"}]}]})"));
    // A shows only its destroy, because SequenceProbe does not record being disabled.
    EXPECT_EQ(take(), (Calls{"A.destroy", "svc3.scene", "svc1.scene", "svc4.scene", "svc0.scene", "svc2.scene", "B.wake",
                             "B.enable"}));

    // The last made is taken down first: a service may still use those made before it.
    engine.shutdown();
    // The exact reverse of 3, 1, 4, 0, 2. Filtering by "end" leaves out any steps of B in the
    // shutdown.
    EXPECT_EQ(only(take(), "end"), (Calls{"svc2.end", "svc0.end", "svc4.end", "svc1.end", "svc3.end"}));
}

// TwinA and TwinB are empty and not registered with the program, so only the registries built in
// the test know them.
class TwinA : public sd::Behaviour {
    SD_BEHAVIOUR(TwinA)
};
class TwinB : public sd::Behaviour {
    SD_BEHAVIOUR(TwinB)
};

// Two classes under one name: scene data could not say which it means, so the engine does not start.
TEST(Registry, TwoClassesUnderOneNameStopTheEngineAtStart) {
    sd::Registry classes;
    EXPECT_TRUE(classes.add<TwinA>("Twin"));
    // The second class is refused and the name noted as a duplicate. The same class can still be
    // added under a free name, which adds nothing to the duplicates.
    EXPECT_FALSE(classes.add<TwinB>("Twin"));
    EXPECT_TRUE(classes.add<TwinB>("TwinB"));
    EXPECT_EQ(classes.duplicates(), std::vector<std::string>{"Twin"});

    sd::EngineOptions options;
    // The options hold a pointer to the registry, so it has to outlive the engine. It is declared
    // first and therefore destroyed last.
    options.registry = &classes;
    sd::Engine engine(options);
    EXPECT_FALSE(engine.start("Splash"));
    const std::vector<std::string> lines = engine.log().lines();
    ASSERT_FALSE(lines.empty());
    // The reason must be the last line logged, so nothing else may be logged after it when the
    // start fails.
    EXPECT_NE(lines.back().find("behaviour class 'Twin' is registered twice"), std::string::npos) << lines.back();
    EXPECT_EQ(engine.scenes().currentName(), "") << "no scene was loaded";

    sd::Registry single;
    EXPECT_TRUE(single.add<TwinA>("TwinA"));
    options.registry = &single;
    sd::Engine fine(options);
    // TwinA is known only to this registry, so the load can succeed only if the engine looks
    // there.
    EXPECT_TRUE(fine.loadSceneText(R"({"scene":"One","objects":[{"name":"T","behaviours":[{"class":"TwinA"}]}]})"));
    EXPECT_NE(fine.findBehaviour("TwinA"), nullptr) << "scene data reaches the engine's own registry";
    // Probe is in the program's registry, so this load would succeed if the engine fell back to
    // that one.
    EXPECT_FALSE(fine.loadSceneText(R"({"scene":"Two","objects":[{"name":"P","behaviours":[{"class":"Probe"}]}]})"))
        << "a class of the program's registry is not in this one";
}

}  // namespace
