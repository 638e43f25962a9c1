// The HUD reads on any sky: each number and label of the driving screen, as the draw list paints
// it, against the plate it sits on, with that plate over the brightest sky, the camera's own sky
// and a black one, keeps a contrast of at least 4.5:1.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/UiDrawList.h"

namespace {

using Item = sd::UiDrawItem;

struct Readout {
    const char* text;   // the text object
    const char* plate;  // the plate under it
};
const Readout kReadouts[] = {
    {"TimerText", "TimeBackground"},     {"TimeLabel", "TimeBackground"},     {"ScoreText", "CoinBackground"},
    {"ScoreLabel", "CoinBackground"},    {"CheckpointText", "CheckpointPlate"}, {"SpeedText", "Speedometer"},
    {"SpeedUnit", "Speedometer"},
};

const Item* find(const std::vector<Item>& items, const char* object, Item::Kind kind) {
    for (const Item& i : items)
        if (i.object && i.object->name() == object && i.kind == kind) return &i;
    return nullptr;
}

TEST(HudReadability, EveryReadoutKeepsItsContrastOnAnySky) {
    sd::Engine engine;
    engine.prefs().setInt("Vehicle", 1);
    engine.prefs().setInt("Level", 1);
    ASSERT_TRUE(engine.start("GamePlay"));
    sd::SceneObject* cam = engine.findByName("OutSideCamera");
    ASSERT_TRUE(cam && cam->camera());
    const sd::Colour skies[] = {{1, 1, 1, 1}, cam->camera()->background, {0, 0, 0, 1}};
    sd::SceneObject* info = engine.findByName("InfoButton");
    ASSERT_TRUE(info);
    sd::pressButton(engine, *info);
    for (int i = 0; i < 5 * 60; ++i) engine.frame(1.0f / 60);  // through the countdown: driving
    engine.platform().setScreenSize(800, 480);
    const std::vector<Item> items = sd::uiDrawList(engine, 800, 480);
    for (const Readout& r : kReadouts) {
        SCOPED_TRACE(r.text);
        const Item* text = find(items, r.text, Item::Kind::Text);
        const Item* plate = find(items, r.plate, Item::Kind::Box);
        ASSERT_TRUE(text) << "not drawn";
        ASSERT_TRUE(plate);
        EXPECT_TRUE(plate->covers(text->min, text->max) || plate->overlaps(text->min, text->max)) << "off its plate";
        EXPECT_LT(plate, text) << "the plate is painted under the text";
        for (const sd::Colour& sky : skies) {
            const sd::Colour ground = sd::blendOver(plate->colour, sky);
            const sd::Colour letters = sd::blendOver(text->colour, ground);
            const float ratio = sd::contrastRatio(sd::relativeLuminance(letters), sd::relativeLuminance(ground));
            EXPECT_GE(ratio, 4.5f) << "over a sky of " << sky.r << ", " << sky.g << ", " << sky.b;
        }
    }
}

// The measure itself, on the pairs every reader of contrast knows.
TEST(HudReadability, ContrastRatioOfKnownPairs) {
    struct Case {
        sd::Colour a, b;
        float ratio;
    } cases[] = {
        {{1, 1, 1, 1}, {0, 0, 0, 1}, 21.0f},
        {{1, 1, 1, 1}, {1, 1, 1, 1}, 1.0f},
        {{0.4627f, 0.4627f, 0.4627f, 1}, {1, 1, 1, 1}, 4.54f},  // #767676 on white: just readable
    };
    for (const Case& c : cases)
        EXPECT_NEAR(sd::contrastRatio(sd::relativeLuminance(c.a), sd::relativeLuminance(c.b)), c.ratio, 0.02f);
    const sd::Colour half = sd::blendOver({1, 1, 1, 0.5f}, {0, 0, 0, 1});
    EXPECT_NEAR(half.r, 0.5f, 1e-6f);
}

}  // namespace
