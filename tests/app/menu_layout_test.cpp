// The shipped scenes' interface against the AdMob banner, and the main menu's magnifying link row.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"

namespace {

// The banner strip the ad component keeps across the top of the screen, never hidden by the game.
constexpr float kBannerBottom = sd::kDesignHeight - 50;

const sd::SceneObject* rootOf(const sd::SceneObject& o) {
    const sd::SceneObject* r = &o;
    while (r->parent()) r = r->parent();
    return r;
}

// Every text, button and toggle of a scene, shown or not, must sit below the banner on the design
// canvas; full-screen overlays (loading screens, dialog shades) centre their text and are exempt.
TEST(SceneLayout, NoTextOrButtonOfAnySceneSitsUnderTheBanner) {
    for (const char* scene : {"Main Menu", "GamePlay", "FreeMode", "Game Over"}) {
        sd::Engine engine;
        ASSERT_TRUE(engine.start(scene)) << scene;
        engine.frame(1.0f / 60);
        const sd::Vec2 canvas(sd::kDesignWidth, sd::kDesignHeight);
        int checked = 0;
        for (sd::SceneObject* o : engine.allObjects()) {
            if (!o || rootOf(*o)->persistent()) continue;  // the service screens (ads, store) are their own
            if (!o->text() && !o->button() && !o->toggle()) continue;
            const sd::UiBox box = sd::uiBoxOf(*o, canvas);
            if (box.size().y >= sd::kDesignHeight) continue;
            ++checked;
            EXPECT_LE(box.max.y, kBannerBottom) << scene << ": '" << o->name() << "' reaches under the banner";
        }
        EXPECT_GT(checked, 5) << scene;
    }
}

// The row of link buttons magnifies its middle button, the featured game; the sides shrink, and
// all three stay apart and keep their bindings.
TEST(SceneLayout, MainMenuLinkRowMagnifiesItsMiddleButton) {
    sd::Engine engine;
    ASSERT_TRUE(engine.start("Main Menu"));
    for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60);
    const sd::Vec2 canvas = sd::uiCanvasOf(engine);
    const sd::UiBox left = sd::uiBoxOf(*engine.findByName("Rate Link"), canvas);
    const sd::UiBox middle = sd::uiBoxOf(*engine.findByName("Other Game Button"), canvas);
    const sd::UiBox right = sd::uiBoxOf(*engine.findByName("More Games Button"), canvas);
    EXPECT_GT(middle.size().y, 1.5f * left.size().y);
    EXPECT_NEAR(left.size().y, right.size().y, 0.5f);
    EXPECT_LT(left.max.x, middle.min.x);
    EXPECT_LT(middle.max.x, right.min.x);
    EXPECT_GE(left.size().y, 30.0f) << "the side buttons stay pressable";
    EXPECT_EQ(sd::uiTargetAt(engine, middle.center()), engine.findByName("Other Game Button"));
}

}  // namespace
