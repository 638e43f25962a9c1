// Layers that cover, read from the interface's draw list (what the window paints, in order, with
// its colours): every scene with each of its hidden panels shown in turn, and every service screen.
// Under a full-screen layer nothing is painted brighter than 30% (the layer itself dims the 3D view
// as far), no text reads through a panel drawn over it, the service screens paint above the banner,
// and toasts keep to their corner, clear of every dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "components/ads/AdMediation.h"
#include "components/common/ToastStack.h"
#include "components/rating/RatePopup.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiLayout.h"
#include "game/services/AchievementsLeaderboard.h"
#include "game/services/AdsManager.h"
#include "game/services/IAP.h"

namespace {

namespace fs = std::filesystem;
using Item = sd::UiDrawItem;

struct Screen {
    int w, h;
};
// The design shape, a wide one and a tall one (the canvas widens or heightens with the window).
constexpr Screen kScreens[] = {{800, 480}, {1280, 720}, {1024, 768}};

constexpr float kDimmed = 0.3f;  // what shows under a layer: at most this bright
constexpr float kEpsilon = 1e-4f;

float value(const sd::Colour& c) { return std::max({c.r, c.g, c.b}) * std::clamp(c.a, 0.0f, 1.0f); }

bool fullScreen(const Item& item, const Screen& s) {
    return item.kind == Item::Kind::Box && item.covers({0.5f, 0.5f}, {float(s.w) - 0.5f, float(s.h) - 0.5f});
}

// The share of item i's light that comes through the boxes painted over it that cover what of it
// is on the screen.
float through(const std::vector<Item>& items, std::size_t i, const Screen& s) {
    const sd::Vec2 lo = glm::max(items[i].min, sd::Vec2(0)), hi = glm::min(items[i].max, sd::Vec2(float(s.w), float(s.h)));
    float t = 1;
    for (std::size_t j = i + 1; j < items.size(); ++j)
        if (items[j].kind == Item::Kind::Box && items[j].covers(lo, hi)) t *= 1 - std::clamp(items[j].colour.a, 0.0f, 1.0f);
    return t;
}

bool isPanel(const Item& item) {
    const sd::SceneObject* o = item.object;
    return item.kind == Item::Kind::Box && o && o->image() && !o->button() && !o->toggle() && item.colour.a > 0;
}

std::string describe(const Item& item) {
    std::ostringstream s;
    s << "'" << (item.object ? item.object->name() : "?") << "'";
    if (item.kind == Item::Kind::Text) s << " \"" << item.text << "\"";
    return s.str();
}

// A full-screen layer with anything of the interface under it dims all of that, and the 3D view
// behind it, to kDimmed at most.
void expectFullScreenLayersCover(const std::vector<Item>& items, const Screen& s, const std::string& what) {
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (!fullScreen(items[j], s)) continue;
        bool over = false;
        for (std::size_t i = 0; i < j; ++i) over = over || value(items[i].colour) > 0;
        if (!over) continue;  // a scene's own background: nothing of the interface under it
        float dim = 1;
        for (std::size_t k = j; k < items.size(); ++k)
            if (fullScreen(items[k], s)) dim *= 1 - std::clamp(items[k].colour.a, 0.0f, 1.0f);
        EXPECT_LE(dim, kDimmed + kEpsilon) << what << ": the layer " << describe(items[j]) << " lets " << dim
                                           << " of the view through";
        for (std::size_t i = 0; i < j; ++i) {
            const float shows = value(items[i].colour) * through(items, i, s);
            EXPECT_LE(shows, kDimmed + kEpsilon) << what << ": " << describe(items[i]) << " shows at " << shows
                                                 << " under the layer " << describe(items[j]);
        }
    }
}

// No text reads through a panel painted over it.
void expectPanelsHideTextUnderThem(const std::vector<Item>& items, const Screen& s, const std::string& what) {
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (!isPanel(items[j])) continue;
        for (std::size_t i = 0; i < j; ++i) {
            if (items[i].kind != Item::Kind::Text || !items[j].overlaps(items[i].min, items[i].max)) continue;
            const float shows = value(items[i].colour) * through(items, i, s);
            EXPECT_LE(shows, kDimmed + kEpsilon) << what << ": " << describe(items[i]) << " reads through "
                                                 << describe(items[j]) << " at " << shows;
        }
    }
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(SD_SOURCE_DIR) / "content" / "scenes"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool isUi(const sd::SceneObject& o) { return o.uiRect() || o.image() || o.text() || o.button() || o.toggle(); }

void startScene(sd::Engine& engine, const std::string& scene) {
    if (engine.prefs().getInt("Vehicle") == 0) engine.prefs().setInt("Vehicle", 1);
    if (engine.prefs().getInt("Level") == 0) engine.prefs().setInt("Level", 2);
    ASSERT_TRUE(engine.start(scene)) << scene;
    for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60);
}

// Both rules (or the full-screen one alone: `panels` false) at every screen shape.
void expectAtEveryScreen(sd::Engine& engine, const std::string& what, bool panels = true) {
    for (const Screen& s : kScreens) {
        engine.platform().setScreenSize(s.w, s.h);
        const std::vector<Item> items = sd::uiDrawList(engine, s.w, s.h);
        const std::string at = what + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
        expectFullScreenLayersCover(items, s, at);
        if (panels) expectPanelsHideTextUnderThem(items, s, at);
    }
}

// Shows `o` and whatever hides it, runs `check`, and puts the flags back.
void whileShown(sd::SceneObject& o, const std::function<void()>& check) {
    std::vector<sd::SceneObject*> shown;
    for (sd::SceneObject* p = &o; p; p = p->parent())
        if (!p->activeSelf()) shown.push_back(p);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->setActive(true);
    check();
    for (sd::SceneObject* p : shown) p->setActive(false);
}

// Whatever a scene shows under it, each of its full-screen layers covers it: every hidden object of
// the interface of every scene is shown in turn, over whatever the scene opens with.
TEST(OverlayLayout, EveryFullScreenLayerOfEverySceneCoversWhatIsUnderIt) {
    for (const std::string& scene : sceneNames()) {
        sd::Engine engine;
        startScene(engine, scene);
        for (sd::SceneObject* o : engine.allObjects()) {
            if (!o || o->persistent() || o->activeSelf() || !isUi(*o)) continue;
            const sd::ObjectRef ref = o->ref();
            whileShown(*o, [&] { expectAtEveryScreen(engine, scene + " with '" + o->name() + "' shown", false); });
            ASSERT_TRUE(ref.get()) << scene << ": showing '" << o->name() << "' removed it";
        }
    }
}

void frames(sd::Engine& engine, float seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) engine.frame(1.0f / 60);
}

// Presses the button as a click would, lets the frames of the press run and closes the
// interstitial it may have asked for.
void press(sd::Engine& engine, const char* name) {
    sd::SceneObject* o = engine.find(name);
    ASSERT_NE(o, nullptr) << name;
    EXPECT_TRUE(sd::uiClick(engine, *o)) << name;
    frames(engine, 0.1f);
    if (engine.service<sd::ads::AdMediation>().close()) frames(engine, 0.1f);
}

void call(sd::Engine& engine, const char* cls, const char* method) {
    sd::Behaviour* b = engine.findBehaviour(cls);
    ASSERT_NE(b, nullptr) << cls;
    std::string error;
    EXPECT_TRUE(engine.registry().call(*b, method, nullptr, error)) << error;
    frames(engine, 0.1f);
}

struct GameState {
    const char* scene;
    const char* name;
    std::function<void(sd::Engine&)> prepare;  // the store before the scene opens
    std::function<void(sd::Engine&)> reach;    // the player's way there
};

auto playGarage = [](sd::Engine& e) { press(e, "Play Button"); };
auto toLevels = [](sd::Engine& e) {
    press(e, "Play Button");
    press(e, "Garage Next Button");
    press(e, "Level Mode Button");
};
auto coins = [](int n) { return [n](sd::Engine& e) { e.prefs().setInt("TotalEarning", n); }; };
auto outcome = [](const char* o, int level) {
    return [o, level](sd::Engine& e) {
        e.prefs().setString("GameOver", o);
        e.prefs().setInt("Level", level);
        e.prefs().setInt("UnlockedLevel", level);
    };
};
auto drive = [](sd::Engine& e) {
    press(e, "InfoButton");
    frames(e, 4.5f);
};

const GameState kGameStates[] = {
    {"Main Menu", "the menu", {}, {}},
    {"Main Menu", "the exit dialog", {}, [](sd::Engine& e) {
         e.input().pressKey("Escape");
         frames(e, 0.05f);
         e.input().releaseKey("Escape");
         frames(e, 0.1f);
     }},
    {"Main Menu", "the rate dialog", {}, [](sd::Engine& e) { call(e, "MainMenu", "ShowRateDialog"); }},
    {"Main Menu", "the garage", {}, playGarage},
    {"Main Menu", "a locked car", {}, [](sd::Engine& e) {
         press(e, "Play Button");
         press(e, "Right Button");
     }},
    {"Main Menu", "the unlock dialog", coins(5000), [](sd::Engine& e) {
         press(e, "Play Button");
         press(e, "Right Button");
         press(e, "Buy Button");
     }},
    {"Main Menu", "not enough coins", coins(0), [](sd::Engine& e) {
         press(e, "Play Button");
         press(e, "Right Button");
         press(e, "Buy Button");
     }},
    {"Main Menu", "the free coins offer", {}, [](sd::Engine& e) {
         press(e, "Play Button");
         press(e, "Free Coins Button");
     }},
    {"Main Menu", "the mode selection", {}, [](sd::Engine& e) {
         press(e, "Play Button");
         press(e, "Garage Next Button");
     }},
    {"Main Menu", "the level selection", {}, toLevels},
    {"Main Menu", "a locked level", {}, [](sd::Engine& e) {
         toLevels(e);
         press(e, "Level 5 Button");
     }},
    {"Main Menu", "loading a level", {}, [](sd::Engine& e) {
         toLevels(e);
         press(e, "Level 1 Button");
     }},
    {"GamePlay", "the info panel", {}, {}},
    {"GamePlay", "the countdown", {}, [](sd::Engine& e) {
         press(e, "InfoButton");
         frames(e, 1.5f);
     }},
    {"GamePlay", "driving", {}, drive},
    {"GamePlay", "the pause menu", {}, [](sd::Engine& e) {
         drive(e);
         press(e, "PauseButton");
     }},
    {"GamePlay", "restarting", {}, [](sd::Engine& e) {
         drive(e);
         press(e, "PauseButton");
         press(e, "RestartButton");
     }},
    {"FreeMode", "driving", {}, {}},
    {"FreeMode", "the pause menu", {}, [](sd::Engine& e) { press(e, "PauseButton"); }},
    {"FreeMode", "the skip prompt", {}, [](sd::Engine& e) { press(e, "SkipButton"); }},
    {"FreeMode", "restarting", {}, [](sd::Engine& e) {
         press(e, "PauseButton");
         press(e, "RestartButton");
     }},
    {"Game Over", "a crash", outcome("Crash", 2), {}},
    {"Game Over", "a time-out", outcome("TimeUp", 2), {}},
    {"Game Over", "a completed level", outcome("LevelComplete", 2), {}},
    {"Game Over", "the rate dialog", outcome("LevelComplete", 3), {}},
    {"Game Over", "leaving for the menu", outcome("Crash", 2), [](sd::Engine& e) { press(e, "Menu Button"); }},
};

// Each screen the player reaches, reached the player's way: every layer covers, every panel hides
// the text under it.
TEST(OverlayLayout, EveryScreenThePlayerReachesShowsItsLayersCleanly) {
    for (const GameState& state : kGameStates) {
        sd::Engine engine;
        if (state.prepare) state.prepare(engine);
        startScene(engine, state.scene);
        if (state.reach) state.reach(engine);
        EXPECT_EQ(engine.scenes().currentName(), state.scene) << state.name;
        expectAtEveryScreen(engine, std::string(state.scene) + ", " + state.name);
    }
}

// The items of the persistent screen named `root` (and its descendants) and of the banner.
struct Painted {
    std::size_t firstOfScreen = SIZE_MAX, lastOfBanner = 0;
    bool banner = false;
};

bool under(const sd::SceneObject* o, const std::string& root) {
    for (; o; o = o->parent())
        if (o->name() == root) return true;
    return false;
}

Painted painted(const std::vector<Item>& items, const std::string& root) {
    Painted p;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (under(items[i].object, root)) p.firstOfScreen = std::min(p.firstOfScreen, i);
        if (under(items[i].object, "Ad Banner")) {
            p.banner = true;
            p.lastOfBanner = i;
        }
    }
    return p;
}

struct ServiceScreen {
    const char* root;                        // the screen's object
    std::function<void(sd::Engine&)> open;   // brings it up as the game does
};

void openInterstitial(sd::Engine&) { game::AdsManager::Instance->ShowAdmob_Vantor(); }
void openRewarded(sd::Engine&) { game::AdsManager::Instance->ShowRewardedVideo(); }
void openPurchase(sd::Engine&) { game::IAP::Instance->BuyNonConsumableProduct(0); }
void openAchievements(sd::Engine&) { game::AchievementsLeaderboard::Instance->ShowAchievement(); }
void openLeaderboard(sd::Engine&) { game::AchievementsLeaderboard::Instance->ShowLeaderboard(0); }

const ServiceScreen kServiceScreens[] = {
    {"Ad Overlay", openInterstitial},
    {"Ad Overlay", openRewarded},
    {"StoreConfirmation", openPurchase},
    {"GameServicesScreen", openAchievements},
    {"GameServicesScreen", openLeaderboard},
    {"Rate Popup", [](sd::Engine&) {}},  // asked for as the menu opens: the conditions hold below
};

// The main menu with the banner up and the rate pop-up's conditions met (many launches, long ago).
void startMenuWithServices(sd::Engine& engine) {
    engine.prefs().setInt(sd::rating::kLaunchesKey, 50);
    engine.prefs().setString(sd::rating::kFirstLaunchKey, "0");
    ASSERT_TRUE(engine.start("Main Menu"));
    for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60);
}

TEST(OverlayLayout, ServiceScreensCoverTheSceneAndPaintAboveTheBanner) {
    for (const ServiceScreen& screen : kServiceScreens) {
        sd::Engine engine;
        startMenuWithServices(engine);
        if (std::string(screen.root) != "Rate Popup") engine.service<sd::rating::RatePopup>().choose(sd::rating::RateChoice::Later);
        engine.frame(1.0f / 60);
        screen.open(engine);
        for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60);
        ASSERT_NE(engine.find(screen.root), nullptr) << screen.root << " did not open";
        expectAtEveryScreen(engine, screen.root);
        const Screen s = kScreens[0];
        engine.platform().setScreenSize(s.w, s.h);
        const Painted p = painted(sd::uiDrawList(engine, s.w, s.h), screen.root);
        ASSERT_TRUE(p.banner) << "the banner is up in the main menu";
        EXPECT_LT(p.lastOfBanner, p.firstOfScreen) << screen.root << " paints under the banner";
    }
}

// Toasts pile up while each dialog and screen is up: none reaches into a panel that a layer holds
// up, and they stay in their corner, one under the other.
TEST(OverlayLayout, ToastsStackInTheirCornerAndNeverOverADialog) {
    sd::Engine engine;
    startMenuWithServices(engine);
    auto& toasts = engine.service<sd::comp::ToastStack>();
    auto expectClear = [&](const std::string& what) {
        for (int i = 0; i < 30; ++i) engine.frame(1.0f / 60);
        for (const Screen& s : kScreens) {
            engine.platform().setScreenSize(s.w, s.h);
            const std::vector<Item> items = sd::uiDrawList(engine, s.w, s.h);
            std::vector<const Item*> shown, panels;
            bool layer = false;
            for (const Item& item : items) {
                if (item.kind != Item::Kind::Box) continue;
                if (under(item.object, "Toast")) {  // a toast, or a part of one
                    if (item.object->name() == "Toast") shown.push_back(&item);
                } else if (fullScreen(item, s) && item.colour.a >= 0.5f) layer = true;
                else if (layer && isPanel(item)) panels.push_back(&item);
            }
            ASSERT_FALSE(shown.empty()) << what;
            for (const Item* t : shown) {
                EXPECT_GE(t->max.x, float(s.w) - 40) << what << ": a toast left its corner";
                for (const Item* d : panels)
                    EXPECT_FALSE(d->overlaps(t->min, t->max)) << what << ": a toast over " << describe(*d);
            }
            for (std::size_t k = 1; k < shown.size(); ++k)
                EXPECT_LE(shown[k]->max.y, shown[k - 1]->min.y + 0.5f) << what << ": toasts overlap each other";
        }
    };
    for (int k = 0; k < 3; ++k) toasts.show("Toast " + std::to_string(k + 1));
    expectClear("the rate pop-up");
    engine.service<sd::rating::RatePopup>().choose(sd::rating::RateChoice::Later);
    for (int k = 0; k < 3; ++k) toasts.show("Toast " + std::to_string(k + 4));
    expectClear("the main menu");
    EXPECT_EQ(toasts.shown().size(), std::size_t(sd::comp::ToastStack::kMostShown)) << "no layer: the corner fills";
    for (const char* dialog : {"Exit Dialog", "Rate Dialog"}) {
        sd::SceneObject* d = engine.findByName(dialog);
        ASSERT_NE(d, nullptr) << dialog;
        d->setActive(true);
        for (int k = 0; k < 3; ++k) toasts.show("Toast " + std::to_string(k + 7));
        expectClear(dialog);
        EXPECT_EQ(toasts.shown().size(), 1u) << dialog << ": one toast at a time above a dialog";
        d->setActive(false);
    }
    openPurchase(engine);
    for (int k = 0; k < 3; ++k) toasts.show("Toast " + std::to_string(k + 10));
    expectClear("the purchase confirmation");
}

}  // namespace
