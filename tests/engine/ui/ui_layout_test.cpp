// Interface layout, draw order and the pointer: rectangles in design space, what a point hits, and
// presses, clicks, holds, toggles and drags delivered to the right objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiLayout.h"

namespace {

std::vector<std::string> g_events;

// Records the handlers and pointer events it receives as "<object>.<event>".
class UiProbe : public sd::Behaviour {
    SD_BEHAVIOUR(UiProbe)
public:
    void Clicked() { g_events.push_back(object().name() + ".Clicked"); }
    void Switched(bool on) { g_events.push_back(object().name() + ".Switched " + (on ? "true" : "false")); }
    void onPointerDown(const sd::PointerEvent&) override { g_events.push_back(object().name() + ".down"); }
    void onPointerUp(const sd::PointerEvent&) override { g_events.push_back(object().name() + ".up"); }
    void onBeginDrag(const sd::PointerEvent&) override { g_events.push_back(object().name() + ".beginDrag"); }
    void onDrag(const sd::PointerEvent&) override { g_events.push_back(object().name() + ".drag"); }
    void onEndDrag(const sd::PointerEvent&) override { g_events.push_back(object().name() + ".endDrag"); }
    static void methods(sd::Methods<UiProbe>& m) {
        m.add("Clicked", &UiProbe::Clicked);
        m.add("Switched", &UiProbe::Switched);
    }
};
SD_REGISTER_BEHAVIOUR(UiProbe);

// A menu: a full-screen backdrop, a panel with a Play button (its label a child text), a toggle,
// a drag strip, and a pop-up on the overlay layer that is listed first but must end up on top.
const char* kMenu = R"({ "scene": "UiTest", "objects": [
  { "id": "popup", "name": "Popup", "layer": 5, "rect": { "anchor": [0.5, 0.5], "size": [200, 100] },
    "image": { "colour": [0, 0, 0, 0.8] } },
  { "id": "popupOk", "name": "PopupOk", "parent": "#popup", "rect": { "anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 10], "size": [80, 30] },
    "button": { "onClick": [ { "target": "#handler", "class": "UiProbe", "method": "Clicked" } ] } },
  { "id": "backdrop", "name": "Backdrop", "rect": { "stretch": true }, "image": { "colour": [0.1, 0.1, 0.1, 1] } },
  { "id": "panel", "name": "Panel", "parent": "#backdrop",
    "rect": { "anchor": [0, 0], "pivot": [0, 0], "offset": [20, 20], "size": [300, 200] }, "image": {} },
  { "id": "play", "name": "Play", "parent": "#panel",
    "rect": { "anchor": [1, 1], "pivot": [1, 1], "offset": [-10, -10], "size": [100, 40] },
    "button": { "onClick": [ { "target": "#handler", "class": "UiProbe", "method": "Clicked" } ] } },
  { "id": "playLabel", "name": "PlayLabel", "parent": "#play", "rect": { "stretch": true }, "text": { "text": "PLAY" } },
  { "id": "sound", "name": "Sound", "parent": "#panel",
    "rect": { "anchor": [0, 0], "pivot": [0, 0], "offset": [10, 10], "size": [120, 30] },
    "toggle": { "isOn": true, "onValueChanged": [ { "target": "#handler", "class": "UiProbe", "method": "Switched" } ] } },
  { "id": "strip", "name": "Strip", "parent": "#backdrop",
    "rect": { "anchor": [1, 0], "pivot": [1, 0], "offset": [-20, 20], "size": [200, 60] }, "image": {},
    "behaviours": [ { "class": "UiProbe" } ] },
  { "id": "handler", "name": "Handler", "behaviours": [ { "class": "UiProbe" } ] }
] })";

class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        sd::SceneError error;
        ASSERT_TRUE(engine.loadSceneText(kMenu, &error)) << error.describe();
        engine.frame(0.02f);
        engine.findByName("Popup")->setActive(false);
    }
    sd::SceneObject& obj(const char* name) { return *engine.findByName(name); }
    sd::UiBox box(const char* name) { return sd::uiBoxOf(obj(name), sd::uiCanvasOf(engine)); }
    void click(sd::Vec2 p) {
        pointer.update(engine, p, true);
        pointer.update(engine, p, false);
    }

    sd::Engine engine;
    sd::UiPointerDispatcher pointer;
};

TEST_F(UiLayoutTest, ChildrenLayOutInsideTheirParentsFromAnchorPivotAndOffset) {
    const sd::UiBox panel = box("Panel");
    EXPECT_EQ(panel.min, sd::Vec2(20, 20));
    EXPECT_EQ(panel.max, sd::Vec2(320, 220));
    const sd::UiBox play = box("Play");  // top right corner of the panel, 10 in
    EXPECT_EQ(play.max, sd::Vec2(310, 210));
    EXPECT_EQ(play.min, sd::Vec2(210, 170));
    EXPECT_EQ(box("PlayLabel").min, play.min);  // stretch fills the parent
    EXPECT_EQ(box("Backdrop").max, sd::Vec2(800, 480));
}

TEST_F(UiLayoutTest, ScaleShrinksARectangleAboutItsPivotAndItsChildrenWithIt) {
    obj("Panel").transform().setLocalScale(sd::Vec3(0.5f, 0.5f, 1));
    const sd::UiBox panel = box("Panel");  // pivot bottom left stays put
    EXPECT_EQ(panel.min, sd::Vec2(20, 20));
    EXPECT_EQ(panel.max, sd::Vec2(170, 120));
    const sd::UiBox play = box("Play");
    EXPECT_EQ(play.max, sd::Vec2(165, 115));
    EXPECT_EQ(play.size(), sd::Vec2(50, 20));
}

// The magnifier of a button strip writes scales like these (Z 0 included): what is drawn, what the
// pointer hits and the scale the renderer gets for the label all follow the button's scale.
TEST_F(UiLayoutTest, ScaledButtonIsDrawnAndHitInsideItsScaledRectangleWithItsLabel) {
    struct Case {
        sd::Vec3 scale;
        sd::Vec2 min;         // the Play button's rectangle; its pivot, the top right (310, 210), stays put
        sd::Vec2 hit, miss;   // a point that presses Play, and one inside its unscaled rectangle that does not
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0}, {260, 190}, {300, 200}, {230, 180}},
        {{1.5f, 1.5f, 0}, {160, 150}, {180, 160}, {315, 205}},
        {{1, 0.25f, 1}, {210, 200}, {250, 205}, {250, 180}},
    };
    for (const Case& c : cases) {
        obj("Play").transform().setLocalScale(c.scale);
        EXPECT_EQ(box("Play").min, c.min) << c.scale.x;
        EXPECT_EQ(box("Play").max, sd::Vec2(310, 210)) << c.scale.x;
        EXPECT_EQ(box("PlayLabel").min, c.min) << "the label fills the scaled button";
        EXPECT_EQ(sd::uiTargetAt(engine, c.hit), &obj("Play")) << c.scale.x;
        EXPECT_NE(sd::uiTargetAt(engine, c.miss), &obj("Play")) << c.scale.x;
    }
    // The scale handed to the renderer is the product down the hierarchy, the label's included.
    obj("Panel").transform().setLocalScale(sd::Vec3(0.5f, 0.5f, 1));
    obj("Play").transform().setLocalScale(sd::Vec3(0.5f, 0.5f, 0));
    bool seen = false;
    for (const sd::UiElement& e : sd::layoutUi(engine, sd::uiCanvasOf(engine)))
        if (e.object->name() == "PlayLabel") {
            seen = true;
            EXPECT_EQ(e.scale, sd::Vec2(0.25f, 0.25f));
        }
    EXPECT_TRUE(seen);
    obj("Play").transform().setLocalScale(sd::Vec3(0, 0, 0));  // empty: neither drawn nor hit
    for (const sd::UiElement& e : sd::layoutUi(engine, sd::uiCanvasOf(engine))) EXPECT_NE(e.object->name(), "Play");
}

TEST(UiCanvas, AWiderOrTallerScreenWidensTheCanvasInsteadOfStretchingIt) {
    struct Case { int w, h; sd::Vec2 canvas; float scale; };
    const Case cases[] = {
        {800, 480, {800, 480}, 1}, {1600, 960, {800, 480}, 2}, {1280, 800, {800, 500}, 1.6f},
        {1920, 1080, {853.333f, 480}, 2.25f}, {480, 800, {800, 1333.333f}, 0.6f}, {0, 0, {800, 480}, 1},
    };
    for (const Case& c : cases) {
        const sd::Vec2 canvas = sd::uiCanvasSize(c.w, c.h);
        EXPECT_NEAR(canvas.x, c.canvas.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(canvas.y, c.canvas.y, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(sd::uiScale(c.w, c.h), c.scale, 1e-4f) << c.w << "x" << c.h;
    }
}

TEST_F(UiLayoutTest, OverlayLayerDrawsLastWhateverItsPlaceInTheHierarchy) {
    obj("Popup").setActive(true);
    const auto elements = sd::layoutUi(engine, sd::uiCanvasOf(engine));
    ASSERT_GE(elements.size(), 2u);
    EXPECT_EQ(elements[elements.size() - 2].object->name(), "Popup");
    EXPECT_EQ(elements.back().object->name(), "PopupOk");
    EXPECT_EQ(elements.front().object->name(), "Backdrop");
}

TEST_F(UiLayoutTest, PointerHitsTheTopmostHandlerThroughLabelsAndIsSwallowedByBarePanels) {
    struct Case { sd::Vec2 point; const char* expected; };
    const Case cases[] = {
        {{260, 190}, "Play"},     // on the label text: the button behind it
        {{50, 30}, "Sound"},
        {{100, 120}, nullptr},    // the panel: nothing, and nothing behind it either
        {{700, 50}, "Strip"},     // a behaviour with pointer handlers
        {{600, 400}, nullptr},    // the backdrop
    };
    for (const Case& c : cases) {
        sd::SceneObject* hit = sd::uiTargetAt(engine, c.point);
        EXPECT_EQ(hit ? hit->name() : std::string("none"), c.expected ? c.expected : "none") << c.point.x << "," << c.point.y;
    }
    obj("Popup").setActive(true);  // the pop-up covers the centre; its own button still works
    EXPECT_EQ(sd::uiTargetAt(engine, {400, 240}), nullptr);
    EXPECT_EQ(sd::uiTargetAt(engine, {400, 205}), &obj("PopupOk"));
}

TEST_F(UiLayoutTest, ClickCallsTheButtonsBindingsButNotWhenReleasedElsewhereOrNotInteractable) {
    click({260, 190});
    EXPECT_EQ(g_events, (std::vector<std::string>{"Handler.Clicked"}));
    g_events.clear();
    pointer.update(engine, {260, 190}, true);
    EXPECT_TRUE(obj("Play").button()->held);
    pointer.update(engine, {600, 400}, false);  // slid off before letting go
    EXPECT_FALSE(obj("Play").button()->held);
    EXPECT_TRUE(g_events.empty());
    obj("Play").button()->interactable = false;
    click({260, 190});
    EXPECT_TRUE(g_events.empty());
}

TEST_F(UiLayoutTest, ButtonIsHeldWhileThePointerHoldsIt) {
    pointer.update(engine, {260, 190}, true);
    for (int i = 0; i < 3; ++i) {
        engine.frame(0.02f);
        pointer.update(engine, {262, 191}, true);
        EXPECT_TRUE(obj("Play").button()->held);
    }
    pointer.update(engine, {262, 191}, false);
    EXPECT_FALSE(obj("Play").button()->held);
}

TEST_F(UiLayoutTest, ToggleFlipsAndReportsItsNewValue) {
    click({50, 30});
    EXPECT_FALSE(obj("Sound").toggle()->isOn);
    click({50, 30});
    EXPECT_TRUE(obj("Sound").toggle()->isOn);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Handler.Switched false", "Handler.Switched true"}));
}

TEST_F(UiLayoutTest, DragStartsPastTheThresholdAndEndsOnRelease) {
    pointer.update(engine, {700, 50}, true);
    pointer.update(engine, {702, 50}, true);  // a jitter, not a drag
    pointer.update(engine, {690, 50}, true);
    pointer.update(engine, {650, 50}, true);
    pointer.update(engine, {650, 50}, false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Strip.down", "Strip.beginDrag", "Strip.drag", "Strip.drag", "Strip.up",
                                                  "Strip.endDrag"}));
}

TEST_F(UiLayoutTest, HiddenObjectsAreNeitherLaidOutNorHit) {
    obj("Panel").setActive(false);
    for (const sd::UiElement& e : sd::layoutUi(engine, sd::uiCanvasOf(engine))) EXPECT_NE(e.object->name(), "Play");
    click({260, 190});
    EXPECT_TRUE(g_events.empty());
}

TEST_F(UiLayoutTest, ClickThatDestroysItsButtonIsSafe) {
    pointer.update(engine, {260, 190}, true);
    engine.destroy(obj("Play"));
    engine.frame(0.02f);
    pointer.update(engine, {260, 190}, false);
    EXPECT_TRUE(g_events.empty());
}

}  // namespace

namespace {

// A later scene reuses the object slots of an earlier one: its roots must still draw in file order.
TEST(UiDrawOrder, RootsDrawInFileOrderAfterASceneChange) {
    sd::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(kMenu));
    engine.frame(0.02f);
    // A scene is built before the one it replaces ends, so the third scene is the first to move
    // into the slots the first one left.
    ASSERT_TRUE(engine.loadSceneText(R"({ "scene": "Second", "objects": [ { "id": "x" } ] })"));
    engine.frame(0.02f);
    ASSERT_TRUE(engine.loadSceneText(R"({ "scene": "Third", "objects": [
      { "id": "a", "name": "Back", "rect": { "stretch": true }, "image": {} },
      { "id": "b", "name": "Middle", "rect": {}, "image": {} },
      { "id": "c", "name": "Front", "rect": {}, "button": {} } ] })"));
    engine.frame(0.02f);
    std::vector<std::string> order;
    for (const sd::UiElement& e : sd::layoutUi(engine, sd::uiCanvasOf(engine))) order.push_back(e.object->name());
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "Middle", "Front"}));
    EXPECT_EQ(sd::uiTargetAt(engine, {400, 240})->name(), "Front");
}

}  // namespace
